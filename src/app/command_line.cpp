#include "app/command_line.h"

#include "platform/translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace vexa {

namespace {

constexpr char kProgramName[] = "vexa-config";

// The options QGuiApplication and QApplication take out of the command line themselves; they
// pass here so that "-platform offscreen" or "-style fusion" still work.
const char* const kToolkitOptionsWithValue[]
    = { "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry", "qwindowicon",
          "qwindowtitle", "title", "display", "name", "session", "style", "stylesheet", "qmljsdebugger" };
const char* const kToolkitFlags[] = { "reverse", "widgetcount", "nograb", "dograb", "sync", "testability" };

void addHiddenOption(QCommandLineParser& parser, const char* name, bool takesValue)
{
    QCommandLineOption option(QString::fromLatin1(name));
    if (takesValue)
        option.setValueName(QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}

int usageError(const QString& message)
{
    std::fputs(qPrintable(QCoreApplication::translate("CommandLine", "%1: %2\nTry '%1 --help' for more information.\n")
                              .arg(QString::fromLatin1(kProgramName), message)),
        stderr);
    return 2;
}

/// The options, with their descriptions in the user's language once the translation is installed.
struct Options {
    QCommandLineOption help { { QStringLiteral("h"), QStringLiteral("help") },
        QCoreApplication::translate("CommandLine", "Shows this help and exits.") };
    QCommandLineOption version { { QStringLiteral("v"), QStringLiteral("version") },
        QCoreApplication::translate("CommandLine", "Shows the program's version and exits.") };

    explicit Options(QCommandLineParser& parser)
    {
        // Qt's own options are single-dash words ("-platform"), so every option is read as a word.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.setApplicationDescription(QCoreApplication::translate("CommandLine",
            "Configures the Vexa gaming keyboard: macros, key bindings and lighting.\n"
            "Without options it opens the configuration window."));
        parser.addOption(help);
        parser.addOption(version);
        for (const char* name : kToolkitOptionsWithValue)
            addHiddenOption(parser, name, true);
        for (const char* name : kToolkitFlags)
            addHiddenOption(parser, name, false);
    }
};

/// An application object without a display, speaking the user's language: the help and the
/// messages about a bad command line are read by the user, like the window.
std::unique_ptr<QCoreApplication> speakingApplication(char** argv)
{
    QCoreApplication::setApplicationName(QString::fromLatin1(kProgramName));
    // The usage line names the program as it was started.
    static int coreArgc = 1;
    auto core = std::make_unique<QCoreApplication>(coreArgc, argv);
    installTranslations(*core, QCoreApplication::applicationDirPath() + QStringLiteral("/translations"));
    return core;
}

} // namespace

CommandLineRequest readCommandLine(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    {
        QCommandLineParser parser;
        const Options options(parser);
        if (parser.parse(arguments) && !parser.isSet(options.help)) {
            if (parser.isSet(options.version)) {
                std::printf("%s %s\n", kProgramName, VEXA_VERSION);
                return { 0, false };
            }
            if (parser.positionalArguments().isEmpty())
                return { std::nullopt, parser.isSet(QStringLiteral("platform")) };
        }
    }
    // Help or a refusal: the texts come again once the translation is there (most starts never
    // get here, and so never load it twice).
    const std::unique_ptr<QCoreApplication> core = speakingApplication(argv);
    QCommandLineParser parser;
    const Options options(parser);
    if (!parser.parse(arguments))
        return { usageError(parser.errorText()), false };
    if (parser.isSet(options.help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return { 0, false };
    }
    return { usageError(QCoreApplication::translate("CommandLine", "unexpected argument '%1'.")
                            .arg(parser.positionalArguments().first())),
        false };
}

} // namespace vexa
