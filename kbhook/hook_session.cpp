#include "hook_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <string_view>
#include <unistd.h>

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
        m_targets = {};
        m_enabled = {};
    }
    stopThread();
}

void HookSession::install(HookKind kind, const KBHookTarget* target)
{
    std::lock_guard lock(m_mutex);
    m_targets[slot(kind)] = target;
    if (target && !m_thread.joinable())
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
        m_targets[slot(kind)] = nullptr;
        m_enabled[slot(kind)] = false;
        idle = !m_targets[0] && !m_targets[1];
    }
    if (idle)
        stopThread();
}

void HookSession::startThreadLocked()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_stopWrite = fds[1];
    m_stopRead = fds[0];
    const int stopRead = fds[0];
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
    int stopWrite = -1;
    int stopRead = -1;
    {
        std::lock_guard lock(m_mutex);
        // A hook installed again meanwhile keeps the thread.
        if (m_targets[0] || m_targets[1] || !m_thread.joinable())
            return;
        thread = std::move(m_thread);
        stopWrite = m_stopWrite;
        stopRead = m_stopRead;
        m_stopWrite = -1;
        m_stopRead = -1;
    }
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopWrite, &wake, 1);
    thread.join();
    ::close(stopWrite);
    ::close(stopRead);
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
    const HookKind kind = event.message == KBHOOK_WM_HOOK_KEY ? HookKind::Keyboard : HookKind::Mouse;
    std::lock_guard lock(m_mutex);
    const KBHookTarget* target = m_targets[slot(kind)];
    if (target && target->post && m_enabled[slot(kind)])
        target->post(target->context, event.message, event.wParam, event.lParam);
}

} // namespace vexa::kbhook
