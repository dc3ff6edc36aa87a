#include "app/single_instance.h"
#include "support/temp_dir.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace vexa {
namespace {

TEST(SingleInstanceLockTest, ASecondHolderIsRefusedUntilTheFirstReleases)
{
    test::TempDir temp;
    SingleInstanceLock first;
    SingleInstanceLock second;
    ASSERT_TRUE(first.acquire(temp.folder()));
    EXPECT_FALSE(second.acquire(temp.folder()));
    first.release();
    EXPECT_TRUE(second.acquire(temp.folder()));
}

TEST(SingleInstanceLockTest, TheProgramExitsSilentlyWhileAnotherCopyHoldsTheLock)
{
    test::TempDir temp;
    SingleInstanceLock running;
    ASSERT_TRUE(running.acquire(temp.folder()));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(temp.folder()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(temp.folder() + "config"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VEXA_CONFIG_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(program.readAllStandardError().isEmpty());
    // No window ran: nothing was installed for the user.
    EXPECT_FALSE(std::filesystem::exists(temp.folder() + "config/Orvane Vexa/config.ini"));
}

} // namespace
} // namespace vexa
