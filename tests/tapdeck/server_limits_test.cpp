// The service's limits on its clients, with short time limits and few places so that each is
// reached quickly: unfinished frames and clients that do not read are dropped in time, and a
// new client takes the place of one that does nothing, in a fixed order.
#include "core/config/config_model.h"
#include "request_handler.h"
#include "simulated_device.h"
#include "tapdeck/service_in_process.h"
#include "tapdeck/service_process.h"

#include <gtest/gtest.h>

#include <poll.h>

namespace vexa::test {
namespace {

constexpr const char* kStatus = "{\"control\":\"status\"}";

class TapdeckServiceLimits : public ::testing::Test {
protected:
    /// Starts the service with `limits`, and makes its status answer large (about 1 MB) with
    /// the largest macro keys.
    void start(TapdeckServer::Limits limits)
    {
        m_service = std::make_unique<ServiceInProcess>(std::make_unique<SimulatedDevice>(0), limits);
        ASSERT_EQ(m_service->error(), "");
        ServiceClient setter(port());
        EXPECT_EQ(setter.request(kKmIoConfigFilter, keyFilterPayload(kKeyCount, kKeyInfoSteps)),
            "{\"status\":\"ok\",\"macro_keys\":104}");
    }
    int port() const { return m_service->port(); }

    /// A client that asks for the status a few times and reads nothing: the first answer
    /// already fills what the kernel holds for it, and the rest waits in the service.
    std::unique_ptr<ServiceClient> nonReader()
    {
        auto client = std::make_unique<ServiceClient>(port(), 4096);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(client->sendFrame(kCmdControl, kStatus));
        EXPECT_TRUE(client->waitUntilReadable()) << "the service did not start to answer";
        return client;
    }

    std::unique_ptr<ServiceInProcess> m_service;
};

TEST_F(TapdeckServiceLimits, UnfinishedFrameIsDroppedInTimeAndOthersAreServedMeanwhile)
{
    start({ .frameMs = 300 });
    ServiceClient bystander(port());
    ServiceClient slow(port());
    const std::vector<uint8_t> frame = encodeFrame(kCmdAttach, std::string_view("{}"));
    const int64_t startedAt = nowMs();
    ASSERT_TRUE(slow.sendBytes(std::span<const uint8_t>(frame).first(frame.size() - 1)));
    EXPECT_EQ(bystander.request(kCmdAttach, std::string_view()), "{\"status\":\"ok\"}");
    EXPECT_TRUE(slow.waitForClose());
    EXPECT_GE(nowMs() - startedAt, 300) << "dropped before its time";
    EXPECT_EQ(bystander.request(kCmdAttach, std::string_view()), "{\"status\":\"ok\"}");
}

// A client that reads slowly keeps its connection, also when it reads so little at a time that
// its answers move only in the kernel; one that reads nothing loses it.
TEST_F(TapdeckServiceLimits, ClientThatTakesNoAnswersIsDroppedOneThatReadsSlowlyIsNot)
{
    start({ .stallMs = 300 });
    std::unique_ptr<ServiceClient> stuck = nonReader();
    std::unique_ptr<ServiceClient> slow = nonReader();
    // Far longer than the limit, a little at a time: too little for room to show in the
    // service's own queue, but the kernel's empties.
    const int64_t startedAt = nowMs();
    while (nowMs() - startedAt < 1200) {
        ASSERT_TRUE(slow->receiveSome(2048));
        poll(nullptr, 0, 100); // the pace of a slow reader
    }
    // Still served: every answer comes whole, and a new request is answered.
    for (int answer = 0; answer < 4; ++answer)
        ASSERT_TRUE(slow->receiveFrame()) << "answer " << answer << ": a client that reads was dropped";
    EXPECT_EQ(slow->request(kCmdAttach, std::string_view()), "{\"status\":\"ok\"}");
    EXPECT_TRUE(stuck->waitForClose());
    ServiceClient other(port());
    EXPECT_EQ(other.request(kCmdAttach, std::string_view()), "{\"status\":\"ok\"}");
}

// Four places: a subscriber, a client that asked once (idle since), one that never sent a byte
// and one that does not read its answers.
TEST_F(TapdeckServiceLimits, NewClientTakesThePlaceOfTheOneThatDoesLeast)
{
    start({ .maxConnections = 4 });
    ServiceClient subscriber(port());
    EXPECT_EQ(subscriber.request(kCmdSubscribe, std::string_view()), kDeviceConnectedEvent);
    ServiceClient idle(port());
    EXPECT_EQ(idle.request(kCmdAttach, std::string_view()), "{\"status\":\"ok\"}");
    ServiceClient silent(port());
    std::unique_ptr<ServiceClient> stalled = nonReader();

    // Each newcomer asks at once and is answered; the order of who leaves is fixed.
    std::vector<std::unique_ptr<ServiceClient>> newcomers;
    for (ServiceClient* leaving : { &silent, stalled.get(), &idle }) {
        newcomers.push_back(std::make_unique<ServiceClient>(port()));
        EXPECT_EQ(newcomers.back()->request(kCmdAttach, std::string_view()), "{\"status\":\"ok\"}");
        EXPECT_TRUE(leaving->waitForClose()) << "newcomer " << newcomers.size();
    }
    // Subscribers keep their places: with every place subscribed, a newcomer is turned away.
    for (const std::unique_ptr<ServiceClient>& newcomer : newcomers)
        EXPECT_EQ(newcomer->request(kCmdSubscribe, std::string_view()), kDeviceConnectedEvent);
    ServiceClient turnedAway(port());
    EXPECT_TRUE(turnedAway.waitForClose());
    EXPECT_EQ(subscriber.request(kCmdAttach, std::string_view()), "{\"status\":\"ok\"}");
}

} // namespace
} // namespace vexa::test
