// SPDX-License-Identifier: GPL-3.0-or-later
// The data folder goes bad while the window runs: read-only, full, or deleted. Saving fails
// quietly, no earlier file is damaged, and the window keeps the user's changes in memory.
#include "ui/main_window.h"
#include "ui/window_driver.h"
#include "core/config/config_model.h"
#include "core/config/config_store.h"
#include "core/config/utf16_text.h"
#include "faults/fault_support.h"
#include "system/device_session.h"
#include "ui/main_skin.h"
#include "support/temp_dir.h"

#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/mount.h>
#include <unistd.h>

namespace vexa {
namespace {

namespace fs = std::filesystem;

enum class Fault { ReadOnly, Full, Deleted };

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
    ASSERT_TRUE(window.initialize());
    window.show();
    // One save while the folder is fine, so that there is a previous config.ini to keep.
    testing::dropNumber(window, 200, 10);
    ASSERT_TRUE(fs::exists(ConfigFilePath(dataFolder)));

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
    }
    const auto before = filesIn(dataFolder);

    // The user assigns a macro, changes and commits the lighting, and applies the profile.
    testing::dropNumber(window, 200, 20);
    window.runCommand(window.skin().control(SkinFile::Color, 5 + 3));
    window.runCommand(window.skin().control(SkinFile::Color, 28));
    window.session().applyProfile(Commit::Yes);
    QTest::qWait(0);

    // No earlier file was changed or removed, and no half-written file was left beside them.
    EXPECT_EQ(filesIn(dataFolder), before);
    // The window holds the changes.
    const ProfileData& working = currentProfile(window.session().workingConfig());
    EXPECT_EQ(working.ColorIndex, 3);
    EXPECT_EQ(currentProfile(window.session().appliedConfig()).ColorIndex, 3);
    // (A deleted folder took the macro file too, and a key whose macro is gone plays none.)
    if (fault != Fault::Deleted) {
        EXPECT_EQ(working.keys[20].ButtonFunc, BUTTONFUNC_MACRO);
        EXPECT_EQ(fieldText(working.keys[20].MacroName), "alpha");
        EXPECT_EQ(currentProfile(window.session().appliedConfig()).keys[20].ButtonFunc, BUTTONFUNC_MACRO);
    }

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

} // namespace
} // namespace vexa
