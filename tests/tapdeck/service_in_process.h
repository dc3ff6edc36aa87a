#pragma once

// The service put together from its own parts in the test's (or benchmark's) process: a backend,
// the request handler and the server, its loop on a thread of its own. With the linux backend on
// pipe keyboards and a watched sink, what the keyboard writes can be timed to the nanosecond.

#include "linux_input_device.h"
#include "request_handler.h"
#include "tapdeck/fake_keyboards.h"
#include "tapdeck/recording_sink.h"
#include "tapdeck_server.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vexa::test {

/// A sink written by the keyboard's thread: each event is stamped with the steady clock as it
/// comes, and the caller waits for the events it expects.
class WatchedSink : public InputSink {
public:
    WatchedSink() { m_events.reserve(4096); } // a whole macro's events without moving them under the lock

    struct Stamped {
        WrittenEvent event;
        std::chrono::nanoseconds at; // steady clock
    };

    void writeKey(uint16_t code, int value) override { add(WrittenEvent::Keyboard, EV_KEY, code, value); }
    void writeButton(uint16_t code, int value) override { add(WrittenEvent::Pointer, EV_KEY, code, value); }
    void writeOther(uint16_t type, uint16_t code, int value) override
    {
        add(WrittenEvent::PassedOn, type, code, value);
    }

    /// The events written so far, once `count` of them went to `device` or `waitMs` has passed.
    /// The writer wakes the caller only then, so that a long run of events is stamped as it
    /// comes, without a reader in its way.
    std::vector<Stamped> waitForCount(WrittenEvent::Device device, size_t count, int64_t waitMs = 20000)
    {
        std::unique_lock lock(m_mutex);
        m_awaited = { device, count };
        m_written.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return m_counts[device] >= count; });
        m_awaited = { device, 0 };
        return m_events;
    }

    /// The events written so far, once `matches` holds for them or `waitMs` has passed.
    std::vector<Stamped> waitFor(
        const std::function<bool(const std::vector<Stamped>&)>& matches, int64_t waitMs = 20000)
    {
        std::unique_lock lock(m_mutex);
        m_written.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return matches(m_events); });
        return m_events;
    }

    /// The key events of `code` written so far, once there are `count` of them (or at the deadline).
    std::vector<WrittenEvent> keyEvents(uint16_t code, size_t count, int64_t waitMs = 20000)
    {
        const auto ofCode = [code](const std::vector<Stamped>& events) {
            std::vector<WrittenEvent> found;
            for (const Stamped& stamped : events) {
                if (stamped.event.type == EV_KEY && stamped.event.code == code)
                    found.push_back(stamped.event);
            }
            return found;
        };
        return ofCode(
            waitFor([&](const std::vector<Stamped>& events) { return ofCode(events).size() >= count; }, waitMs));
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_events.clear();
        m_counts = {};
    }

private:
    void add(WrittenEvent::Device device, uint16_t type, uint16_t code, int value)
    {
        const auto at = std::chrono::steady_clock::now().time_since_epoch();
        bool awaited = true;
        {
            std::lock_guard lock(m_mutex);
            const int64_t atMs = std::chrono::duration_cast<std::chrono::milliseconds>(at).count();
            m_events.push_back({ { device, type, code, value, atMs }, at });
            ++m_counts[device];
            if (m_awaited.count > 0)
                awaited = m_awaited.device == device && m_counts[device] >= m_awaited.count;
        }
        if (awaited)
            m_written.notify_all();
    }

    struct Awaited {
        WrittenEvent::Device device;
        size_t count; // 0: any event wakes the reader
    };

    std::mutex m_mutex;
    std::condition_variable m_written;
    std::vector<Stamped> m_events;
    std::array<size_t, 3> m_counts {}; // by device
    Awaited m_awaited { WrittenEvent::Keyboard, 0 };
};

/// The service's parts around `device`, listening on a free loopback port, the loop running on
/// its own thread until the object goes.
class ServiceInProcess {
public:
    /// `prepare` may set the handler's callbacks before the loop starts.
    explicit ServiceInProcess(std::unique_ptr<DeviceBackend> device, TapdeckServer::Limits limits = {},
        const std::function<void(RequestHandler&)>& prepare = {})
        : m_device(std::move(device))
    {
        m_handler = std::make_unique<RequestHandler>(*m_device, &TapdeckServer::nowMs);
        if (prepare)
            prepare(*m_handler);
        m_server = std::make_unique<TapdeckServer>(*m_device, *m_handler, limits);
        if (!m_server->listen(0, m_error) || pipe2(m_stop, O_CLOEXEC) != 0)
            return;
        // Any input on the stop pipe ends the loop as a stop signal would.
        m_loop = std::thread([this] { m_server->run(m_stop[0]); });
    }
    ~ServiceInProcess()
    {
        if (m_loop.joinable()) {
            [[maybe_unused]] const ssize_t written = write(m_stop[1], "x", 1);
            m_loop.join();
        }
        for (const int fd : m_stop) {
            if (fd >= 0)
                close(fd);
        }
    }
    ServiceInProcess(const ServiceInProcess&) = delete;
    ServiceInProcess& operator=(const ServiceInProcess&) = delete;

    /// Empty when the service runs; else why it does not.
    const std::string& error() const { return m_error; }
    int port() const { return m_server->port(); }

private:
    std::unique_ptr<DeviceBackend> m_device;
    std::unique_ptr<RequestHandler> m_handler;
    std::unique_ptr<TapdeckServer> m_server;
    std::string m_error;
    int m_stop[2] = { -1, -1 };
    std::thread m_loop;
};

/// The linux backend on `keyboard` writing to a watched sink (kept in `sink`); nothing, with
/// `error`, when it cannot start.
inline std::unique_ptr<LinuxInputDevice> linuxBackendOnFake(
    FakeKeyboard& keyboard, WatchedSink*& sink, std::string& error)
{
    auto watched = std::make_unique<WatchedSink>();
    sink = watched.get();
    return LinuxInputDevice::create(
        std::move(watched), std::make_unique<FakeKeyboardSource>(std::vector<FakeKeyboard*> { &keyboard }), "", error);
}

} // namespace vexa::test
