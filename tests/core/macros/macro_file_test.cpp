#include "core/macros/macro_file.h"

#include "support/macro_test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace vexa {
namespace {

using test::macroFileText;
using test::structText;

class MacroFileTest : public test::MacroFolderTest {
protected:
    // A macro whose entries would show if a failed load kept the previous contents.
    static MacroEvents previousMacro()
    {
        MacroEvents events {};
        events.fill({ 1, 33 });
        return events;
    }
};

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

CurrentMacro sampleMacro()
{
    CurrentMacro macro;
    macro.name = "Sample";
    macro.events[0] = { 1, 0x1F };
    macro.events[1] = { 120, kMacroDelayCode };
    macro.events[2] = { 0, 0x1F };
    macro.count = 3;
    return macro;
}

TEST(MacroFileEncoding, EntriesAreValueThenCodeLittleEndian)
{
    MacroEvents events {};
    events[0] = { 0x12345678, 0xAB };
    events[999] = { -1, kMacroDelayCode };
    const MacroEventBytes bytes = encodeMacroEvents(events);
    const std::vector<uint8_t> first(bytes.begin(), bytes.begin() + 8);
    const std::vector<uint8_t> last(bytes.end() - 8, bytes.end());
    EXPECT_EQ(first, (std::vector<uint8_t> { 0x78, 0x56, 0x34, 0x12, 0xAB, 0, 0, 0 }));
    EXPECT_EQ(last, (std::vector<uint8_t> { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0 }));
    EXPECT_TRUE(std::all_of(bytes.begin() + 8, bytes.end() - 8, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(decodeMacroEvents(bytes), events);
}

TEST_F(MacroFileTest, FileHoldsPathCountAndEventBlockInThatOrder)
{
    const std::string paths[] = { macroFolder() + "Sample.ini", (root() / "Sample export.mac").string() };
    for (const std::string& path : paths) {
        ASSERT_TRUE(writeMacroFile(path, sampleMacro()));
        const std::vector<std::string> lines = linesOf(readText(path));
        ASSERT_EQ(lines.size(), 4u) << readText(path);
        EXPECT_EQ(lines[0], "[Setting]");
        EXPECT_EQ(lines[1], "MacroFilePath=" + path);
        EXPECT_EQ(lines[2], "Count=3");

        const std::string prefix = "MacroSetting_0=";
        ASSERT_EQ(lines[3].substr(0, prefix.size()), prefix);
        const std::string value = lines[3].substr(prefix.size());
        EXPECT_EQ(value.size(), 16002u);
        EXPECT_EQ(value.substr(0, 16), "010000001F000000");
        EXPECT_EQ(value.substr(16, 16), "78000000FF000000");
        EXPECT_EQ(value, structText(encodeMacroEvents(sampleMacro().events)));
        EXPECT_EQ(value.substr(16000), "B6"); // 0x01 + 0x1F + 0x78 + 0xFF + 0x1F = 0x1B6
    }
}

TEST_F(MacroFileTest, WrittenMacrosLoadBackUnchanged)
{
    CurrentMacro full;
    for (int i = 0; i < kMacroEvents; ++i)
        full.events[i] = i % 3 == 2 ? MacroEvent { -i, kMacroDelayCode } : MacroEvent { i % 3 == 0, 16 + i % 144u };
    full.count = kMacroEvents;

    struct Case {
        const char* what;
        CurrentMacro macro;
    };
    const Case cases[] = {
        { "empty", CurrentMacro {} },
        { "three entries", sampleMacro() },
        { "1000 entries, no zero entry after them", full },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeMacroFile(macroFolder() + "m.ini", c.macro)) << c.what;
        CurrentMacro loaded;
        loaded.events = previousMacro();
        EXPECT_TRUE(loadMacroEvents(macroFolder(), "m", loaded.events)) << c.what;
        EXPECT_EQ(loaded.events, c.macro.events) << c.what;
        EXPECT_EQ(loaded.countLoadedEvents(), c.macro.count) << c.what;
    }
}

TEST_F(MacroFileTest, EditorLoadCutsAtACodeZeroEntryAndIgnoresCount)
{
    CurrentMacro macro = sampleMacro();
    macro.events[1] = { 1, 0 }; // a key the recorder had no code for
    macro.count = 3;
    ASSERT_TRUE(writeMacroFile(macroFolder() + "cut.ini", macro));

    CurrentMacro loaded;
    ASSERT_TRUE(loadMacroEvents(macroFolder(), "cut", loaded.events));
    EXPECT_EQ(loaded.countLoadedEvents(), 1);
    EXPECT_EQ(loaded.events[0], macro.events[0]);

    writeText(macroFolder() + "count.ini", macroFileText("1", structText(encodeMacroEvents(sampleMacro().events))));
    ASSERT_TRUE(loadMacroEvents(macroFolder(), "count", loaded.events));
    EXPECT_EQ(loaded.countLoadedEvents(), 3);
}

TEST_F(MacroFileTest, EventBlockTextIsCheckedBeforeAnythingIsTaken)
{
    const MacroEvents expected = sampleMacro().events;
    const std::string good = structText(encodeMacroEvents(expected));
    std::string lower = good;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string mixed = good;
    mixed[9] = 'f'; // the second digit of 0x1F
    std::string wrongDigit = good;
    wrongDigit[1] = '2'; // the press becomes value 2; the checksum no longer matches
    std::string wrongChecksum = good;
    wrongChecksum.back() = '8';
    std::string notHex = good;
    notHex[20] = 'G';

    struct Case {
        const char* what;
        std::string value;
        bool readable;
    };
    const Case cases[] = {
        { "upper-case digits", good, true },
        { "lower-case digits", lower, true },
        { "mixed case", mixed, true },
        { "one wrong digit", wrongDigit, false },
        { "wrong checksum", wrongChecksum, false },
        { "not a hex digit", notHex, false },
        { "checksum missing", good.substr(0, 16000), false },
        { "one byte too many", good.substr(0, 16000) + "00" + good.substr(16000), false },
        { "one digit short", good.substr(1), false },
        { "empty", "", false },
    };
    for (const Case& c : cases) {
        writeText(macroFolder() + "hand.ini", macroFileText("3", c.value));
        MacroEvents events = previousMacro();
        EXPECT_EQ(loadMacroEvents(macroFolder(), "hand", events), c.readable) << c.what;
        // An unreadable block leaves an empty macro, never the previous macro's entries.
        EXPECT_EQ(events, c.readable ? expected : MacroEvents {}) << c.what;
    }
}

TEST_F(MacroFileTest, MissingFileOrKeyLoadsAnEmptyMacro)
{
    writeText(macroFolder() + "nokey.ini", "[Setting]\r\nCount=3\r\n");
    writeText(macroFolder() + "othersection.ini",
        "[Other]\r\nMacroSetting_0=" + structText(encodeMacroEvents(sampleMacro().events)) + "\r\n");
    for (const char* name : { "absent", "nokey", "othersection" }) {
        MacroEvents events = previousMacro();
        EXPECT_FALSE(loadMacroEvents(macroFolder(), name, events)) << name;
        EXPECT_EQ(events, MacroEvents {}) << name;
    }
}

TEST_F(MacroFileTest, UnusableNameNeverReachesAFileOutsideTheFolder)
{
    // A valid macro one folder up: a name that climbs out must not find it.
    ASSERT_TRUE(writeMacroFile((root() / "outside.ini").string(), sampleMacro()));
    ASSERT_TRUE(writeMacroFile(macroFolder() + "inside.ini", sampleMacro()));
    const std::string names[] = { "../outside", "..", ".", "", "sub/../inside", "..\\outside" };
    for (const std::string& name : names) {
        MacroEvents events = previousMacro();
        EXPECT_FALSE(loadMacroEvents(macroFolder(), name, events)) << name;
        EXPECT_EQ(events, MacroEvents {}) << name;
    }
}

TEST_F(MacroFileTest, WriteIntoAMissingFolderFailsAndCreatesNothing)
{
    const std::filesystem::path path = root() / "no such folder" / "m.ini";
    EXPECT_FALSE(writeMacroFile(path.string(), sampleMacro()));
    EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
}

} // namespace
} // namespace vexa
