// The program file itself: a start into a fresh user folder, and its end on a termination signal.
#include "support/temp_dir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>

namespace vexa {
namespace {

bool processRuns(int pid)
{
    return pid > 0 && std::filesystem::exists("/proc/" + std::to_string(pid));
}

TEST(ProgramTest, StartsIntoAFreshFolderStartsTheServiceAndStopsItOnATerminationSignal)
{
    test::TempDir temp;
    const std::string runtime = temp.folder() + "run/";
    const std::string config = temp.folder() + "config/";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VEXA_CONFIG_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForStarted(30000));

    const std::string installed = config + "Orvane Vexa/config.ini";
    const std::string stateFile = runtime + "VexaTapdeck/service-state";
    int servicePid = 0;
    const bool serviceRuns = QTest::qWaitFor(
        [&] {
            std::smatch match;
            const std::string state = test::readFile(stateFile);
            static const std::regex pid("\"pid\":([0-9]+)");
            if (std::regex_search(state, match, pid))
                servicePid = std::stoi(match[1].str());
            return servicePid > 0 && std::filesystem::exists(installed);
        },
        60000);
    EXPECT_TRUE(serviceRuns);
    EXPECT_TRUE(std::filesystem::is_directory(config + "Orvane Vexa/Macros"));
    EXPECT_EQ(test::readFile(installed), test::readFile(VEXA_PROGRAM_DIR "config.ini"));

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processRuns(servicePid); }, 30000));
}

} // namespace
} // namespace vexa
