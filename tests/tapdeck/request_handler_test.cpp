#include "request_handler.h"
#include "core/device/service_frame.h"
#include "simulated_device.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

using Json = nlohmann::json;

std::span<const uint8_t> bytesOf(std::string_view text)
{
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

class RequestHandlerTest : public ::testing::Test {
protected:
    std::string ask(uint16_t cmd, std::string_view text = {}) { return m_handler.handle(cmd, bytesOf(text)).answer; }
    std::string ask(uint16_t cmd, const std::vector<uint8_t>& data) { return m_handler.handle(cmd, data).answer; }
    Json status() { return Json::parse(ask(kCmdControl, "{\"control\":\"status\"}")); }

    int64_t m_now = 5'000'000;
    SimulatedDevice m_device { 0 };
    RequestHandler m_handler { m_device, [this] { return m_now; } };
};

TEST_F(RequestHandlerTest, EveryRequestIsAnsweredWithAtLeastOneByte)
{
    const std::vector<std::pair<uint16_t, std::string>> requests {
        { kCmdAttach, "" },
        { kCmdDetach, "" },
        { kCmdSubscribe, "" },
        { kKmIoConfigFilter, "" },
        { kCmdStat, "{\"command\": \"stop\"}" },
        { kCmdStat, "" },
        { kCmdLightEffect, "" },
        { kCmdLightKeys, "" },
        { kCmdControl, "" },
        { 0, "" },
        { 0xFFFF, "junk" },
    };
    for (const auto& [cmd, text] : requests) {
        SCOPED_TRACE(cmd);
        EXPECT_FALSE(ask(cmd, text).empty());
    }
}

TEST_F(RequestHandlerTest, SubscribeAnswersWithTheCurrentState)
{
    RequestHandler::Outcome outcome = m_handler.handle(kCmdSubscribe, {});
    EXPECT_TRUE(outcome.subscribe);
    EXPECT_EQ(outcome.answer, kDeviceDisconnectedEvent);
    m_device.process(m_now);
    EXPECT_EQ(m_handler.handle(kCmdSubscribe, {}).answer, kDeviceConnectedEvent);
    EXPECT_FALSE(m_handler.handle(kCmdAttach, {}).subscribe);
}

TEST_F(RequestHandlerTest, PayloadIsAppliedAndABrokenOneChangesNothing)
{
    const std::vector<MacroKeyRecord> keys { { 3, 0x33, { { KEYSTEP_KEY_DOWN, 0x41 }, { KEYSTEP_KEY_UP, 0x41 } } } };
    EXPECT_EQ(ask(kKmIoConfigFilter, encodeKeyFilterPayload(keys)), "{\"status\":\"ok\",\"macro_keys\":1}");
    EXPECT_TRUE(m_device.isMacroKey(0x33));
    std::vector<uint8_t> broken = encodeKeyFilterPayload(std::vector<MacroKeyRecord> {});
    broken.push_back(0);
    EXPECT_EQ(Json::parse(ask(kKmIoConfigFilter, broken))["status"], "error");
    EXPECT_TRUE(m_device.isMacroKey(0x33));
    EXPECT_EQ(status()["macro_keys"], Json::parse(R"([{"position":3,"virtual_key":51,"steps":[[1,65],[2,65]]}])"));
}

TEST_F(RequestHandlerTest, LightingRequestsAreCheckedBeforeTheyApply)
{
    const std::string effect
        = "{\"mode\":5,\"direction\":0,\"speed\":2,\"duration\":0,\"color\":133832,\"custom_keys\":[]}";
    EXPECT_EQ(ask(kCmdLightEffect, effect), "{\"status\":\"ok\"}");
    EXPECT_EQ(m_device.effect(), effect);
    struct Case {
        uint16_t cmd;
        const char* text;
    };
    const Case rejected[] = {
        { kCmdLightEffect, "not json" },
        { kCmdLightEffect, "3" },
        { kCmdLightEffect, "{\"mode\":1,\"direction\":0,\"speed\":2}" },
        { kCmdLightEffect, "{\"mode\":1.5,\"direction\":0,\"speed\":2,\"color\":1}" },
        { kCmdLightEffect, "{\"mode\":1,\"direction\":0,\"speed\":2,\"color\":1,\"custom_keys\":[\"a\"]}" },
        { kCmdLightEffect, "{\"mode\":1,\"direction\":0,\"speed\":2,\"color\":1,\"duration\":null}" },
        { kCmdLightKeys, "{\"keys\":[1],\"colors\":[]}" },
        { kCmdLightKeys, "{\"keys\":[1]}" },
        { kCmdLightKeys, "{\"keys\":[1],\"colors\":[\"red\"]}" },
        { kCmdLightKeys, "{\"profile_id\":\"1\",\"keys\":[],\"colors\":[]}" },
    };
    for (const Case& c : rejected) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Json::parse(ask(c.cmd, c.text))["status"], "error");
    }
    std::string tooMany = "{\"keys\":[0";
    for (int i = 0; i < kLedCount; ++i)
        tooMany += ",0";
    tooMany += "],\"colors\":[0";
    for (int i = 0; i < kLedCount; ++i)
        tooMany += ",0";
    tooMany += "]}";
    EXPECT_EQ(Json::parse(ask(kCmdLightKeys, tooMany))["status"], "error");
    EXPECT_EQ(m_device.effect(), effect);
    EXPECT_EQ(m_device.keyColors(), "");
    // The status shows the last accepted request with its members in the order received.
    EXPECT_EQ(nlohmann::ordered_json::parse(ask(kCmdControl, "{\"control\":\"status\"}"))["effect"].dump(),
        "{\"mode\":5,\"direction\":0,\"speed\":2,\"duration\":0,\"color\":133832,\"custom_keys\":[]}");
}

