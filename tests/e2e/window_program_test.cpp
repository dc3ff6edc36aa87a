// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a whole on a virtual display, driven like a user with xdotool: the statistics
// page starts and stops a measurement, the desktop's close request saves and applies what was
// changed, and the window's own close button leaves without saving. Judged by the keyboard
// service, config.ini and what the screen shows.
#include "support/picture_difference.h"
#include "support/program_session.h"

#include "core/device/frame_reassembler.h"
#include "core/device/service_frame.h"
#include "core/device/service_port.h"
#include "support/temp_dir.h"

#include <QColor>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vexa {
namespace {

using test::ProgramSession;
using test::share;

constexpr qint64 kCommitFlag = 0x1000000;
constexpr uint16_t kServiceControl = 0x7E01;

bool measuring(const ProgramSession& session, bool expected)
{
    return ProgramSession::waitFor(
        [&] { return session.serviceState().value(QStringLiteral("measuring")).toBool(!expected) == expected; },
        std::chrono::seconds(15));
}

/// Asks the keyboard service for its status over and over on one connection of its own, from a
/// thread, and keeps every effect it saw: the program stops the service right after it leaves,
/// so what the program sent while closing is seen only while it happens.
class ServiceWatcher {
public:
    explicit ServiceWatcher(const std::string& runtimeFolder)
    {
        const std::optional<int> port = parseServicePort(test::readFile(runtimeFolder + "VexaTapdeck/service-state"));
        if (!port)
            return;
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(*port));
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return;
        m_thread = std::thread([this] { watch(); });
    }

    ~ServiceWatcher()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool watching() const { return m_thread.joinable(); }

    /// The distinct effects the service held, in the order they were seen.
    std::vector<QJsonObject> effects() const
    {
        std::lock_guard lock(m_mutex);
        return m_effects;
    }

private:
    void watch()
    {
        const std::vector<uint8_t> request = encodeFrame(kServiceControl, std::string_view("{\"control\":\"status\"}"));
        FrameReassembler input(16 * 1024 * 1024);
        std::vector<uint8_t> buffer(64 * 1024);
        while (!m_stop) {
            if (::send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
                return;
            FrameReassembler::Frame answer;
            while (input.next(answer) != FrameReassembler::Status::Frame) {
                pollfd wait { m_fd, POLLIN, 0 };
                if (m_stop || ::poll(&wait, 1, 200) < 0)
                    return;
                if (!(wait.revents & (POLLIN | POLLHUP)))
                    continue;
                const ssize_t got = ::recv(m_fd, buffer.data(), buffer.size(), 0);
                if (got <= 0)
                    return; // the service has gone
                input.feed(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(got)));
            }
            const QJsonObject status
                = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(answer.data.data()),
                                              static_cast<qsizetype>(answer.data.size())))
                      .object();
            const QJsonObject effect = status.value(QStringLiteral("effect")).toObject();
            std::lock_guard lock(m_mutex);
            if (!effect.isEmpty() && (m_effects.empty() || m_effects.back() != effect))
                m_effects.push_back(effect);
        }
    }

    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    mutable std::mutex m_mutex;
    std::vector<QJsonObject> m_effects;
};

bool sawEffect(const ServiceWatcher& watcher, qint64 mode, qint64 color)
{
    for (const QJsonObject& effect : watcher.effects()) {
        if (effect.value(QStringLiteral("mode")).toInteger() == mode
            && effect.value(QStringLiteral("color")).toInteger() == color)
            return true;
    }
    return false;
}

std::string seen(const ServiceWatcher& watcher)
{
    std::string text;
    for (const QJsonObject& effect : watcher.effects())
        text += QJsonDocument(effect).toJson(QJsonDocument::Compact).toStdString() + " ";
    return text;
}

