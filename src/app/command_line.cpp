#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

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
    std::fprintf(
        stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgramName, qPrintable(message), kProgramName);
    return 2;
}

} // namespace

CommandLineRequest readCommandLine(int argc, char** argv)
{
    QCommandLineParser parser;
    // Qt's own options are single-dash words ("-platform"), so every option is read as a word.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Configures the Vexa gaming keyboard: macros, key bindings and lighting.\n"
                       "Without options it opens the configuration window."));
    const QCommandLineOption help(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version(
        { QStringLiteral("v"), QStringLiteral("version") }, QStringLiteral("Shows the program's version and exits."));
    parser.addOption(help);
    parser.addOption(version);
    for (const char* name : kToolkitOptionsWithValue)
        addHiddenOption(parser, name, true);
    for (const char* name : kToolkitFlags)
        addHiddenOption(parser, name, false);

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (!parser.parse(arguments))
        return { usageError(parser.errorText()), false };
    if (parser.isSet(help)) {
        QCoreApplication::setApplicationName(QString::fromLatin1(kProgramName));
        // The usage line names the program as it was started; that needs an application object,
        // which needs no display.
        int coreArgc = 1;
        QCoreApplication core(coreArgc, argv);
        std::fputs(qPrintable(parser.helpText()), stdout);
        return { 0, false };
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", kProgramName, VEXA_VERSION);
        return { 0, false };
    }
    if (!parser.positionalArguments().isEmpty())
        return { usageError(QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().first())),
            false };
    return { std::nullopt, parser.isSet(QStringLiteral("platform")) };
}

} // namespace vexa