TEST_F(RequestHandlerTest, StatisticsRequestsOfTheConfigurator)
{
    m_device.process(m_now);
    EXPECT_EQ(ask(kCmdStat, "{\"command\": \"start\"}"), "{\"status\":\"ok\"}");
    m_now += 1500;
    ASSERT_TRUE(m_device.simulateStrikes(0x41, 2));
    m_now += 1000;
    ASSERT_TRUE(m_device.simulateStrikes(0x20, 1));
    // 3 strikes in the 3 seconds begun so far: the rate the history below gives as well.
    EXPECT_EQ(ask(kCmdStat, "{\"command\": \"get_realtime_stat\"}"), "{\"apm\":60}");
    EXPECT_EQ(ask(kCmdStat, "{\"command\": \"stop\"}"), "{\"status\":\"ok\"}");
    EXPECT_EQ(ask(kCmdStat, "{\"command\": \"get_history_stat\",\"require_strikes\": 1}"),
        "{\"apm_history\":[[0,1,0],[1,1,120],[2,1,60]],\"strikes_of_keys\":[[32,1],[65,2]]}");
    // The two further forms the configurator knows; members beyond the command are allowed.
    EXPECT_EQ(
        ask(kCmdStat, "{\"command\": \"start\", \"stat_timeslice\": 1, \"stat_factor\": 10}"), "{\"status\":\"ok\"}");
    EXPECT_EQ(Json::parse(ask(kCmdStat, "{\"command\": \"warp\"}"))["status"], "error");
    EXPECT_EQ(Json::parse(ask(kCmdStat, "{\"command\": 1}"))["status"], "error");
}

TEST_F(RequestHandlerTest, ControlCommandsCheckTheirArguments)
{
    m_device.process(m_now);
    const char* rejected[] = {
        "{\"control\":\"strike\"}",
        "{\"control\":\"strike\",\"vk\":0}",
        "{\"control\":\"strike\",\"vk\":256}",
        "{\"control\":\"strike\",\"vk\":65,\"count\":0}",
        "{\"control\":\"strike\",\"vk\":65,\"count\":18446744073709551615}",
        "{\"control\":\"reboot\"}",
    };
    for (const char* text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Json::parse(ask(kCmdControl, text))["status"], "error");
    }
    EXPECT_EQ(ask(kCmdControl, "{\"control\":\"unplug\"}"), "{\"status\":\"ok\"}");
    EXPECT_EQ(status()["device"], "disconnected");
    EXPECT_EQ(Json::parse(ask(kCmdControl, "{\"control\":\"strike\",\"vk\":65}"))["status"], "error");
}

} // namespace
} // namespace vexa
