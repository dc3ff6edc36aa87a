#include "linux_input_device.h"

#include "device_access_help.h"
#include "evdev_keyboards.h"
#include "service_log.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <libudev.h>
#include <sys/epoll.h>
#include <unistd.h>

namespace vexa {

namespace {

// How often the keyboards are looked for while none is there, for systems where udev does not
// announce new devices (containers, a stopped udevd).
constexpr int64_t RESCAN_MS = 2000;

std::string resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

std::string permissionHelp()
{
    return std::string(", which the service reads to play macros on macro keys; ") + DEVICE_ACCESS_HELP;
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
    m_router.onKeyStruck = [this](uint32_t virtualKey) {
        if (onKeyStruck)
            onKeyStruck(virtualKey);
    };
}

std::unique_ptr<LinuxInputDevice> LinuxInputDevice::create(std::unique_ptr<InputSink> sink,
    const std::string& wantedDevice, const LinuxInputPaths& paths, int64_t nowMs, std::string& error)
{
    return create(std::move(sink), std::make_unique<EvdevKeyboards>(paths.inputFolder), wantedDevice, nowMs, error);
}

std::unique_ptr<LinuxInputDevice> LinuxInputDevice::create(std::unique_ptr<InputSink> sink,
    std::unique_ptr<KeyboardSource> keyboards, const std::string& wantedDevice, int64_t nowMs, std::string& error)
{
    std::unique_ptr<LinuxInputDevice> device(new LinuxInputDevice(std::move(sink), std::move(keyboards), wantedDevice));
    device->m_epollFd = epoll_create1(EPOLL_CLOEXEC);
    if (device->m_epollFd < 0) {
        error = std::string("cannot create an epoll descriptor: ") + std::strerror(errno);
        return nullptr;
    }
    if (!device->scan(nowMs, &error))
        return nullptr;
    // Hot-plug: without udev the periodic rescan still finds new keyboards.
    device->m_udev = udev_new();
    if (device->m_udev)
        device->m_monitor = udev_monitor_new_from_netlink(device->m_udev, "udev");
    if (device->m_monitor && udev_monitor_filter_add_match_subsystem_devtype(device->m_monitor, "input", nullptr) == 0
        && udev_monitor_enable_receiving(device->m_monitor) == 0) {
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.fd = udev_monitor_get_fd(device->m_monitor);
        epoll_ctl(device->m_epollFd, EPOLL_CTL_ADD, event.data.fd, &event);
    }
    return device;
}

LinuxInputDevice::~LinuxInputDevice()
{
    closeKeyboard();
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
    if (m_epollFd >= 0)
        close(m_epollFd);
}

bool LinuxInputDevice::scan(int64_t nowMs, std::string* error)
{
    m_rescan = false;
    m_nextScanMs = nowMs + RESCAN_MS;
    if (m_keyboard)
        return true;
    const std::vector<InputDeviceInfo> devices = m_keyboards->list();
    // A link such as /dev/input/by-id/... may name another event node after a replug.
    const std::string wanted = m_wanted.empty() ? "" : resolved(m_wanted);
    const std::optional<size_t> chosen = ChooseKeyboard(devices, wanted);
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
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = m_keyboard->fd();
    epoll_ctl(m_epollFd, EPOLL_CTL_ADD, event.data.fd, &event);
    ServiceLog::info("using the keyboard " + path + " (" + m_keyboard->name() + ")");
    updateGrab();
    if (onConnectionChanged)
        onConnectionChanged(true);
}

void LinuxInputDevice::closeKeyboard()
{
    if (!m_keyboard)
        return;
    if (m_router.isHolding()) {
        m_router.setHolding(false);
        m_keyboard->setGrabbed(false);
    }
    epoll_ctl(m_epollFd, EPOLL_CTL_DEL, m_keyboard->fd(), nullptr);
    m_keyboard.reset();
    m_keyboardPath.clear();
}

void LinuxInputDevice::applyMacroKeys(std::span<const uint8_t> payload, const std::vector<MacroKeyRecord>& /*keys*/)
{
    // The service keeps the keys without their steps; the player needs them.
    std::vector<MacroKeyRecord> keys;
    if (!decodeKeyFilterPayload(payload, keys, nullptr))
        keys.clear();
    m_player.setMacroKeys(keys);
    updateGrab();
}

void LinuxInputDevice::updateGrab()
{
    const bool wanted = m_keyboard && m_player.hasMacroKeys();
    if (wanted == m_router.isHolding())
        return;
    if (!wanted) {
        m_router.setHolding(false);
        m_keyboard->setGrabbed(false);
        return;
    }
    const int result = m_keyboard->setGrabbed(true);
    if (result != 0) {
        ServiceLog::warning("cannot take the keyboard for its macro keys: " + std::string(std::strerror(-result)));
        return;
    }
    m_router.setHolding(true);
}

std::optional<int64_t> LinuxInputDevice::nextDeadline() const
{
    std::optional<int64_t> deadline = m_player.nextDeadline();
    if (!m_keyboard && (!deadline || m_nextScanMs < *deadline))
        deadline = m_nextScanMs;
    return deadline;
}

void LinuxInputDevice::process(int64_t nowMs)
{
    std::array<epoll_event, 4> events;
    const int count = epoll_wait(m_epollFd, events.data(), static_cast<int>(events.size()), 0);
    for (int i = 0; i < count; ++i) {
        if (m_keyboard && events[i].data.fd == m_keyboard->fd())
            readKeyboard(nowMs);
        else if (m_monitor && events[i].data.fd == udev_monitor_get_fd(m_monitor))
            readMonitor();
    }
    m_player.process(nowMs);
    if (!m_keyboard && (m_rescan || nowMs >= m_nextScanMs))
        scan(nowMs, nullptr);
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

void LinuxInputDevice::readKeyboard(int64_t nowMs)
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
            if (onConnectionChanged)
                onConnectionChanged(false);
            return;
        case InputKeyboard::Read::Event:
            m_router.route(event.type, event.code, event.value, nowMs);
            break;
        }
    }
}

} // namespace vexa
