#include "platform/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vexa {

namespace {

bool install(QCoreApplication& application, const QString& language, const QString& name, const QString& folder)
{
    auto* translator = new QTranslator(&application);
    if (!translator->load(name + QLatin1Char('_') + language, folder)) {
        delete translator;
        return false;
    }
    application.installTranslator(translator);
    return true;
}

/// The first of the user's languages that is English (the texts' own language) or has a file
/// of the program's; empty when none has. Qt's own search would pass over English, which has no
/// file, and so turn "LANGUAGE=en:zh_CN" into a Chinese program.
QString chosenLanguage(const QLocale& locale, const QString& folder)
{
    for (const QString& name : locale.uiLanguages()) {
        const QLocale language(name);
        if (language.language() == QLocale::English || language.language() == QLocale::C)
            return {};
        QTranslator probe;
        if (probe.load(QString::fromLatin1(kTranslationBaseName) + QLatin1Char('_') + language.name(), folder))
            return language.name();
    }
    return {};
}

} // namespace

bool installTranslations(QCoreApplication& application, const QString& folder, const QLocale& locale)
{
    const QString language = chosenLanguage(locale, folder);
    if (language.isEmpty())
        return false;
    install(application, language, QString::fromLatin1(kTranslationBaseName), folder);
    // Qt's own texts (Yes, No, OK, the file dialog) only where the program is translated too, so
    // that a window never mixes two languages.
    install(application, language, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return true;
}

} // namespace vexa
