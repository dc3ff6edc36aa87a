#include "linux_input_device.h"

#include "device_access_help.h"
#include "evdev_keyboards.h"
#include "service_log.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <libudev.h>
#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace vexa {

namespace {

// How often the keyboards are looked for while none is there, for systems where udev does not
// announce new devices (containers, a stopped udevd).
constexpr std::chrono::milliseconds kRescanPeriod { 2000 };
// Strikes the loop has not taken yet beyond this many are not counted (a loop that stalled
// that long has worse troubles; the keyboard itself never waits for it).
constexpr size_t kMaxNews = 65536;
// Low among real-time priorities: above every ordinary program, below the system's own.
constexpr int kKeyboardPriority = 10;

MacroPlayer::Time steadyNow()
{
    return std::chrono::steady_clock::now().time_since_epoch();
}

std::string resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

std::string permissionHelp()
{
    return std::string(", which the service reads to play macros on macro keys; ") + DEVICE_ACCESS_HELP;
}

void wake(int eventFd)
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(eventFd, &one, sizeof one);
}

void drain(int fd)
{
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(fd, &count, sizeof count);
}

void watchReadable(int epollFd, int fd)
{
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = fd;
    epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event);
}

} // namespace

LinuxInputDevice::LinuxInputDevice(
    std::unique_ptr<InputSink> sink, std::unique_ptr<KeyboardSource> keyboards, std::string wantedDevice)
    : m_sink(std::move(sink))
    , m_player(*m_sink)
    , m_router(*m_sink, m_player)
    , m_keyboards(std::move(keyboards))
    , m_wanted(std::move(wantedDevice))
{
    m_router.onKeyStruck = [this](uint32_t virtualKey) { tell({ News::Strike, virtualKey }); };
}

std::unique_ptr<LinuxInputDevice> LinuxInputDevice::create(
    std::unique_ptr<InputSink> sink, const std::string& wantedDevice, const LinuxInputPaths& paths, std::string& error)
{
    return create(std::move(sink), std::make_unique<EvdevKeyboards>(paths.inputFolder), wantedDevice, error);
}

std::unique_ptr<LinuxInputDevice> LinuxInputDevice::create(std::unique_ptr<InputSink> sink,
    std::unique_ptr<KeyboardSource> keyboards, const std::string& wantedDevice, std::string& error)
{
    std::unique_ptr<LinuxInputDevice> device(new LinuxInputDevice(std::move(sink), std::move(keyboards), wantedDevice));
    if (!device->start(error))
        return nullptr;
    return device;
}

bool LinuxInputDevice::start(std::string& error)
{
    m_epoll.reset(epoll_create1(EPOLL_CLOEXEC));
    m_timer.reset(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
    m_wake.reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    m_newsReady.reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!m_epoll.isValid() || !m_timer.isValid() || !m_wake.isValid() || !m_newsReady.isValid()) {
        error = std::string("cannot create the keyboard's descriptors: ") + std::strerror(errno);
        return false;
    }
    watchReadable(m_epoll.get(), m_timer.get());
    watchReadable(m_epoll.get(), m_wake.get());
    if (!scan(steadyNow(), &error))
        return false;
    // The keyboard found now is there from the start: no change to report.
    m_connected = m_keyboard != nullptr;
    m_news.clear();
    // Hot-plug: without udev the periodic rescan still finds new keyboards.
    m_udev = udev_new();
    if (m_udev)
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (m_monitor && udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "input", nullptr) == 0
        && udev_monitor_enable_receiving(m_monitor) == 0)
        watchReadable(m_epoll.get(), udev_monitor_get_fd(m_monitor));
    m_thread = std::thread([this] { runKeyboard(); });
    pthread_setname_np(m_thread.native_handle(), "tapdeck-keys");
    return true;
}

LinuxInputDevice::~LinuxInputDevice()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        wake(m_wake.get());
        m_thread.join();
    }
    closeKeyboard();
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

