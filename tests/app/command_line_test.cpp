// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line, run the way a user runs it from a terminal: no display at all.
#include "support/temp_dir.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>

namespace vexa {
namespace {

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

/// Runs `program` with `arguments` without any display or platform chosen, in the language of
/// `language` (LANGUAGE and LANG; the environment's own when empty).
ProgramRun runWithoutDisplay(const QString& program, const QStringList& arguments, const std::string& runtimeFolder,
    const QString& language = {}, const QString& locale = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtimeFolder));
    if (!locale.isEmpty()) {
        for (const char* name : { "LC_ALL", "LC_MESSAGES" })
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("LANG"), locale);
        environment.insert(QStringLiteral("LANGUAGE"), language);
    }
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    ProgramRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

TEST(CommandLineTest, AnswersAndRefusesWithoutOpeningAWindow)
{
    struct Case {
        QStringList arguments;
        int exitCode;
        QString out; // found in stdout
        QString err; // found in stderr; stderr is empty when this is
    };
    const Case cases[] = {
        { { QStringLiteral("--help") }, 0, QStringLiteral("--version"), {} },
        { { QStringLiteral("-h") }, 0, QStringLiteral("Usage:"), {} },
        { { QStringLiteral("--version") }, 0, QStringLiteral("vexa-config " VEXA_PROJECT_VERSION "\n"), {} },
        { { QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--version") }, 0,
            QStringLiteral(VEXA_PROJECT_VERSION), {} },
        { { QStringLiteral("--bogus") }, 2, {}, QStringLiteral("Unknown option 'bogus'") },
        { { QStringLiteral("-x") }, 2, {}, QStringLiteral("--help") },
        { { QStringLiteral("stray") }, 2, {}, QStringLiteral("'stray'") },
        // The window needs a display; without one the program says so instead of crashing.
        { {}, 1, {}, QStringLiteral("no display") },
    };
    test::TempDir temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramRun run = runWithoutDisplay(QStringLiteral(VEXA_CONFIG_EXECUTABLE), c.arguments, temp.folder());
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.out.contains(c.out)) << run.out.toStdString();
        EXPECT_TRUE(c.err.isEmpty() ? run.err.isEmpty() : run.err.contains(c.err)) << run.err.toStdString();
        // A refused command line prints nothing on stdout.
        EXPECT_TRUE(c.exitCode != 2 || run.out.isEmpty()) << run.out.toStdString();
    }
}

// The help and the refusals speak the user's language, like the window: Chinese under a Chinese
// locale, English under the C locale.
TEST(CommandLineTest, HelpAndRefusalsSpeakTheUsersLanguage)
{
    struct Case {
        QString language;
        QString locale;
        QStringList arguments;
        QString out; // found in stdout
        QString err; // found in stderr
        QString absent; // found in neither
    };
    const Case cases[] = {
        { QStringLiteral("zh_CN"), QStringLiteral("zh_CN.UTF-8"), { QStringLiteral("--help") },
            QStringLiteral("显示此帮助并退出。"), {}, QStringLiteral("Shows this help and exits.") },
        { QStringLiteral("zh_CN"), QStringLiteral("zh_CN.UTF-8"), { QStringLiteral("--help") },
            QStringLiteral("不带选项运行时打开配置窗口。"), {}, QStringLiteral("configuration window") },
        { QStringLiteral("zh_CN"), QStringLiteral("zh_CN.UTF-8"), { QStringLiteral("stray") }, {},
            QStringLiteral("多余的参数“stray”。"), QStringLiteral("unexpected argument") },
        { QStringLiteral("zh_CN"), QStringLiteral("zh_CN.UTF-8"), { QStringLiteral("--bogus") }, {},
            QStringLiteral("请运行“vexa-config --help”了解更多信息。"), QStringLiteral("for more information") },
        { {}, QStringLiteral("C"), { QStringLiteral("--help") }, QStringLiteral("Shows this help and exits."), {},
            QStringLiteral("显示") },
        { {}, QStringLiteral("C"), { QStringLiteral("stray") }, {},
            QStringLiteral("unexpected argument 'stray'."), QStringLiteral("多余") },
    };
    test::TempDir temp;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.locale + QLatin1Char(' ') + c.arguments.join(QLatin1Char(' '))).toStdString());
        const ProgramRun run = runWithoutDisplay(
            QStringLiteral(VEXA_CONFIG_EXECUTABLE), c.arguments, temp.folder(), c.language, c.locale);
        EXPECT_EQ(run.exitCode, c.out.isEmpty() ? 2 : 0);
        EXPECT_TRUE(run.out.contains(c.out)) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains(c.absent) || run.err.contains(c.absent))
            << run.out.toStdString() << run.err.toStdString();
    }
}

TEST(CommandLineTest, AProgramFolderWithoutItsSkinEndsTheStartWithAMessage)
{
    test::TempDir temp;
    const std::string runtime = temp.folder() + "run/";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const std::string program = temp.folder() + "vexa-config";
    std::filesystem::copy_file(VEXA_CONFIG_EXECUTABLE, program);
    const ProgramRun run = runWithoutDisplay(
        QString::fromStdString(program), { QStringLiteral("-platform"), QStringLiteral("offscreen") }, runtime);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("skin"))) << run.err.toStdString();
}

} // namespace
} // namespace vexa
