#include "core/config/ini_file.h"

#include "support/temp_dir.h"
#include "support/unprivileged_child.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <poll.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vexa {
namespace {

using namespace std::string_literals;
using test::readFile;
using test::TempDir;
using test::writeFile;

// The bytes of a UTF-16LE file with its FF FE byte-order mark.
std::string utf16File(std::u16string_view text)
{
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Test names from the cases' descriptions, so that a failing case names itself.
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char c : std::string_view(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class IniFileTest : public ::testing::Test {
protected:
    std::string path() const { return m_dir.file("test.ini"); }
    std::string contents() const { return readFile(path()); }
    void setContents(const std::string& bytes) const { writeFile(path(), bytes); }

    TempDir m_dir;
};

// ---------------------------------------------------------------------------------------------
// Reading text

struct ReadCase {
    const char* what;
    std::string file;
    const char* section;
    const char* key;
    std::string expected; // "DEF" is the default given to the read
};
void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.what;
}

const ReadCase kReadCases[] = {
    { "CR LF lines", "[S]\r\na=1\r\n", "S", "a", "1" },
    { "LF lines", "[S]\na=1\n", "S", "a", "1" },
    { "lone CR lines", "[S]\ra=1\rb=2", "S", "b", "2" },
    { "CR CR LF is an empty line between", "[S]\r\r\na=1", "S", "a", "1" },
    { "LF CR is two line ends", "[S]\n\ra=1", "S", "a", "1" },
    { "no line end at the end", "[S]\na=1", "S", "a", "1" },
    { "header after blanks, text after ] ignored", " \t[S] tail=x\na=1", "S", "a", "1" },
    { "blanks inside the brackets trimmed", "[ \t\vS T \v]\na=1", "S T", "a", "1" },
    { "header without ] takes the rest", "[S  \na=1", "S", "a", "1" },
    { "name ends at the first ]", "[S]x]\na=1", "S", "a", "1" },
    { "[] is a section named empty", "[]\na=1", "", "a", "1" },
    { "[ ] is a section named empty", "[ ]\na=1", "", "a", "1" },
    { "= inside a header is part of the name", "[a=b]\nk=1", "a=b", "k", "1" },
    { "lines before the first header are never found", "a=1\n[S]\nb=2", "", "a", "DEF" },
    { "lines before the first header are not in the next section", "a=1\n[S]\nb=2", "S", "a", "DEF" },
    { "key and value trimmed of blanks", "[S]\n \t a \v= \t 1 2 \v\t\n", "S", "a", "1 2" },
    { "split at the first =", "[S]\na==b=c", "S", "a", "=b=c" },
    { "; line is a comment", "[S]\n;a=1\n", "S", ";a", "DEF" },
    { "; after blanks is a comment", "[S]\n \t;a=1\n", "S", ";a", "DEF" },
    { "# is not a comment", "[S]\n#a=1\n", "S", "#a", "1" },
    { "no inline comments", "[S]\na=1 ; note\n", "S", "a", "1 ; note" },
    { "line without = never found", "[S]\na\n", "S", "a", "DEF" },
    { "empty key", "[S]\n=1\n", "S", "", "1" },
    { "section names ignore case", "[SETTING]\nProfile=2", "setting", "PROFILE", "2" },
    { "every ASCII letter folds", "[ABCDEFGHIJKLMNOPQRSTUVWXYZ]\nabcdefghijklmnopqrstuvwxyz=1",
        "abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "1" },
    { "caller's spaces trimmed", "[S]\na=1", "  S ", " a  ", "1" },
    { "caller's tab not trimmed", "[S]\na=1", "\tS", "a", "DEF" },
    { "caller's key tab not trimmed", "[S]\na=1", "S", "a\t", "DEF" },
    { "only the first section is searched", "[S]\na=1\n[T]\n[s]\nb=2", "S", "b", "DEF" },
    { "first section with a value", "[S]\na=1\n[s]\na=2", "S", "a", "1" },
    { "first key wins", "[S]\na=1\nA=2", "S", "a", "1" },
    { "empty first section hides a later one", "[S]\n[S]\na=1", "S", "a", "DEF" },
    { "missing section", "[S]\na=1", "T", "a", "DEF" },
    { "missing key", "[S]\na=1", "S", "b", "DEF" },
    { "empty value is not the default", "[S]\na=\n", "S", "a", "" },
    { "blank value is empty", "[S]\na= \t \n", "S", "a", "" },
    { "double quotes stripped", "[S]\na=\"x y\"", "S", "a", "x y" },
    { "single quotes stripped", "[S]\na='x'", "S", "a", "x" },
    { "quotes stripped after trimming", "[S]\na = \" x \" ", "S", "a", " x " },
    { "only one outer pair", "[S]\na=\"\"x\"\"", "S", "a", "\"x\"" },
    { "mixed quotes kept", "[S]\na=\"x'", "S", "a", "\"x'" },
    { "single quote character kept", "[S]\na=\"", "S", "a", "\"" },
    { "pair of quotes is empty", "[S]\na=''", "S", "a", "" },
    { "quote only at the start kept", "[S]\na=\"x", "S", "a", "\"x" },
    { "UTF-8 byte-order mark skipped", "\xEF\xBB\xBF[S]\na=1", "S", "a", "1" },
    { "UTF-8 names and values", "[Grüße]\nSchlüssel=Wert ✓", "Grüße", "Schlüssel", "Wert ✓" },
    { "NUL bytes are ordinary", "[S]\na=x\0y\n"s, "S", "a", "x\0y"s },
    { "binary bytes", "[S]\na=\xFF\xFE\x01\n", "S", "a", "\xFF\xFE\x01" },
    { "empty file", "", "S", "a", "DEF" },
};

class IniReadTest : public IniFileTest, public ::testing::WithParamInterface<ReadCase> { };

TEST_P(IniReadTest, ReadsLikeTheProfileFunctions)
{
    const ReadCase& c = GetParam();
    setContents(c.file);
    IniFile ini(path());
    EXPECT_EQ(ini.readString(c.section, c.key, "DEF"), c.expected) << c.what;
    // A batch reads through its own copy of the file; it must give the same answers.
    IniWriteBatch batch(ini);
    EXPECT_EQ(ini.readString(c.section, c.key, "DEF"), c.expected) << c.what << " (in a batch)";
}

INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest, ::testing::ValuesIn(kReadCases), caseName<ReadCase>);

TEST_F(IniFileTest, MissingFileReadsDefaults)
{
    IniFile ini(path());
    EXPECT_EQ(ini.readString("S", "a", "def"), "def");
    EXPECT_EQ(ini.readInt("S", "a", 7), 7);
    std::array<uint8_t, 2> target { 0xEE, 0xEE };
    EXPECT_FALSE(ini.readStruct("S", "a", target));
    EXPECT_EQ(target, (std::array<uint8_t, 2> { 0xEE, 0xEE }));
    EXPECT_FALSE(std::filesystem::exists(path())) << "reads create nothing";
}

TEST_F(IniFileTest, UnreadablePathsReadDefaults)
{
    // A folder in place of the file, and a path under a regular file.
    std::filesystem::create_directory(path());
    writeFile(m_dir.file("plain"), "[S]\na=1\n");
    for (const std::string& where : { path(), m_dir.file("plain") + "/test.ini" }) {
        IniFile ini(where);
        EXPECT_EQ(ini.readString("S", "a", "def"), "def") << where;
        EXPECT_EQ(ini.readInt("S", "a", 7), 7) << where;
    }
}

TEST_F(IniFileTest, TextIsCutTo4095Utf16UnitsWithoutSplittingAPair)
{
    const std::string emoji = "\xF0\x9F\x98\x80"; // two UTF-16 units
    struct Case {
        std::string value;
        std::string expected;
    };
    const Case cases[] = {
        { std::string(5000, 'x'), std::string(4095, 'x') },
        { std::string(4095, 'x'), std::string(4095, 'x') },
        { std::string(4093, 'x') + emoji, std::string(4093, 'x') + emoji },
        { std::string(4094, 'x') + emoji, std::string(4094, 'x') },
        { std::string(1400, 'x') + std::string(2000, '\xC3') + "?",
            std::string(1400, 'x') + std::string(2000, '\xC3') + "?" },
    };
    for (const Case& c : cases) {
        setContents("[S]\r\na=" + c.value + "\r\n");
        IniFile ini(path());
        EXPECT_EQ(ini.readString("S", "a", ""), c.expected) << c.value.size();
    }
}

TEST_F(IniFileTest, ReadsSeeChangesMadeByOthers)
{
    IniFile ini(path());
    setContents("[S]\na=1\n");
    EXPECT_EQ(ini.readInt("S", "a", 0), 1);
    setContents("[S]\na=2\n");
    EXPECT_EQ(ini.readInt("S", "a", 0), 2);
    IniFile other(path());
    ASSERT_TRUE(other.writeInt("S", "a", 3));
    EXPECT_EQ(ini.readInt("S", "a", 0), 3);
}

// ---------------------------------------------------------------------------------------------
// Reading integers

TEST_F(IniFileTest, ReadIntParsesLikeTheProfileFunctions)
{
    struct Case {
        const char* line; // nullptr: no key at all
        int32_t expected;
    };
    const Case cases[] = {
        { "a=-1", -1 },
        { "a=42A9", 42 },
        { "a=B42", 0 },
        { "a=4294967297", 1 },
        { "a=4294967295", -1 },
        { "a=2147483648", INT32_MIN },
        { "a=-2147483649", INT32_MAX },
        { "a=99999999999999999999", static_cast<int32_t>(1661992959u) }, // 10^20 mod 2^32
        { "a=16777215", 16777215 },
        { "a=+5", 5 },
        { "a= \t-12 \t", -12 },
        { "a=\"12\"", 12 },
        { "a='-3'", -3 },
        { "a=-", 0 },
        { "a=+-1", 0 },
        { "a=0x10", 0 },
        { "a=1 2", 1 },
        { "a=007", 7 },
        { "a=", 77 },
        { "a=   ", 77 },
        { "a=\"\"", 77 },
        { "a", 77 },
        { nullptr, 77 },
    };
    for (const Case& c : cases) {
        setContents(std::string("[S]\r\n") + (c.line ? c.line : "b=1") + "\r\n");
        IniFile ini(path());
        EXPECT_EQ(ini.readInt("S", "a", 77), c.expected) << (c.line ? c.line : "(missing)");
    }
}

// ---------------------------------------------------------------------------------------------
// Struct values

TEST_F(IniFileTest, ReadStructChecksLengthDigitsAndChecksum)
{
    // Bytes 01 02 FE 04: the checksum is 0x105 mod 256 = 05.
    const std::array<uint8_t, 4> bytes { 0x01, 0x02, 0xFE, 0x04 };
    struct Case {
        const char* value;
        bool accepted;
    };
    const Case cases[] = {
        { "0102FE0405", true },
        { "0102fe0405", true },
        { "0102Fe0405", true },
        { "\"0102FE0405\"", true },
        { "0102FE0406", false },
        { "0102FE04", false },
        { "0102FE040505", false },
        { "0102FE045", false },
        { "0102GE0405", false },
        { "0102 E0405", false },
        { "0x02FE0405", false },
        { "", false },
    };
    for (const Case& c : cases) {
        setContents(std::string("[S]\r\nk=") + c.value + "\r\n");
        IniFile ini(path());
        std::array<uint8_t, 4> target { 0xEE, 0xEE, 0xEE, 0xEE };
        EXPECT_EQ(ini.readStruct("S", "k", target), c.accepted) << c.value;
        const std::array<uint8_t, 4> untouched { 0xEE, 0xEE, 0xEE, 0xEE };
        EXPECT_EQ(target, c.accepted ? bytes : untouched) << c.value;
    }
}

// Long structs are decoded in blocks: a bad character is found wherever it stands, and digits
// of either case decode alike in every position.
TEST_F(IniFileTest, ReadStructFindsABadDigitAtEveryPosition)
{
    std::array<uint8_t, 37> bytes {};
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 53 + 7);
    {
        IniFile ini(path());
        ASSERT_TRUE(ini.writeStruct("S", "k", bytes));
    }
    const std::string good = contents();
    const size_t start = good.find("k=") + 2;
    const size_t digits = 2 * bytes.size() + 2;

    std::string lower = good;
    for (size_t i = start; i < start + digits; ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
    setContents(lower);
    std::array<uint8_t, 37> back {};
    EXPECT_TRUE(IniFile(path()).readStruct("S", "k", back));
    EXPECT_EQ(back, bytes);

    for (const char bad : { 'g', 'G', '/', ':', '@', '`', ' ', '\x80', '\xFF' }) {
        for (size_t i = start; i < start + digits; ++i) {
            std::string text = good;
            text[i] = bad;
            setContents(text);
            std::array<uint8_t, 37> target {};
            EXPECT_FALSE(IniFile(path()).readStruct("S", "k", target)) << "'" << bad << "' at " << i - start;
        }
    }
}

// Whole blocks of digits and the digits after the last block are decoded apart: both take every
// hexadecimal digit and nothing else, whatever the byte (0x10 to 0x19 differ from the digits only
// in the 0x20 bit).
TEST_F(IniFileTest, ReadStructTakesExactlyTheHexDigitsInBlocksAndAfterThem)
{
    // 37 bytes and the checksum: 32 bytes are decoded in blocks, the last 6 after them. Every
    // digit stands both in a block and after the last one.
    constexpr std::array<uint8_t, 8> kPattern { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF };
    std::array<uint8_t, 37> bytes {};
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = kPattern[(i + 3) % kPattern.size()];
    {
        IniFile ini(path());
        ASSERT_TRUE(ini.writeStruct("S", "k", bytes));
    }
    const std::string good = contents();
    const size_t start = good.find("k=") + 2;
    std::string lower = good;
    for (size_t i = start; i < start + 2 * bytes.size() + 2; ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
    for (const std::string& text : { good, lower }) {
        setContents(text);
        std::array<uint8_t, 37> back {};
        EXPECT_TRUE(IniFile(path()).readStruct("S", "k", back)) << text;
        EXPECT_EQ(back, bytes) << text;
    }

    struct Place {
        size_t digit;
        const char* what;
    };
    const Place places[] = {
        { 0, "first digit of the first block" },
        { 1, "second digit of the first block" },
        { 30, "inside a block" },
        { 63, "last digit of the last block" },
        { 64, "first digit after the blocks" },
        { 71, "after the blocks" },
        { 75, "last digit of the checksum" },
    };
    for (int value = 0; value < 256; ++value) {
        const char bad = static_cast<char>(value);
        if (std::isxdigit(static_cast<unsigned char>(bad)))
            continue;
        for (const Place& place : places) {
            std::string text = good;
            text[start + place.digit] = bad;
            setContents(text);
            std::array<uint8_t, 37> target {};
            EXPECT_FALSE(IniFile(path()).readStruct("S", "k", target)) << "byte " << value << " as the " << place.what;
        }
    }
}

TEST_F(IniFileTest, WriteStructIsUppercaseHexWithChecksum)
{
    IniFile ini(path());
    const std::array<uint8_t, 3> bytes { 0x00, 0xAB, 0xFF };
    ASSERT_TRUE(ini.writeStruct("S", "k", bytes));
    ASSERT_TRUE(ini.writeStruct("S", "empty", std::span<const uint8_t>()));
    EXPECT_EQ(contents(), "[S]\r\nk=00ABFFAA\r\nempty=00\r\n");
    std::array<uint8_t, 3> back {};
    EXPECT_TRUE(ini.readStruct("S", "k", back));
    EXPECT_EQ(back, bytes);
    EXPECT_TRUE(ini.readStruct("S", "empty", std::span<uint8_t>()));
    std::array<uint8_t, 2> wrongSize {};
    EXPECT_FALSE(ini.readStruct("S", "k", wrongSize));
}

TEST_F(IniFileTest, LargeStructRoundTrips)
{
    std::vector<uint8_t> bytes(8000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    IniFile ini(path());
    ASSERT_TRUE(ini.writeStruct("GROUP0", "KeyInfo1", bytes));
    EXPECT_EQ(ini.readString("GROUP0", "KeyInfo1", "").size(), 4095u) << "text reads are cut";
    std::vector<uint8_t> back(8000);
    ASSERT_TRUE(ini.readStruct("GROUP0", "KeyInfo1", back)) << "struct reads are not";
    EXPECT_EQ(back, bytes);
}

// ---------------------------------------------------------------------------------------------
// Writing: the exact bytes of the file afterwards

struct WriteCase {
    const char* what;
    const char* before; // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};
void PrintTo(const WriteCase& c, std::ostream* out)
{
    *out << c.what;
}

const WriteCase kWriteCases[] = {
    { "new file uses CR LF", nullptr, "S", "a", "1", "[S]\r\na=1\r\n" },
    { "empty file", "", "S", "a", "1", "[S]\r\na=1\r\n" },
    { "existing key replaced in place", "[S]\r\na=1\r\nb=2\r\n", "S", "a", "9", "[S]\r\na=9\r\nb=2\r\n" },
    { "replacement keeps the file's spelling of the key", "[S]\r\n  KeyName = old value \r\nb=2\r\n", "S", "keyname",
        "new", "[S]\r\nKeyName=new\r\nb=2\r\n" },
    { "replacement keeps the line's own ending", "[S]\na=1\r\nb=2", "S", "b", "3", "[S]\na=1\r\nb=3" },
    { "same value still normalises the line", "[S]\r\n a = 1\r\n", "S", "a", "1", "[S]\r\na=1\r\n" },
    { "only the first key of the name is replaced", "[S]\r\na=1\r\nA=2\r\n", "S", "a", "3", "[S]\r\na=3\r\nA=2\r\n" },
    { "new key after the last key line, above trailing comments", "[S]\r\na=1\r\n; note\r\n\r\n[T]\r\nx=1\r\n", "S",
        "b", "2", "[S]\r\na=1\r\nb=2\r\n; note\r\n\r\n[T]\r\nx=1\r\n" },
    { "comments between keys stay", "[S]\r\n; first\r\na=1\r\n; second\r\nc=3\r\n\r\n", "S", "b", "2",
        "[S]\r\n; first\r\na=1\r\n; second\r\nc=3\r\nb=2\r\n\r\n" },
    { "lines without = are not key lines", "[S]\r\na=1\r\nnoise\r\n", "S", "b", "2", "[S]\r\na=1\r\nb=2\r\nnoise\r\n" },
    { "# lines are key lines", "[S]\r\n#x=1\r\n; c\r\n", "S", "b", "2", "[S]\r\n#x=1\r\nb=2\r\n; c\r\n" },
    { "section without keys: right after the header", "[S]\r\n; note\r\n[T]\r\nx=1\r\n", "S", "b", "2",
        "[S]\r\nb=2\r\n; note\r\n[T]\r\nx=1\r\n" },
    { "new key in the first of two same sections", "[S]\r\na=1\r\n[T]\r\n[s]\r\nc=3\r\n", "S", "b", "2",
        "[S]\r\na=1\r\nb=2\r\n[T]\r\n[s]\r\nc=3\r\n" },
    { "key in a later same section is not replaced", "[S]\r\na=1\r\n[S]\r\nb=5\r\n", "S", "b", "2",
        "[S]\r\na=1\r\nb=2\r\n[S]\r\nb=5\r\n" },
    { "new key after a last line without line end", "[S]\r\na=1", "S", "b", "2", "[S]\r\na=1\r\nb=2\r\n" },
    { "new key after a header without line end", "[S]", "S", "b", "2", "[S]\r\nb=2\r\n" },
    { "new section at the end", "[S]\r\na=1\r\n", "T", "b", "2", "[S]\r\na=1\r\n[T]\r\nb=2\r\n" },
    { "new section: line end added first", "[S]\r\na=1", "T", "b", "2", "[S]\r\na=1\r\n[T]\r\nb=2\r\n" },
    { "new section: no blank line added", "[S]\r\na=1\r\n\r\n; end\r\n", "T", "b", "2",
        "[S]\r\na=1\r\n\r\n; end\r\n[T]\r\nb=2\r\n" },
    { "lines before the first header are not section empty", "a=1\r\n", "", "a", "2", "a=1\r\n[]\r\na=2\r\n" },
    { "section named empty is found", "[]\r\na=1\r\n", "", "a", "2", "[]\r\na=2\r\n" },
    { "LF file gets LF lines", "[S]\na=1\n", "S", "b", "2", "[S]\na=1\nb=2\n" },
    { "LF file gets an LF section", "[S]\na=1\n", "T", "b", "2", "[S]\na=1\n[T]\nb=2\n" },
    { "CR file gets CR lines", "[S]\ra=1", "S", "b", "2", "[S]\ra=1\rb=2\r" },
    { "first line end of the file decides", "x\n[S]\r\na=1\r\n", "S", "b", "2", "x\n[S]\r\na=1\r\nb=2\n" },
    { "single line without line end gets CR LF", "[S]", "T", "b", "2", "[S]\r\n[T]\r\nb=2\r\n" },
    { "caller's names: spaces trimmed", "[S]\r\na=1\r\n", "  T ", " b  ", "2", "[S]\r\na=1\r\n[T]\r\nb=2\r\n" },
    { "names match without regard to case", "[SETTING]\r\nPROFILE=1\r\n", "Setting", "Profile", "2",
        "[SETTING]\r\nPROFILE=2\r\n" },
    { "values are written verbatim", "[S]\r\n", "S", "a", "  \"x\" ; y ", "[S]\r\na=  \"x\" ; y \r\n" },
    { "empty value", "[S]\r\na=1\r\n", "S", "a", "", "[S]\r\na=\r\n" },
    { "UTF-8 byte-order mark kept", "\xEF\xBB\xBF[S]\r\na=1\r\n", "S", "a", "2", "\xEF\xBB\xBF[S]\r\na=2\r\n" },
    { "byte-order mark alone", "\xEF\xBB\xBF", "S", "a", "2", "\xEF\xBB\xBF[S]\r\na=2\r\n" },
    { "other bytes untouched", "junk\x01\xFF\r\n[S]\r\n\tx = 1 \r\n[T]\r\n\v\r", "S", "y", "2",
        "junk\x01\xFF\r\n[S]\r\n\tx = 1 \r\ny=2\r\n[T]\r\n\v\r" },
};

class IniWriteTest : public IniFileTest, public ::testing::WithParamInterface<WriteCase> { };

TEST_P(IniWriteTest, WritesExactBytes)
{
    const WriteCase& c = GetParam();
    if (c.before)
        setContents(c.before);
    {
        IniFile ini(path());
        ASSERT_TRUE(ini.writeString(c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(contents(), c.after) << c.what;
    }
    // The same write through a batch gives the same file.
    std::filesystem::remove(path());
    if (c.before)
        setContents(c.before);
    IniFile ini(path());
    ini.beginBatch();
    ASSERT_TRUE(ini.writeString(c.section, c.key, c.value)) << c.what;
    ASSERT_TRUE(ini.endBatch());
    EXPECT_EQ(contents(), c.after) << c.what << " (in a batch)";
}

INSTANTIATE_TEST_SUITE_P(Cases, IniWriteTest, ::testing::ValuesIn(kWriteCases), caseName<WriteCase>);

TEST_F(IniFileTest, WriteIntUsesSignedDecimal)
{
    IniFile ini(path());
    ASSERT_TRUE(ini.writeInt("GROUP0", "KeyColor1", 16777215));
    ASSERT_TRUE(ini.writeInt("GROUP0", "KeyColor2", -1));
    ASSERT_TRUE(ini.writeInt("GROUP0", "Min", INT32_MIN));
    EXPECT_EQ(contents(), "[GROUP0]\r\nKeyColor1=16777215\r\nKeyColor2=-1\r\nMin=-2147483648\r\n");
    EXPECT_EQ(ini.readInt("GROUP0", "KeyColor1", 0), 16777215);
    EXPECT_EQ(ini.readInt("group0", "keycolor2", 0), -1);
    EXPECT_EQ(ini.readInt("GROUP0", "Min", 0), INT32_MIN);
}

TEST_F(IniFileTest, RepeatedWritesBuildTheFileInOrder)
{
    IniFile ini(path());
    ASSERT_TRUE(ini.writeInt("Setting", "Profile", 0));
    ASSERT_TRUE(ini.writeInt("GROUP0", "ColorIndex", 1));
    ASSERT_TRUE(ini.writeInt("Setting", "TrayEnabled", 1));
    ASSERT_TRUE(ini.writeString("GROUP0", "MacroName1", "Fire"));
    ASSERT_TRUE(ini.writeInt("setting", "PROFILE", 2));
    EXPECT_EQ(contents(),
        "[Setting]\r\nProfile=2\r\nTrayEnabled=1\r\n"
        "[GROUP0]\r\nColorIndex=1\r\nMacroName1=Fire\r\n");
}

TEST_F(IniFileTest, WritesRoundTripThroughReads)
{
    IniFile ini(path());
    const std::string values[] = { "plain", "", "Grüße 😀", "a=b=c", "[not a section]", ";not a comment", "x\ty" };
    for (size_t i = 0; i < std::size(values); ++i)
        ASSERT_TRUE(ini.writeString("S", "k" + std::to_string(i), values[i]));
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(ini.readString("S", "k" + std::to_string(i), "DEF"), values[i]);
}

// Names and values that would not come back as written, or would break the lines around them,
// are refused and change nothing.
TEST_F(IniFileTest, UnstorableNamesAndValuesAreRefused)
{
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        { "CR LF in a value would add a key", "S", "a", "1\r\nb=2" },
        { "LF in a value", "S", "a", "1\n[T]" },
        { "CR in a value", "S", "a", "1\r" },
        { "] in a section name", "S]x", "a", "1" },
        { "line break in a section name", "S\n[T", "a", "1" },
        { "= in a key", "S", "a=b", "1" },
        { "line break in a key", "S", "a\nb", "1" },
        { "key starting with ;", "S", ";a", "1" },
        { "key starting with [", "S", "[a", "1" },
        { "section starting with a tab", "\tS", "a", "1" },
        { "section ending with a vertical tab", "S\v", "a", "1" },
        { "key ending with a tab", "S", "a\t", "1" },
    };
    const std::string before = "[S]\r\na=0\r\n";
    for (const Case& c : cases) {
        setContents(before);
        IniFile ini(path());
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(contents(), before) << c.what;

        // In a batch the refused write is left out; the others land and endBatch reports the loss.
        ini.beginBatch();
        EXPECT_TRUE(ini.writeString("S", "b", "2"));
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value)) << c.what;
        EXPECT_FALSE(ini.endBatch()) << c.what;
        EXPECT_EQ(contents(), "[S]\r\na=0\r\nb=2\r\n") << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// UTF-16 files

TEST_F(IniFileTest, Utf16FileIsReadAndWrittenAsUtf16)
{
    setContents(utf16File(u"[S]\r\nName=Grüße \U0001F600\r\n; c\r\n"));
    IniFile ini(path());
    EXPECT_EQ(ini.readString("s", "name", ""), "Grüße \xF0\x9F\x98\x80");
    ASSERT_TRUE(ini.writeString("S", "Name", "Ä"));
    ASSERT_TRUE(ini.writeString("S", "New", "\xE2\x9C\x93"));
    ASSERT_TRUE(ini.writeInt("T", "n", -5));
    EXPECT_EQ(contents(), utf16File(u"[S]\r\nName=Ä\r\nNew=\u2713\r\n; c\r\n[T]\r\nn=-5\r\n"));
    EXPECT_EQ(ini.readInt("T", "n", 0), -5);
}

TEST_F(IniFileTest, Utf16FileKeepsAStrayLastByte)
{
    setContents(utf16File(u"[S]\r\na=1\r\n") + "\x41");
    IniFile ini(path());
    EXPECT_EQ(ini.readInt("S", "a", 0), 1);
    ASSERT_TRUE(ini.writeInt("S", "a", 2));
    EXPECT_EQ(contents(), utf16File(u"[S]\r\na=2\r\n") + "\x41");
}

// Invalid UTF-8 has no UTF-16 form: written into a UTF-16 file it would read back changed, and a
// section name would never be found again (every save would add the section once more).
TEST_F(IniFileTest, Utf16FileRefusesInvalidUtf8)
{
    const std::string before = utf16File(u"[S]\r\na=1\r\n");
    setContents(before);
    IniFile ini(path());
    EXPECT_FALSE(ini.writeString("S", "a", "\xFF"));
    EXPECT_FALSE(ini.writeString("S\xC3", "a", "1"));
    EXPECT_FALSE(ini.writeString("S", "\xE2\x9C", "1"));
    EXPECT_EQ(contents(), before);
    ini.beginBatch();
    EXPECT_FALSE(ini.writeString("S", "a", "\xFF"));
    EXPECT_FALSE(ini.endBatch());
    EXPECT_EQ(contents(), before);

    // A UTF-8 file keeps any bytes.
    setContents("[S]\r\na=1\r\n");
    ASSERT_TRUE(ini.writeString("S\xC3", "a", "\xFF"));
    EXPECT_EQ(ini.readString("S\xC3", "a", ""), "\xFF");
}

TEST_F(IniFileTest, Utf16ValuesAreCutLikeUtf8Ones)
{
    std::u16string text = u"[S]\r\na=";
    text.append(4094, u'x');
    text += u"\U0001F600";
    setContents(utf16File(text));
    IniFile ini(path());
    EXPECT_EQ(ini.readString("S", "a", ""), std::string(4094, 'x'));
}

// ---------------------------------------------------------------------------------------------
// Batches

TEST_F(IniFileTest, BatchReadsOnceAndWritesOnceAtTheEnd)
{
    setContents("[S]\r\na=1\r\n");
    IniFile ini(path());
    ini.beginBatch();
    EXPECT_EQ(ini.readInt("S", "a", 0), 1);
    ASSERT_TRUE(ini.writeInt("S", "a", 2));
    ASSERT_TRUE(ini.writeInt("S", "b", 3));
    EXPECT_EQ(ini.readInt("S", "a", 0), 2) << "reads in a batch see its writes";
    EXPECT_EQ(contents(), "[S]\r\na=1\r\n") << "nothing lands before the batch ends";

    // Someone else's change made during the batch is not read back (the file was read once).
    setContents("[S]\r\na=1\r\nc=4\r\n");
    EXPECT_EQ(ini.readInt("S", "c", 0), 0);

    ASSERT_TRUE(ini.endBatch());
    EXPECT_EQ(contents(), "[S]\r\na=2\r\nb=3\r\n");
}

TEST_F(IniFileTest, NestedBatchesWriteAtTheOutermostEnd)
{
    IniFile ini(path());
    IniWriteBatch outer(ini);
    {
        IniWriteBatch inner(ini);
        ASSERT_TRUE(ini.writeInt("S", "a", 1));
        EXPECT_TRUE(inner.close());
    }
    EXPECT_FALSE(std::filesystem::exists(path()));
    ASSERT_TRUE(ini.writeInt("S", "b", 2));
    EXPECT_TRUE(outer.close());
    EXPECT_EQ(contents(), "[S]\r\na=1\r\nb=2\r\n");
}

TEST_F(IniFileTest, BatchGuardWritesWhenItGoesOutOfScope)
{
    IniFile ini(path());
    {
        IniWriteBatch batch(ini);
        ASSERT_TRUE(ini.writeString("S", "a", "x"));
    }
    EXPECT_EQ(contents(), "[S]\r\na=x\r\n");
}

TEST_F(IniFileTest, BatchWithoutChangesLeavesTheFileAlone)
{
    setContents("[S]\r\na=1\r\n");
    struct stat before { };
    ASSERT_EQ(::stat(path().c_str(), &before), 0);
    IniFile ini(path());
    ini.beginBatch();
    EXPECT_EQ(ini.readInt("S", "a", 0), 1);
    ASSERT_TRUE(ini.writeInt("S", "a", 1)); // the line already reads so
    EXPECT_TRUE(ini.endBatch());
    struct stat after { };
    ASSERT_EQ(::stat(path().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was not replaced";
}

TEST_F(IniFileTest, EndBatchWithoutBeginFails)
{
    IniFile ini(path());
    EXPECT_FALSE(ini.endBatch());
    EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(IniFileTest, ManyWritesInABatchGiveTheSameFileAsSingleWrites)
{
    // The shape of a configuration save: settings, many numbers, texts and big struct values,
    // some sections revisited; the batch must give exactly what single writes give.
    auto save = [](IniFile& ini) {
        std::vector<uint8_t> steps(800);
        for (int key = 1; key <= 30; ++key) {
            ini.writeInt("Setting", "Profile", key % 3);
            ini.writeInt("GROUP0", "KeyColor" + std::to_string(key), key * 1000);
            ini.writeString("GROUP0", "MacroName" + std::to_string(key), key % 4 ? "" : "Macro " + std::to_string(key));
            for (size_t i = 0; i < steps.size(); ++i)
                steps[i] = static_cast<uint8_t>(i + static_cast<size_t>(key));
            ini.writeStruct("GROUP0", "KeyInfo" + std::to_string(key), steps);
            ini.writeInt("GROUP" + std::to_string(key % 5), "Seen", key);
        }
    };
    const std::string start = "; installed copy\n[Setting]\nProfile=1\n\n[GROUP0]\nWinKey=0\n; lighting\n";
    setContents(start);
    {
        IniFile ini(path());
        save(ini);
    }
    const std::string expected = contents();
    setContents(start);
    IniFile ini(path());
    ini.beginBatch();
    save(ini);
    ASSERT_TRUE(ini.endBatch());
    EXPECT_EQ(contents(), expected);
}

// ---------------------------------------------------------------------------------------------
// Failed writes leave everything as it was

TEST_F(IniFileTest, WriteIntoMissingFolderFails)
{
    const std::string missing = m_dir.file("missing") + "/test.ini";
    IniFile ini(missing);
    EXPECT_FALSE(ini.writeString("S", "a", "1"));
    ini.beginBatch();
    EXPECT_TRUE(ini.writeString("S", "a", "1"));
    EXPECT_FALSE(ini.endBatch());
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("missing")));
    EXPECT_EQ(ini.readString("S", "a", "def"), "def");
}

TEST_F(IniFileTest, WriteUnderARegularFileFails)
{
    // A path whose "folder" is a file fails for every user, root included.
    writeFile(m_dir.file("plain"), "data");
    IniFile ini(m_dir.file("plain") + "/test.ini");
    EXPECT_FALSE(ini.writeInt("S", "a", 1));
    EXPECT_EQ(readFile(m_dir.file("plain")), "data");
    EXPECT_EQ(folderEntries(m_dir.folder()), std::vector<std::string> { "plain" });
}

TEST_F(IniFileTest, WriteOverAFolderFails)
{
    std::filesystem::create_directory(path());
    writeFile(path() + "/inside", "x");
    IniFile ini(path());
    EXPECT_FALSE(ini.writeInt("S", "a", 1));
    ini.beginBatch();
    EXPECT_FALSE(ini.writeInt("S", "a", 1)) << "the batch knows the file cannot be read";
    EXPECT_FALSE(ini.endBatch());
    EXPECT_TRUE(std::filesystem::is_directory(path()));
    EXPECT_EQ(readFile(path() + "/inside"), "x");
    EXPECT_EQ(folderEntries(m_dir.folder()), std::vector<std::string> { "test.ini" }) << "no temporary file left";
}

// Opening a FIFO for reading would wait for a writer forever; it is neither read nor replaced.
TEST_F(IniFileTest, FifoInPlaceOfTheFileIsLeftAlone)
{
    ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0);
    IniFile ini(path());
    EXPECT_EQ(ini.readInt("S", "a", 7), 7);
    EXPECT_FALSE(ini.writeInt("S", "a", 1));
    struct stat info { };
    ASSERT_EQ(::stat(path().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// As root these run in a child process of an unprivileged user: root writes any file.
TEST_F(IniFileTest, WriteToReadOnlyFileFails)
{
    test::runUnprivileged({ m_dir.folder() }, [this] {
        setContents("[S]\r\na=1\r\n");
        ::chmod(path().c_str(), 0444);
        IniFile ini(path());
        EXPECT_FALSE(ini.writeInt("S", "a", 2));
        ini.beginBatch();
        ASSERT_TRUE(ini.writeInt("S", "a", 2));
        EXPECT_FALSE(ini.endBatch());
        EXPECT_EQ(contents(), "[S]\r\na=1\r\n");
        EXPECT_EQ(folderEntries(m_dir.folder()), std::vector<std::string> { "test.ini" });
    });
}

TEST_F(IniFileTest, WriteIntoReadOnlyFolderFails)
{
    test::runUnprivileged({ m_dir.folder() }, [this] {
        const std::string folder = m_dir.file("locked");
        std::filesystem::create_directory(folder);
        writeFile(folder + "/test.ini", "[S]\r\na=1\r\n");
        ::chmod(folder.c_str(), 0555);
        IniFile ini(folder + "/test.ini");
        EXPECT_FALSE(ini.writeInt("S", "a", 2));
        EXPECT_FALSE(ini.writeInt("S", "b", 2));
        EXPECT_EQ(readFile(folder + "/test.ini"), "[S]\r\na=1\r\n");
        ::chmod(folder.c_str(), 0755);
    });
}

// A file that exists but cannot be read must not be replaced by one holding only the new key.
TEST_F(IniFileTest, WriteToUnreadableFileFailsWithoutLosingIt)
{
    test::runUnprivileged({ m_dir.folder() }, [this] {
        setContents("[S]\r\na=1\r\n");
        ::chmod(path().c_str(), 0200);
        IniFile ini(path());
        EXPECT_EQ(ini.readInt("S", "a", 7), 7);
        EXPECT_FALSE(ini.writeInt("S", "b", 2));
        ini.beginBatch();
        EXPECT_FALSE(ini.writeInt("S", "b", 2));
        EXPECT_FALSE(ini.endBatch());
        ::chmod(path().c_str(), 0600);
        EXPECT_EQ(contents(), "[S]\r\na=1\r\n");
    });
}

TEST_F(IniFileTest, WriteKeepsThePermissionsOfTheFile)
{
    setContents("[S]\r\na=1\r\n");
    ::chmod(path().c_str(), 0640);
    IniFile ini(path());
    ASSERT_TRUE(ini.writeInt("S", "a", 2));
    struct stat info { };
    ASSERT_EQ(::stat(path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(folderEntries(m_dir.folder()), std::vector<std::string> { "test.ini" }) << "no temporary file left";
}

TEST_F(IniFileTest, WriteThroughASymbolicLinkKeepsTheLink)
{
    writeFile(m_dir.file("real.ini"), "[S]\r\na=1\r\n");
    std::filesystem::create_symlink("real.ini", path());
    IniFile ini(path());
    ASSERT_TRUE(ini.writeInt("S", "a", 2));
    EXPECT_TRUE(std::filesystem::is_symlink(path()));
    EXPECT_EQ(readFile(m_dir.file("real.ini")), "[S]\r\na=2\r\n");
}

// ---------------------------------------------------------------------------------------------
// A save killed at any moment leaves the old or the new file, never a mix.

constexpr int kKillKeys = 24;

// Every value names its generation and key and carries a checksum of its text.
std::string killValue(int generation, int key)
{
    std::string value = "g" + std::to_string(generation) + "k" + std::to_string(key) + ":";
    const char fill = static_cast<char>('a' + (generation + key) % 26);
    value.append(static_cast<size_t>(600 + 37 * key), fill);
    unsigned sum = 0;
    for (const char c : value)
        sum = sum * 31 + static_cast<unsigned char>(c);
    return value + ":" + std::to_string(sum);
}

bool saveGeneration(IniFile& ini, int generation)
{
    IniWriteBatch batch(ini);
    ini.writeInt("Data", "Generation", generation);
    for (int key = 0; key < kKillKeys; ++key)
        ini.writeString("Data", "Key" + std::to_string(key), killValue(generation, key));
    return batch.close();
}

// The child: saves generation after generation until killed, telling the parent after the first.
[[noreturn]] void saveUntilKilled(const std::string& path, int readyFd)
{
    IniFile ini(path);
    int generation = ini.readInt("Data", "Generation", 0);
    bool told = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (!saveGeneration(ini, ++generation))
            ::_exit(2);
        if (!told) {
            told = ::write(readyFd, "r", 1) == 1;
        }
    }
    ::_exit(0);
}

TEST(IniFileDurabilityTest, KilledSaveLeavesOldOrNewFile)
{
    TempDir dir;
    const std::string path = dir.file("config.ini");
    {
        IniFile ini(path);
        ASSERT_TRUE(saveGeneration(ini, 0));
    }
    std::random_device seedSource;
    const unsigned seed = seedSource();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 6000);
    int lastGeneration = 0;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            saveUntilKilled(path, ready[1]);
        }
        ::close(ready[1]);
        pollfd waitReady { ready[0], POLLIN, 0 };
        const bool started = ::poll(&waitReady, 1, 30000) == 1;
        ::close(ready[0]);
        // The random moment of the kill: somewhere in the following saves.
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the child never finished a save";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);

        IniFile ini(path);
        const int generation = ini.readInt("Data", "Generation", -1);
        ASSERT_GT(generation, lastGeneration) << "the child's first save is in the file";
        for (int key = 0; key < kKillKeys; ++key)
            ASSERT_EQ(ini.readString("Data", "Key" + std::to_string(key), ""), killValue(generation, key))
                << "key " << key << " of generation " << generation;
        lastGeneration = generation;
    }
}

} // namespace
} // namespace vexa