void LinuxInputDevice::applyMacroKeys(std::span<const uint8_t> payload, const std::vector<MacroKeyRecord>& /*keys*/)
{
    // The service keeps the keys without their steps; the player needs them.
    std::vector<MacroKeyRecord> keys;
    if (!decodeKeyFilterPayload(payload, keys, nullptr))
        keys.clear();
    std::unique_lock lock(m_mutex);
    m_newKeys = std::move(keys);
    const uint64_t handed = ++m_keysHanded;
    lock.unlock();
    wake(m_wake.get());
    // The keyboard's thread takes them between two events: a short wait, and the answer to the
    // request then tells the truth.
    lock.lock();
    m_keysTaken.wait(lock, [this, handed] { return m_keysApplied >= handed; });
}

void LinuxInputDevice::process(int64_t /*nowMs*/)
{
    drain(m_newsReady.get());
    std::vector<News> news;
    {
        std::lock_guard lock(m_mutex);
        news.swap(m_news);
    }
    for (const News& item : news) {
        if (item.kind == News::Presence) {
            m_connected = item.value != 0;
            if (onConnectionChanged)
                onConnectionChanged(m_connected);
        } else if (onKeyStruck) {
            onKeyStruck(item.value);
        }
    }
}

void LinuxInputDevice::tell(News news)
{
    {
        std::lock_guard lock(m_mutex);
        if (news.kind == News::Strike && m_news.size() >= kMaxNews)
            return;
        m_news.push_back(news);
    }
    wake(m_newsReady.get());
}

// The keyboard's thread -------------------------------------------------------------------

void LinuxInputDevice::runKeyboard()
{
    // Where the system allows it (RLIMIT_RTPRIO, as LimitRTPRIO= or limits.conf give it, or
    // CAP_SYS_NICE), keys and macro steps take the processor before ordinary programs, so that a
    // machine busy with other work does not make them late; elsewhere the thread runs as any.
    sched_param realTime {};
    realTime.sched_priority = kKeyboardPriority;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &realTime) == 0)
        ServiceLog::info("the keyboard's thread runs at real-time priority");
    std::array<epoll_event, 8> events;
    for (;;) {
        int timeout = -1;
        if (!m_keyboard) {
            const auto untilScan = std::chrono::ceil<std::chrono::milliseconds>(m_nextScan - steadyNow());
            timeout = static_cast<int>(std::clamp<int64_t>(untilScan.count(), 0, kRescanPeriod.count()));
        }
        const int count = epoll_wait(m_epoll.get(), events.data(), static_cast<int>(events.size()), timeout);
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            if (fd == m_wake.get()) {
                drain(m_wake.get());
                if (!takeRequests())
                    return;
            } else if (fd == m_timer.get()) {
                drain(m_timer.get());
                m_armedFor.reset(); // it has fired: set it anew whatever comes next
            } else if (m_keyboard && fd == m_keyboard->fd()) {
                readKeyboard();
            } else if (m_monitor && fd == udev_monitor_get_fd(m_monitor)) {
                readMonitor();
            }
        }
        m_player.process(steadyNow());
        if (!m_keyboard && (m_rescan || steadyNow() >= m_nextScan))
            scan(steadyNow(), nullptr);
        armTimer();
    }
}

bool LinuxInputDevice::takeRequests()
{
    std::optional<std::vector<MacroKeyRecord>> keys;
    uint64_t handed = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return false;
        keys.swap(m_newKeys);
        handed = m_keysHanded;
    }
    if (keys) {
        m_player.setMacroKeys(*keys);
        updateGrab();
    }
    {
        std::lock_guard lock(m_mutex);
        m_keysApplied = handed;
    }
    m_keysTaken.notify_all();
    return true;
}

