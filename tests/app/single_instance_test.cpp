#include "system/show_request.h"
#include "system/single_instance.h"
#include "support/temp_dir.h"
#include "support/virtual_display.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace vexa {
namespace {

namespace fs = std::filesystem;
using Status = SingleInstanceLock::Status;

TEST(SingleInstanceLockTest, ASecondHolderIsRefusedUntilTheFirstReleases)
{
    test::TempDir temp;
    SingleInstanceLock first;
    SingleInstanceLock second;
    ASSERT_EQ(first.acquire(temp.folder()), Status::Acquired);
    EXPECT_EQ(second.acquire(temp.folder()), Status::HeldByAnotherCopy);
    EXPECT_TRUE(second.failure().empty());
    first.release();
    EXPECT_EQ(second.acquire(temp.folder()), Status::Acquired);
}

/// Runtime folders in which no lock file can be made, each made inside `temp`; empty when this
/// machine cannot make one (root writes into read-only folders).
struct BrokenFolder {
    const char* what;
    std::string (*make)(const test::TempDir& temp);
};

const BrokenFolder kBrokenFolders[] = {
    { "a path through a regular file",
        [](const test::TempDir& temp) {
            test::writeFile(temp.file("file"), "not a folder");
            return temp.file("file") + "/run/";
        } },
    { "the lock file's name taken by a folder",
        [](const test::TempDir& temp) {
            fs::create_directories(temp.file("taken") + "/" + SingleInstanceLock::kLockName);
            return temp.file("taken") + "/";
        } },
    { "a folder that is not writable",
        [](const test::TempDir& temp) -> std::string {
            if (::geteuid() == 0)
                return {};
            fs::create_directory(temp.file("locked"));
            fs::permissions(temp.file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
            return temp.file("locked") + "/";
        } },
};

TEST(SingleInstanceLockTest, AFolderWithoutRoomForTheLockIsAFailureThatNamesTheFile)
{
    for (const BrokenFolder& broken : kBrokenFolders) {
        SCOPED_TRACE(broken.what);
        test::TempDir temp;
        const std::string folder = broken.make(temp);
        if (folder.empty())
            continue;
        SingleInstanceLock lock;
        EXPECT_EQ(lock.acquire(folder), Status::Failed);
        EXPECT_FALSE(lock.isHeld());
        EXPECT_NE(lock.failure().find(folder), std::string::npos) << lock.failure();
    }
}

class ProgramLockTest : public ::testing::Test {
protected:
    /// Runs the program file with `runtimeFolder` as its runtime folder until it ends by itself.
    void run(const std::string& runtimeFolder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtimeFolder));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(temp.folder() + "config"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VEXA_CONFIG_EXECUTABLE), {});
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        // No window ran: nothing was installed for the user.
        EXPECT_FALSE(fs::exists(temp.folder() + "config/Orvane Vexa/config.ini"));
    }

    test::TempDir temp;
    QProcess program;
};

TEST_F(ProgramLockTest, WhileAnotherCopyRunsTheProgramAsksItToShowItsWindowAndExitsSilently)
{
    SingleInstanceLock running;
    ASSERT_EQ(running.acquire(temp.folder()), Status::Acquired);
    ShowRequestListener runningCopy;
    ASSERT_TRUE(runningCopy.listen(temp.folder())) << runningCopy.failure();
    QSignalSpy showRequests(&runningCopy, &ShowRequestListener::showRequested);
    run(temp.folder());
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(program.readAllStandardError().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return showRequests.count() == 1; }, 5000));
}

TEST_F(ProgramLockTest, ACopyThatHoldsTheLockButTakesNoRequestIsReported)
{
    SingleInstanceLock running;
    ASSERT_EQ(running.acquire(temp.folder()), Status::Acquired);
    run(temp.folder());
    EXPECT_EQ(program.exitCode(), 0);
    const std::string message = program.readAllStandardError().toStdString();
    EXPECT_NE(message.find("did not answer"), std::string::npos) << message;
}

TEST_F(ProgramLockTest, TheProgramSaysWhyAndFailsWhenNoLockCanBeMade)
{
    for (const BrokenFolder& broken : kBrokenFolders) {
        SCOPED_TRACE(broken.what);
        const std::string folder = broken.make(temp);
        if (folder.empty())
            continue;
        run(folder);
        EXPECT_NE(program.exitCode(), 0);
        const std::string message = program.readAllStandardError().toStdString();
        EXPECT_NE(message.find(folder), std::string::npos) << message;
    }
}

TEST_F(ProgramLockTest, WithADisplayTheReasonShowsInAMessageBoxToo)
{
    if (!test::canTypeOnVirtualDisplay())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    test::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    test::writeFile(temp.file("file"), "not a folder");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display.name()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(temp.file("file") + "/run"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(temp.folder() + "config"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VEXA_CONFIG_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForStarted(30000));

    std::string box;
    const bool shown = QTest::qWaitFor(
        [&] {
            box = test::outputOnDisplay(
                display.name(), "xdotool search --onlyvisible --name 'Vexa keyboard configurator'");
            box = box.substr(0, box.find('\n'));
            return !box.empty();
        },
        60000);
    if (shown) {
        // Its OK button ends the program.
        test::outputOnDisplay(display.name(), "xdotool windowfocus --sync " + box + " key Return");
    }
    const bool ended = program.waitForFinished(60000);
    if (!ended)
        program.kill();
    EXPECT_TRUE(shown) << "no message box showed";
    ASSERT_TRUE(ended);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_NE(program.readAllStandardError().toStdString().find(temp.file("file")), std::string::npos);
}

} // namespace
} // namespace vexa
