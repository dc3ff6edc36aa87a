#include "core/skin/decimal_text.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

TEST(parseLeadingDecimal, ReadsLikeTheDecimalConversion)
{
    struct Case {
        const char16_t* text;
        int32_t value;
    };
    const Case cases[] = {
        { u"12abc", 12 },
        { u"-5", -5 },
        { u"  +7", 7 },
        { u"2000", 2000 },
        { u"250 MS", 250 },
        { u"", 0 },
        { u"abc", 0 },
        { u"-", 0 },
        { u"99999999999", 2147483647 },
        { u"-99999999999", -2147483647 - 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseLeadingDecimal(c.text), c.value);
}

} // namespace
} // namespace vexa
