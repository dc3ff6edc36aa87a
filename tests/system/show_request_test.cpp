// A later start of the program asks the running copy to show its window through a socket beside
// the single-instance lock: the request and its desktop tokens arrive, a copy still starting is
// waited for, and nothing of another user or of another kind counts.
#include "system/show_request.h"
#include "support/temp_dir.h"
#include "support/unprivileged_child.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vexa {
namespace {

using namespace std::chrono_literals;

std::string socketIn(const test::TempDir& temp)
{
    return temp.folder() + kShowRequestSocket;
}

/// Sends `bytes` as one datagram to the socket at `path`, as any local program may.
bool sendRaw(const std::string& path, const std::string& bytes)
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const bool sent = ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address)
        == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return sent;
}

TEST(ShowRequestTest, ARequestArrivesWithTheDesktopTokensAndMalformedTokensAreDropped)
{
    test::TempDir temp;
    ShowRequestListener listener;
    ASSERT_TRUE(listener.listen(temp.folder())) << listener.failure();
    QSignalSpy spy(&listener, &ShowRequestListener::showRequested);

    struct Case {
        ShowRequest sent;
        QString token;
        QString startupId;
    };
    const Case cases[] = {
        { { QStringLiteral("abc-123_token"), QStringLiteral("openbox/vexa-config/1-2_TIME5") },
            QStringLiteral("abc-123_token"), QStringLiteral("openbox/vexa-config/1-2_TIME5") },
        { {}, {}, {} },
        // A space or a line end could smuggle another field in: such a token is not passed on.
        { { QStringLiteral("two words"), QStringLiteral("a\nXDG_ACTIVATION_TOKEN=forged") }, {}, {} },
    };
    for (const Case& c : cases) {
        spy.clear();
        ASSERT_TRUE(requestShow(temp.folder(), c.sent, 1s));
        ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 5000));
        const auto request = spy.at(0).at(0).value<ShowRequest>();
        EXPECT_EQ(request.activationToken, c.token);
        EXPECT_EQ(request.startupId, c.startupId);
    }
}

TEST(ShowRequestTest, ALaterStartWaitsForACopyThatIsStillStartingAndGivesUpWithoutOne)
{
    test::TempDir temp;
    // Nobody listens: the request fails once its deadline has passed.
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(requestShow(temp.folder(), {}, 300ms));
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 300ms);

    // The running copy begins to listen while the later start is already asking.
    auto asked = std::async(std::launch::async, [&] { return requestShow(temp.folder(), {}, 20s); });
    ASSERT_EQ(asked.wait_for(200ms), std::future_status::timeout) << "a request went nowhere and succeeded";
    ShowRequestListener listener;
    QSignalSpy spy(&listener, &ShowRequestListener::showRequested);
    ASSERT_TRUE(listener.listen(temp.folder())) << listener.failure();
    EXPECT_TRUE(asked.get());
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 5000));
}

TEST(ShowRequestTest, OnlyShowRequestsOfThisUserCount)
{
    test::TempDir temp;
    ShowRequestListener listener;
    ASSERT_TRUE(listener.listen(temp.folder())) << listener.failure();
    QSignalSpy spy(&listener, &ShowRequestListener::showRequested);

    ASSERT_TRUE(sendRaw(socketIn(temp), "open the door\n"));
    // A forged second token in a datagram of its own: neither of the two is taken.
    ASSERT_TRUE(sendRaw(socketIn(temp), "show\nXDG_ACTIVATION_TOKEN=a\nXDG_ACTIVATION_TOKEN=b\n"));
    ASSERT_TRUE(sendRaw(socketIn(temp), std::string(5000, 'x')));
    if (::geteuid() == 0) {
        // Opened up, so that another user reaches the socket at all: the sender is checked too.
        std::filesystem::permissions(temp.folder(), std::filesystem::perms::all);
        std::filesystem::permissions(socketIn(temp), std::filesystem::perms::all);
        test::runUnprivileged({}, [&] { EXPECT_TRUE(requestShow(temp.folder(), {}, 1s)); });
    }
    // Last, a real request: once it is there, everything sent before has been read.
    ASSERT_TRUE(requestShow(temp.folder(), { QStringLiteral("mine"), {} }, 1s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 2; }, 5000));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).value<ShowRequest>().activationToken.isEmpty());
    EXPECT_EQ(spy.at(1).at(0).value<ShowRequest>().activationToken, QStringLiteral("mine"));
}

TEST(ShowRequestTest, ASocketLeftByACopyThatDiedIsReplacedAndAnythingElseUnderItsNameIsKept)
{
    test::TempDir temp;
    {
        // What a copy killed at once leaves behind: its socket, with nobody listening on it.
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketIn(temp).data(), socketIn(temp).size());
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        EXPECT_FALSE(requestShow(temp.folder(), {}, 100ms));
    }
    {
        ShowRequestListener next;
        EXPECT_TRUE(next.listen(temp.folder())) << next.failure();
        EXPECT_TRUE(requestShow(temp.folder(), {}, 1s));
    }
    EXPECT_FALSE(std::filesystem::exists(socketIn(temp))) << "the socket stays after the copy ended";

    test::writeFile(socketIn(temp), "someone's file");
    ShowRequestListener refused;
    EXPECT_FALSE(refused.listen(temp.folder()));
    EXPECT_NE(refused.failure().find(socketIn(temp)), std::string::npos) << refused.failure();
    EXPECT_EQ(test::readFile(socketIn(temp)), "someone's file");
}

} // namespace
} // namespace vexa
