#include "core/config/utf16_text.h"

#include <gtest/gtest.h>

#include <array>

namespace vexa {
namespace {

TEST(Utf16Text, RoundTripsAllPlanes)
{
    const std::string text = "Fire \xC3\xA9\xE2\x82\xAC \xF0\x9F\x94\xA5"; // é € 🔥
    const std::u16string wide = utf8ToUtf16(text);
    EXPECT_EQ(wide, u"Fire é€ \U0001F525");
    EXPECT_EQ(utf16ToUtf8(wide), text);
}

TEST(Utf16Text, MalformedInputBecomesReplacementCharacters)
{
    EXPECT_EQ(utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(utf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD"); // truncated sequence
    EXPECT_EQ(utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD"); // overlong "/"
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Utf16Text, FieldKeeps49UnitsAndNeverHalfAPair)
{
    std::array<char16_t, 50> field;
    field.fill(u'x');
    copyToField(std::string(60, 'a'), field);
    EXPECT_EQ(fieldText(field), std::string(49, 'a'));
    EXPECT_EQ(field[49], u'\0');

    // 48 units then a surrogate pair: the pair does not fit in unit 49 and is dropped whole.
    copyToField(std::string(48, 'a') + "\xF0\x9F\x94\xA5", field);
    EXPECT_EQ(fieldText(field), std::string(48, 'a'));
    EXPECT_EQ(field[48], u'\0');

    copyToField(std::string(47, 'a') + "\xF0\x9F\x94\xA5", field);
    EXPECT_EQ(fieldText(field), std::string(47, 'a') + "\xF0\x9F\x94\xA5");

    copyToField("short", field);
    EXPECT_EQ(fieldText(field), "short");
    EXPECT_EQ(field[5], u'\0');
    EXPECT_EQ(field[49], u'\0');
}

} // namespace
} // namespace vexa
