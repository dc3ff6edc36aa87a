#include "core/config/safe_file.h"

#include "core/config/ini_file.h"
#include "support/ended_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

/// A file of `size` bytes that takes no room on the disk (all zeros).
void makeSparseFile(const std::string& path, uint64_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
}

void setChangeTime(const std::string& path, system_clock::time_point when)
{
    const auto since = when.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    const timespec times[2] = {
        { seconds.count(), 0 },
        { seconds.count(),
            static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count()) },
    };
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(SafeFile, ReadsOnlyRegularFilesUpToTheBound)
{
    test::TempDir dir;
    test::writeFile(dir.file("plain.ini"), "[S]\r\na=1\r\n");
    fs::create_directory(dir.file("folder.ini"));
    ASSERT_EQ(::mkfifo(dir.file("fifo.ini").c_str(), 0600), 0);
    makeSparseFile(dir.file("largest.ini"), kMaxReadFileBytes);
    makeSparseFile(dir.file("too-large.ini"), kMaxReadFileBytes + 1);

    struct Case {
        std::string path;
        FileError::Kind kind;
        size_t size;
    };
    const Case cases[] = {
        { dir.file("plain.ini"), FileError::Kind::None, 10 },
        { dir.file("largest.ini"), FileError::Kind::None, kMaxReadFileBytes },
        { dir.file("too-large.ini"), FileError::Kind::TooLarge, 0 },
        { dir.file("folder.ini"), FileError::Kind::NotRegularFile, 0 },
        // Read at once, never waited on.
        { dir.file("fifo.ini"), FileError::Kind::NotRegularFile, 0 },
        { "/dev/zero", FileError::Kind::NotRegularFile, 0 },
        { dir.file("missing.ini"), FileError::Kind::System, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string bytes = "previous";
        const FileError error = readRegularFile(c.path, bytes);
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_EQ(bytes.size(), c.size);
    }
    std::string bytes;
    EXPECT_TRUE(isMissingFile(readRegularFile(dir.file("missing.ini"), bytes)));
    EXPECT_FALSE(isMissingFile(readRegularFile(dir.file("folder.ini"), bytes)));
}

TEST(SafeFile, AnIniFileLargerThanTheBoundReadsAsDefaultsAndIsNeverReplacedByAWrite)
{
    test::TempDir dir;
    const std::string path = dir.file("config.ini");
    makeSparseFile(path, kMaxReadFileBytes + 1);
    IniFile ini(path);
    EXPECT_EQ(ini.readInt("Setting", "Profile", 7), 7);
    EXPECT_FALSE(ini.writeInt("Setting", "Profile", 1));
    EXPECT_EQ(ini.error().kind, FileError::Kind::TooLarge);
    ini.beginBatch();
    EXPECT_EQ(ini.error().kind, FileError::Kind::TooLarge);
    EXPECT_FALSE(ini.writeInt("Setting", "Profile", 1));
    EXPECT_FALSE(ini.endBatch());
    EXPECT_EQ(fs::file_size(path), kMaxReadFileBytes + 1);

    // Replacing it on purpose takes a batch that starts from an empty file.
    ini.beginBatch(IniFile::BatchStart::Empty);
    EXPECT_TRUE(ini.writeInt("Setting", "Profile", 1));
    EXPECT_TRUE(ini.endBatch());
    EXPECT_EQ(test::readFile(path), "[Setting]\r\nProfile=1\r\n");
}

TEST(SafeFile, WriteNewFileNeverReplacesAnythingAndLeavesNoTemporaryFile)
{
    test::TempDir dir;
    const std::string path = dir.file("macro.ini");
    EXPECT_FALSE(writeNewFile(path, "first").failed());
    EXPECT_EQ(test::readFile(path), "first");
    const FileError second = writeNewFile(path, "second");
    EXPECT_EQ(second, FileError::system(EEXIST));
    EXPECT_EQ(test::readFile(path), "first");
    fs::create_symlink("nowhere", dir.file("link.ini"));
    EXPECT_EQ(writeNewFile(dir.file("link.ini"), "x"), FileError::system(EEXIST));
    EXPECT_EQ(writeNewFile(dir.file("no/folder.ini"), "x"), FileError::system(ENOENT));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.folder()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "link.ini", "macro.ini" }));
}

