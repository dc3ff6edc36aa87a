#include "hook_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace vexa::kbhook {

namespace {

constexpr const char* NOTHING_TO_RECORD_FROM
    = "KBHook: the macro recorder hears nothing: no X11 display to listen to and no keyboard or mouse under "
      "/dev/input that this user may read. Reading them is opt-in, as every program of the user could then read "
      "every keystroke: enable the udev rule /usr/share/vexa-config/udev/70-vexa-tapdeck-input.rules "
      "(see vexa-config(1)).\n";

size_t slot(HookKind kind)
{
    return static_cast<size_t>(kind);
}

// X11 raw events on an X session; evdev devices on Wayland, where X only sees its own clients.
// VEXA_HOOK_SOURCE=x11 or evdev chooses one.
std::unique_ptr<CaptureSource> openSource()
{
    const char* chosen = std::getenv("VEXA_HOOK_SOURCE");
    const std::string_view choice = chosen ? chosen : "";
    if (choice == "x11")
        return openX11Source();
    if (choice == "evdev")
        return openEvdevSource();
    const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (wayland) {
        if (auto source = openEvdevSource())
            return source;
        return openX11Source();
    }
    if (auto source = openX11Source())
        return source;
    return openEvdevSource();
}

} // namespace

HookSession& HookSession::instance()
{
    static HookSession session;
    return session;
}

HookSession::~HookSession()
{
    {
        std::lock_guard lock(m_mutex);
        m_receivers = {};
        m_enabled = {};
    }
    stopThread();
}

void HookSession::install(HookKind kind, EventSink receiver)
{
    std::lock_guard lock(m_mutex);
    m_receivers[slot(kind)] = std::move(receiver);
    if (m_receivers[slot(kind)] && !m_thread.joinable())
        startThreadLocked();
}

void HookSession::enable(HookKind kind, bool on)
{
    std::lock_guard lock(m_mutex);
    m_enabled[slot(kind)] = on;
}

void HookSession::remove(HookKind kind)
{
    bool idle = false;
    {
        std::lock_guard lock(m_mutex);
        m_receivers[slot(kind)] = nullptr;
        m_enabled[slot(kind)] = false;
        idle = !m_receivers[0] && !m_receivers[1];
    }
    if (idle)
        stopThread();
}

void HookSession::startThreadLocked()
{
    m_stop = Pipe::open(O_CLOEXEC | O_NONBLOCK);
    if (!m_stop)
        return;
    const int stopRead = m_stop->readEnd.get();
    // Input typed right after the install is reported: the install returns once the source
    // listens (or has failed), within a bound that a hung display server cannot stretch.
    std::promise<void> listening;
    std::future<void> listens = listening.get_future();
    m_thread = std::thread([this, stopRead, listening = std::move(listening)]() mutable {
        run(stopRead, listening);
    });
    listens.wait_for(std::chrono::seconds(2));
}

void HookSession::stopThread()
{
    std::thread thread;
    std::optional<Pipe> stop;
    {
        std::lock_guard lock(m_mutex);
        // A hook installed again meanwhile keeps the thread.
        if (m_receivers[0] || m_receivers[1] || !m_thread.joinable())
            return;
        thread = std::move(m_thread);
        stop = std::exchange(m_stop, std::nullopt);
    }
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(stop->writeEnd.get(), &wake, 1);
    thread.join();
}

void HookSession::run(int stopFd, std::promise<void>& listening)
{
    const std::unique_ptr<CaptureSource> source = openSource();
    // Said before the install returns, so that it stands beside what the program says next.
    if (!source)
        std::fputs(NOTHING_TO_RECORD_FROM, stderr);
    listening.set_value();
    if (!source)
        return;
    const EventSink sink = [this](const HookEvent& event) { deliver(event); };
    std::vector<int> fds;
    source->appendDescriptors(fds);
    std::vector<pollfd> polled;
    polled.push_back({ stopFd, POLLIN, 0 });
    for (int fd : fds)
        polled.push_back({ fd, POLLIN, 0 });

    for (;;) {
        // X may already hold events in its queue: drain before waiting.
        source->handleInput(sink);
        if (::poll(polled.data(), polled.size(), -1) < 0)
            continue;
        if (polled[0].revents != 0)
            return;
    }
}

void HookSession::deliver(const HookEvent& event)
{
    const HookKind kind = std::holds_alternative<HookKeyEvent>(event) ? HookKind::Keyboard : HookKind::Mouse;
    std::lock_guard lock(m_mutex);
    const EventSink& receiver = m_receivers[slot(kind)];
    if (receiver && m_enabled[slot(kind)])
        receiver(event);
}

} // namespace vexa::kbhook
