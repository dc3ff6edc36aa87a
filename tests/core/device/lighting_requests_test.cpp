#include "core/device/lighting_requests.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vexa {
namespace {

LightingSettings settings(
    int32_t style, int32_t direct, int32_t speed, int32_t intensity, int32_t alpha, int32_t colorIndex)
{
    LightingSettings s;
    s.LedStyle = style;
    s.LedDirect = direct;
    s.LedSpeed = speed;
    s.LedIntensity = intensity;
    s.LedAlpha = alpha;
    s.ColorIndex = colorIndex;
    s.KeyColor.fill(-1);
    return s;
}

TEST(LightingRequests, DeviceModeOfEveryStyleAndStylesOutsideTheTable)
{
    const int32_t modes[] = { 3, 2, 1, 6, 9, 7, 5, 8, 4, 10 };
    for (int32_t style = 0; style < 10; ++style)
        EXPECT_EQ(deviceModeOf(style), modes[style]) << style;
    EXPECT_EQ(deviceModeOf(12), 12);
    EXPECT_EQ(deviceModeOf(-3), -3);
}

TEST(LightingRequests, EffectRequestTexts)
{
    struct Case {
        LightingSettings settings;
        Commit commit;
        const char* text;
    };
    const Case cases[] = {
        { settings(0, 3, 3, 255, 0, 0), Commit::No,
            "{\"mode\":3,\"direction\":3,\"speed\":3,\"duration\":0,\"color\":255,\"custom_keys\":[]}" },
        { settings(0, 3, 3, 255, 0, 0), Commit::Yes,
            "{\"mode\":3,\"direction\":3,\"speed\":3,\"duration\":0,\"color\":16777471,\"custom_keys\":[]}" },
        // Style 6 carries LedAlpha in the second byte and the colour index in the third.
        { settings(6, 0, 1, 200, 10, 2), Commit::No,
            "{\"mode\":5,\"direction\":0,\"speed\":1,\"duration\":0,\"color\":133832,\"custom_keys\":[]}" },
        // Other styles: the colour index in the second byte, LedAlpha not at all.
        { settings(2, 5, 5, 10, 99, 3), Commit::No,
            "{\"mode\":1,\"direction\":5,\"speed\":5,\"duration\":0,\"color\":778,\"custom_keys\":[]}" },
        // Only the low 8 bits of each field count.
        { settings(6, 0, 1, 0x1FF, 0x102, 0x103), Commit::No,
            "{\"mode\":5,\"direction\":0,\"speed\":1,\"duration\":0,\"color\":197375,\"custom_keys\":[]}" },
        // An imported style outside the table goes out as the mode.
        { settings(14, 1, 2, 0, 0, 0), Commit::No,
            "{\"mode\":14,\"direction\":1,\"speed\":2,\"duration\":0,\"color\":0,\"custom_keys\":[]}" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(lightingEffectRequest(c.settings, c.commit), c.text);
}

TEST(LightingRequests, OutsideThePerKeyModeOnlyTheTwoExtraPositionsAreListed)
{
    LightingSettings s = settings(0, 0, 3, 255, 0, 0);
    s.KeyColor[0] = 0x0000FF; // a key position: not listed
    s.KeyColor[104] = 1; // not the per-key mode, so 1 is a colour: red 1
    s.KeyColor[105] = 0x123456;
    EXPECT_EQ(lightingKeysRequest(s), "{\"profile_id\":1,\"mode\":1,\"keys\":[499,500],\"colors\":[65536,5649426]}");
}

TEST(LightingRequests, PerKeyModeListsEveryPositionInPositionOrder)
{
    LightingSettings s = settings(9, 0, 3, 255, 0, 0);
    s.KeyColor.fill(0);
    s.KeyColor[0] = 0x0000FF; // pure red
    s.KeyColor[1] = -1; // none
    s.KeyColor[2] = 1; // 1 means none in the per-key mode
    s.KeyColor[3] = 0xFF0000; // pure blue
    s.KeyColor[105] = 0x00FF00;
    const std::string text = lightingKeysRequest(s);
    EXPECT_EQ(text.rfind("{\"profile_id\":1,\"mode\":1,\"keys\":[27,112,113,114,115,116,", 0), 0u) << text;
    EXPECT_NE(
        text.find("\"keys\":[27,112,113,114,115,116,117,118,119,120,121,122,123,44,145,19,192,"), std::string::npos);
    EXPECT_NE(text.find(",110,499,500],\"colors\":[16711680,0,0,255,0,"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 12), ",0,0,65280]}");
    const size_t colors = text.find("\"colors\":[");
    EXPECT_EQ(std::count(text.begin() + static_cast<std::ptrdiff_t>(colors), text.end(), ','), 105);
}

} // namespace
} // namespace vexa
