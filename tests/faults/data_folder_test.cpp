// SPDX-License-Identifier: GPL-3.0-or-later
// The data folder goes bad while the window runs: read-only, full, deleted, or config.ini
// replaced by a folder or a FIFO. Every failed save is told in a message that names the file and
// the system's reason, no earlier file is damaged, the window keeps the user's changes in memory,
// a new macro that cannot be written leaves no trace, and a close asks before the changes are lost.
#include "ui/main_window.h"
#include "ui/window_driver.h"
#include "core/config/config_model.h"
#include "core/config/config_store.h"
#include "core/config/utf16_text.h"
#include "faults/fault_support.h"
#include "system/device_session.h"
#include "ui/main_skin.h"
#include "ui/command.h"
#include "ui/macro_editor.h"
#include "support/answering_runner.h"
#include "support/temp_dir.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa {
namespace {

namespace fs = std::filesystem;

enum class Fault { ReadOnly, Full, Deleted, ConfigIsFolder, ConfigIsFifo };

/// A small tmpfs mounted for the test and taken away with it; needs the right to mount (root
/// in a container); `mounted()` tells whether it worked.
class SmallFilesystem {
public:
    explicit SmallFilesystem(const std::string& path)
        : m_path(path)
    {
        fs::create_directories(path);
        m_mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=2m") == 0;
    }
    ~SmallFilesystem()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    bool makeReadOnly() { return ::mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    std::string m_path;
    bool m_mounted = false;
};

/// Writes a file until the filesystem is full.
void fill(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::vector<char> block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) { }
    ::close(fd);
}

std::map<std::string, std::string> filesIn(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
        if (entry.is_regular_file() && entry.path().filename() != "filler")
            files[entry.path().string()] = test::readFile(entry.path().string());
    }
    return files;
}

/// The reason a message gives for the fault: the system's own text, or the program's.
QString reasonOf(Fault fault, bool mounted)
{
    switch (fault) {
    case Fault::ReadOnly:
        return QString::fromLocal8Bit(std::strerror(mounted ? EROFS : EACCES));
    case Fault::Full:
        return QString::fromLocal8Bit(std::strerror(ENOSPC));
    case Fault::Deleted:
        return QString::fromLocal8Bit(std::strerror(ENOENT));
    case Fault::ConfigIsFolder:
    case Fault::ConfigIsFifo:
        return QStringLiteral("it is not a regular file");
    }
    return {};
}

bool macroFolderBroken(Fault fault)
{
    return fault != Fault::ConfigIsFolder && fault != Fault::ConfigIsFifo;
}