void LinuxInputDevice::armTimer()
{
    const std::optional<Time> due = m_player.nextDeadline();
    if (due == m_armedFor)
        return;
    m_armedFor = due;
    itimerspec when {};
    if (due) {
        // Absolute, so that the wake-up is at the step's moment however long this turn took;
        // a moment already past (never 0: the clock started long ago) fires at once.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*due);
        when.it_value.tv_sec = static_cast<time_t>(seconds.count());
        when.it_value.tv_nsec = static_cast<long>((*due - seconds).count());
    }
    timerfd_settime(m_timer.get(), due ? TFD_TIMER_ABSTIME : 0, &when, nullptr);
}

bool LinuxInputDevice::scan(Time now, std::string* error)
{
    m_rescan = false;
    m_nextScan = now + kRescanPeriod;
    if (m_keyboard)
        return true;
    const std::vector<InputDeviceInfo> devices = m_keyboards->list();
    // A link such as /dev/input/by-id/... may name another event node after a replug.
    const std::string wanted = m_wanted.empty() ? "" : resolved(m_wanted);
    const std::optional<size_t> chosen = chooseKeyboard(devices, wanted);
    if (chosen) {
        openKeyboard(devices[*chosen].devnode);
        return true;
    }
    if (!error)
        return true;
    // Only a refusal is an error: a keyboard that is not there yet may be plugged in later.
    for (const InputDeviceInfo& device : devices) {
        const bool concerned = wanted.empty() || device.devnode == wanted;
        if (!device.readable && concerned) {
            *error = "no permission to read " + (wanted.empty() ? m_keyboards->location() : wanted) + permissionHelp();
            return false;
        }
    }
    return true;
}

void LinuxInputDevice::openKeyboard(const std::string& path)
{
    m_keyboard = m_keyboards->open(path);
    if (!m_keyboard)
        return;
    m_keyboardPath = path;
    watchReadable(m_epoll.get(), m_keyboard->fd());
    ServiceLog::info("using the keyboard " + path + " (" + m_keyboard->name() + ")");
    updateGrab();
    tell({ News::Presence, 1 });
}

void LinuxInputDevice::closeKeyboard()
{
    if (!m_keyboard)
        return;
    if (m_router.isHolding()) {
        m_router.setHolding(false);
        m_keyboard->setGrabbed(false);
        m_grabbed = false;
    }
    epoll_ctl(m_epoll.get(), EPOLL_CTL_DEL, m_keyboard->fd(), nullptr);
    m_keyboard.reset();
    m_keyboardPath.clear();
}

void LinuxInputDevice::updateGrab()
{
    const bool wanted = m_keyboard && m_player.hasMacroKeys();
    if (wanted == m_router.isHolding())
        return;
    if (!wanted) {
        m_router.setHolding(false);
        m_keyboard->setGrabbed(false);
        m_grabbed = false;
        return;
    }
    const int result = m_keyboard->setGrabbed(true);
    if (result != 0) {
        ServiceLog::warning("cannot take the keyboard for its macro keys: " + std::string(std::strerror(-result)));
        return;
    }
    m_router.setHolding(true);
    m_grabbed = true;
}

void LinuxInputDevice::readMonitor()
{
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        const char* action = udev_device_get_action(device);
        const char* node = udev_device_get_devnode(device);
        if (action && node && std::strcmp(action, "add") == 0)
            m_rescan = true;
        udev_device_unref(device);
    }
}

void LinuxInputDevice::readKeyboard()
{
    for (;;) {
        input_event event {};
        switch (m_keyboard->next(event)) {
        case InputKeyboard::Read::Empty:
            return;
        case InputKeyboard::Read::Gone:
            ServiceLog::info("the keyboard " + m_keyboardPath + " went away");
            closeKeyboard();
            m_rescan = true;
            tell({ News::Presence, 0 });
            return;
        case InputKeyboard::Read::Event:
            // Each event at the moment it is taken: a macro's steps count from the key's press.
            m_router.route(event.type, event.code, event.value, steadyNow());
            m_macroPlays.store(m_router.macroPlays(), std::memory_order_relaxed);
            break;
        }
    }
}

} // namespace vexa
