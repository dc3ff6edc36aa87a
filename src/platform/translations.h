#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace vexa {

/// The base name of the program's translation files: "vexa-config_zh_CN.qm" and so on.
inline constexpr const char* kTranslationBaseName = "vexa-config";

/// Installs the program's translation for `locale` from `folder` (and Qt's own, for the buttons of
/// the toolkit's dialogs) into `application`. The locale's languages are tried in the user's order
/// (LANGUAGE, then LC_ALL, LC_MESSAGES and LANG for the system locale); with no file for any of
/// them nothing is installed and the program speaks English. Returns whether the program's own
/// translation was found.
bool installTranslations(QCoreApplication& application, const QString& folder, const QLocale& locale = QLocale());

} // namespace vexa