TEST(WindowProgramTest, StatisticsStartAndStopAMeasurementAndShowItsResult)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    session.seedConfigValue("Setting", "ShowStatistics", "1");
    ASSERT_TRUE(session.start()) << session.describe();
    session.click(ProgramSession::mainControl(11).center());

    const QPoint startStop = ProgramSession::advanceControl(2).center();
    session.click(startStop);
    ASSERT_TRUE(measuring(session, true)) << session.serviceStatus().toStdString();

    // Strikes on the keyboard: 300 of A, none of B; in the few seconds measured that is far
    // more than the 300 actions per minute the chart is high.
    QProcess strike;
    strike.setProcessEnvironment(session.environment());
    strike.start(QString::fromStdString(ProgramSession::programFolder() + "vexa-tapdeck-service"),
        { QStringLiteral("strike"), QStringLiteral("65"), QStringLiteral("300") });
    ASSERT_TRUE(strike.waitForFinished(30000) && strike.exitCode() == 0) << strike.readAllStandardError().toStdString();

    session.slowClick(startStop);
    ASSERT_TRUE(measuring(session, false)) << session.serviceStatus().toStdString();
    // The heat map: A, struck most, in red; B, never struck, in blue.
    const QRect keyA = ProgramSession::keyRect(59);
    const QRect keyB = ProgramSession::keyRect(79);
    EXPECT_TRUE(session.waitForScreen(keyA, [](const QImage& image) { return share(image, QColor(255, 0, 0)) > 0.3; }))
        << session.describe();
    EXPECT_GT(share(session.grab(keyB), QColor(0, 0, 255)), 0.3) << session.describe();
    // The APM graph, in red, stays inside its chart: the band between the keyboard and the
    // chart shows none of it.
    const QRect chart = ProgramSession::advanceControl(5);
    EXPECT_GT(share(session.grab(chart), QColor(255, 0, 0)), 0.0) << session.describe();
    const QRect aboveChart(
        QPoint(chart.left(), ProgramSession::colorControl(34).bottom() + 4),
        QPoint(chart.right(), chart.top() - 4));
    EXPECT_EQ(share(session.grab(aboveChart), QColor(255, 0, 0)), 0.0) << session.describe();

    // A second start measures anew.
    session.click(startStop);
    EXPECT_TRUE(measuring(session, true)) << session.serviceStatus().toStdString();
}

TEST(WindowProgramTest, TheDesktopsCloseSavesAndAppliesTheCloseButtonLeavesWithoutSaving)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    struct Row {
        const char* what;
        bool desktopClose;
    };
    for (const Row& row : { Row { "the desktop's close request", true }, Row { "the close button", false } }) {
        SCOPED_TRACE(row.what);
        ProgramSession session;
        ASSERT_TRUE(session.start()) << session.describe();
        ServiceWatcher watcher(session.runtimeFolder());
        ASSERT_TRUE(watcher.watching());

        // An unsaved change: Starlight (mode 7) chosen from the effect menu is only previewed.
        session.click(ProgramSession::mainControl(12).center());
        const QRect effectButton = ProgramSession::colorControl(1);
        session.click(effectButton.center());
        ASSERT_TRUE(ProgramSession::waitFor([&] { return session.dialogs().size() == 1; })) << session.describe();
        const QRect menu = session.dialogs().front();
        session.click(QPoint(menu.center().x(), menu.top() + 5 * menu.height() / 10 + menu.height() / 20));
        ASSERT_TRUE(ProgramSession::waitFor([&] { return sawEffect(watcher, 7, 255); })) << seen(watcher);
        EXPECT_EQ(session.configFile().readInt("GROUP0", "LedStyle", -1), 0);

        if (row.desktopClose)
            ASSERT_TRUE(session.requestClose());
        else
            session.click(ProgramSession::mainControl(19).center());
        ASSERT_TRUE(ProgramSession::waitFor([&] { return !session.running(); })) << session.describe();

        const int savedStyle = session.configFile().readInt("GROUP0", "LedStyle", -1);
        if (row.desktopClose) {
            EXPECT_EQ(savedStyle, 5);
            EXPECT_TRUE(sawEffect(watcher, 7, 255 + kCommitFlag))
                << "the keyboard never got it applied: " << seen(watcher);
        } else {
            EXPECT_EQ(savedStyle, 0);
            EXPECT_FALSE(sawEffect(watcher, 7, 255 + kCommitFlag)) << seen(watcher);
        }
    }
}

} // namespace
} // namespace vexa