void runWithFault(Fault fault)
{
    test::TempDir temp;
    const std::string dataFolder = temp.folder() + "Orvane Vexa/";
    std::unique_ptr<SmallFilesystem> filesystem;
    const bool needsMount = fault == Fault::Full || (fault == Fault::ReadOnly && ::geteuid() == 0);
    if (needsMount) {
        filesystem = std::make_unique<SmallFilesystem>(dataFolder);
        if (!filesystem->mounted())
            GTEST_SKIP() << "no right to mount a small filesystem here";
    }
    fs::create_directories(dataFolder + "Macros");
    test::writeFile(dataFolder + "Macros/alpha.ini", "[Macro]\nCount=0\n");

    MainWindow::Options options;
    options.programFolder = QStringLiteral(VEXA_PROGRAM_DIR);
    options.dataFolder = dataFolder;
    options.startService = false;
    MainWindow window(std::move(options));
    window.initialize();
    window.show();
    // One save while the folder is fine, so that there is a previous config.ini to keep.
    testing::dropOn(window.skin().keys.keyButtons[10], 200);
    ASSERT_TRUE(fs::exists(configFileOf(dataFolder)));
    testing::clickNameRow(window, 0); // "alpha" is open in the editor

    const std::string config = configFileOf(dataFolder);
    switch (fault) {
    case Fault::ReadOnly:
        if (filesystem) {
            ASSERT_TRUE(filesystem->makeReadOnly());
        } else {
            for (const auto& entry : fs::recursive_directory_iterator(dataFolder))
                fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
            fs::permissions(dataFolder, fs::perms::owner_write, fs::perm_options::remove);
        }
        break;
    case Fault::Full:
        fill(dataFolder + "filler");
        break;
    case Fault::Deleted:
        fs::remove_all(dataFolder);
        break;
    case Fault::ConfigIsFolder:
        fs::remove(config);
        fs::create_directory(config);
        break;
    case Fault::ConfigIsFifo:
        fs::remove(config);
        ASSERT_EQ(::mkfifo(config.c_str(), 0600), 0);
        break;
    }
    const auto before = filesIn(dataFolder);
    const QString reason = reasonOf(fault, filesystem != nullptr);

    // The user assigns a macro, changes and commits the lighting, and applies the profile: each
    // action whose save fails is told once, naming config.ini and why.
    test::AnsweringRunner ok(QMessageBox::Ok);
    setDialogRunner(&ok);
    testing::dropOn(window.skin().keys.keyButtons[20], 200);
    window.runCommand(window.skin().lighting.presets[3]);
    window.runCommand(window.skin().lighting.save);
    testing::drainPosted();
    window.session().applyProfile(Commit::Yes);
    testing::drainPosted();
    ASSERT_EQ(ok.messages.size(), 3u) << "one message for each action whose save failed";
    for (const QString& message : ok.messages) {
        EXPECT_TRUE(message.contains(QString::fromStdString(config))) << message.toStdString();
        EXPECT_TRUE(message.contains(reason)) << message.toStdString() << " does not say " << reason.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("stay in the window"))) << message.toStdString();
    }

    // A new macro that cannot be written leaves the editor with the macro it shows.
    if (macroFolderBroken(fault)) {
        window.skin().macro.nameBox->setText(QStringLiteral("fresh"));
        window.runCommand(window.skin().macro.addMacro);
        testing::drainPosted();
        EXPECT_EQ(window.macroEditor().library().currentMacro().name, "alpha");
        EXPECT_EQ(window.skin().macro.nameBox->text(), QStringLiteral("fresh"));
        EXPECT_FALSE(fs::exists(dataFolder + "Macros/fresh.ini"));
        ASSERT_EQ(ok.messages.size(), 4u);
        EXPECT_TRUE(ok.messages.back().contains(reason)) << ok.messages.back().toStdString();
        EXPECT_TRUE(ok.messages.back().contains(QStringLiteral("Macros/"))) << ok.messages.back().toStdString();
    }
    setDialogRunner(nullptr);

    // No earlier file was changed or removed, and no half-written file was left beside them.
    EXPECT_EQ(filesIn(dataFolder), before);
    // The window holds the changes.
    const ProfileData& working = currentProfile(window.session().workingConfig());
    EXPECT_EQ(working.ColorIndex, 3);
    EXPECT_EQ(currentProfile(window.session().appliedConfig()).ColorIndex, 3);
    // (A deleted folder took the macro file too, and a key whose macro is gone plays none.)
    if (fault != Fault::Deleted) {
        EXPECT_EQ(working.keys[20].ButtonFunc, kButtonFuncMacro);
        EXPECT_EQ(fieldText(working.keys[20].MacroName), "alpha");
        EXPECT_EQ(currentProfile(window.session().appliedConfig()).keys[20].ButtonFunc, kButtonFuncMacro);
    }

    // The close asks: staying keeps the window, quitting all the same ends it.
    test::AnsweringRunner stay(QMessageBox::Cancel);
    setDialogRunner(&stay);
    window.runCommand(Command::SaveAndClose);
    EXPECT_FALSE(window.isEnded());
    ASSERT_EQ(stay.messages.size(), 1u);
    EXPECT_TRUE(stay.messages[0].contains(QString::fromStdString(config))) << stay.messages[0].toStdString();
    EXPECT_TRUE(stay.messages[0].contains(reason)) << stay.messages[0].toStdString();
    test::AnsweringRunner quit(QMessageBox::Discard);
    setDialogRunner(&quit);
    window.runCommand(Command::SaveAndClose);
    EXPECT_TRUE(window.isEnded());
    EXPECT_EQ(quit.asked, 1);
    setDialogRunner(nullptr);
    EXPECT_EQ(filesIn(dataFolder), before);

    if (fault == Fault::ReadOnly && !filesystem)
        fs::permissions(dataFolder, fs::perms::owner_all, fs::perm_options::add); // lets TempDir remove it
}

TEST(FaultDataFolder, ReadOnlyFolderKeepsItsFilesAndTheWindowItsState)
{
    runWithFault(Fault::ReadOnly);
}

TEST(FaultDataFolder, FullFolderKeepsItsFilesAndTheWindowItsState)
{
    runWithFault(Fault::Full);
}

TEST(FaultDataFolder, DeletedFolderLeavesTheWindowWithItsState)
{
    runWithFault(Fault::Deleted);
}

TEST(FaultDataFolder, ConfigReplacedByAFolderOrAFifoIsToldAndLeftAsItIs)
{
    runWithFault(Fault::ConfigIsFolder);
    runWithFault(Fault::ConfigIsFifo);
}

} // namespace
} // namespace vexa