TEST(SafeFile, ReplaceFileSaysWhyItRefused)
{
    test::TempDir dir;
    fs::create_directory(dir.file("folder.ini"));
    ASSERT_EQ(::mkfifo(dir.file("fifo.ini").c_str(), 0600), 0);
    const FileWriter write = [](int fd) { return ::write(fd, "x", 1) == 1 ? 0 : errno; };
    EXPECT_EQ(replaceFile(dir.file("folder.ini"), write).kind, FileError::Kind::NotRegularFile);
    EXPECT_EQ(replaceFile(dir.file("fifo.ini"), write).kind, FileError::Kind::NotRegularFile);
    EXPECT_EQ(replaceFile(dir.file("none/config.ini"), write), FileError::system(ENOENT));
    // A failure of the writer itself comes back with its error number, and the file stays.
    test::writeFile(dir.file("kept.ini"), "kept");
    EXPECT_EQ(replaceFile(dir.file("kept.ini"), [](int) { return ENOSPC; }), FileError::system(ENOSPC));
    EXPECT_EQ(test::readFile(dir.file("kept.ini")), "kept");
    EXPECT_TRUE(fs::is_directory(dir.file("folder.ini")));
}

TEST(SafeFile, TemporaryFilesOfInterruptedSavesAreRemovedAndNothingElse)
{
    test::TempDir dir;
    const system_clock::time_point started = system_clock::now();
    const std::string ended = std::to_string(test::endedProcessId());
    const std::string self = std::to_string(::getpid());
    const std::string running = std::to_string(::getppid());
    struct Case {
        std::string name;
        bool stale; // removed
        bool newer = false; // changed after the start
    };
    const Case cases[] = {
        { ".config.ini.tmp" + ended + "-0", true },
        { ".combo.INI.tmp" + ended + "-17", true },
        { ".config.ini.tmp" + self + "-0", false }, // this run's own save
        { ".config.ini.tmp" + running + "-0", false }, // a process that still runs
        { ".config.ini.tmp" + ended + "-1", false, true }, // changed after the start
        { ".notes.txt.tmp" + ended + "-0", false }, // not a file the program saves
        { "config.ini.tmp" + ended + "-0", false },
        { ".config.ini.tmp" + ended + "-", false },
        { ".config.ini.tmp" + ended + "-0x", false },
        { ".config.ini.tmp-0", false },
        { ".ini.tmp" + ended + "-0", false },
        { "config.ini", false },
    };
    for (const Case& c : cases) {
        test::writeFile(dir.file(c.name), "partial");
        setChangeTime(
            dir.file(c.name), c.newer ? started + std::chrono::minutes(1) : started - std::chrono::minutes(1));
    }
    // Only regular files: not a link or a folder of such a name.
    fs::create_symlink("config.ini", dir.file(".config.ini.tmp" + ended + "-2"));
    fs::create_directory(dir.file(".config.ini.tmp" + ended + "-3"));
    setChangeTime(dir.file(".config.ini.tmp" + ended + "-2"), started - std::chrono::minutes(1));
    setChangeTime(dir.file(".config.ini.tmp" + ended + "-3"), started - std::chrono::minutes(1));

    EXPECT_EQ(removeStaleTemporaryFiles(dir.folder(), started), 2);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(dir.file(c.name)), !c.stale) << c.name;
    EXPECT_TRUE(fs::is_symlink(dir.file(".config.ini.tmp" + ended + "-2")));
    EXPECT_TRUE(fs::is_directory(dir.file(".config.ini.tmp" + ended + "-3")));
    EXPECT_EQ(removeStaleTemporaryFiles(dir.file("missing") + "/", started), 0);
}

} // namespace
} // namespace vexa
