#include "linux_input_device.h"

#include "service_log.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <libevdev/libevdev.h>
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

/// The event devices of `folder`, each opened once to read its name and keys.
std::vector<InputDeviceInfo> listInputDevices(const std::string& folder, std::vector<int>* refusals)
{
    std::vector<InputDeviceInfo> devices;
    DIR* directory = opendir(folder.c_str());
    if (!directory)
        return devices;
    while (const dirent* entry = readdir(directory)) {
        if (std::strncmp(entry->d_name, "event", 5) != 0)
            continue;
        InputDeviceInfo info;
        info.devnode = folder + "/" + entry->d_name;
        const int fd = open(info.devnode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            info.readable = false;
            if (refusals)
                refusals->push_back(errno);
            devices.push_back(info);
            continue;
        }
        libevdev* dev = nullptr;
        if (libevdev_new_from_fd(fd, &dev) == 0) {
            info.name = libevdev_get_name(dev) ? libevdev_get_name(dev) : "";
            info.fullKeyboard
                = IsFullKeyboard([dev](uint32_t code) { return libevdev_has_event_code(dev, EV_KEY, code) != 0; });
            libevdev_free(dev);
        }
        close(fd);
        devices.push_back(info);
    }
    closedir(directory);
    return devices;
}

std::string permissionHelp()
{
    return ", which the service reads to play macros on macro keys; reading keyboards is opt-in, as every program "
           "of the user could then read every keystroke: enable the udev rule "
           "/usr/share/vexa-config/udev/70-vexa-tapdeck-input.rules (see vexa-tapdeck-service(1)) or add the user to "
           "the group that owns the keyboards, and restart the service";
}

} // namespace

LinuxInputDevice::LinuxInputDevice(std::unique_ptr<InputSink> sink, std::string wantedDevice, LinuxInputPaths paths)
    : m_sink(std::move(sink))
    , m_player(*m_sink)
    , m_router(*m_sink, m_player)
    , m_wanted(std::move(wantedDevice))
    , m_paths(std::move(paths))
{
    m_router.onKeyStruck = [this](uint32_t virtualKey) {
        if (onKeyStruck)
            onKeyStruck(virtualKey);
    };
}

std::unique_ptr<LinuxInputDevice> LinuxInputDevice::create(std::unique_ptr<InputSink> sink,
    const std::string& wantedDevice, const LinuxInputPaths& paths, int64_t nowMs, std::string& error)
{
    std::unique_ptr<LinuxInputDevice> device(new LinuxInputDevice(std::move(sink), wantedDevice, paths));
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
    std::vector<int> refusals;
    const std::vector<InputDeviceInfo> devices = listInputDevices(m_paths.inputFolder, &refusals);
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
            *error = "no permission to read " + (wanted.empty() ? m_paths.inputFolder + "/event*" : wanted)
                + permissionHelp();
            return false;
        }
    }
    return true;
}

void LinuxInputDevice::openKeyboard(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    libevdev* keyboard = nullptr;
    if (libevdev_new_from_fd(fd, &keyboard) != 0) {
        close(fd);
        return;
    }
    m_keyboardFd = fd;
    m_keyboard = keyboard;
    m_keyboardPath = path;
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = fd;
    epoll_ctl(m_epollFd, EPOLL_CTL_ADD, fd, &event);
    ServiceLog::info(
        "using the keyboard " + path + " (" + (libevdev_get_name(keyboard) ? libevdev_get_name(keyboard) : "") + ")");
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
        libevdev_grab(m_keyboard, LIBEVDEV_UNGRAB);
    }
    epoll_ctl(m_epollFd, EPOLL_CTL_DEL, m_keyboardFd, nullptr);
    libevdev_free(m_keyboard);
    close(m_keyboardFd);
    m_keyboard = nullptr;
    m_keyboardFd = -1;
    m_keyboardPath.clear();
}

void LinuxInputDevice::setAttached(bool attached)
{
    m_attached = attached;
    updateGrab();
}

void LinuxInputDevice::applyMacroKeys(std::span<const uint8_t> payload, const std::vector<MacroKeyRecord>& /*keys*/)
{
    // The service keeps the keys without their steps; the player needs them.
    std::vector<MacroKeyRecord> keys;
    if (!DecodeKeyFilterPayload(payload, keys, nullptr))
        keys.clear();
    m_player.setMacroKeys(keys);
    updateGrab();
}

void LinuxInputDevice::updateGrab()
{
    const bool wanted = m_keyboard && m_attached && m_player.hasMacroKeys();
    if (wanted == m_router.isHolding())
        return;
    if (!wanted) {
        m_router.setHolding(false);
        libevdev_grab(m_keyboard, LIBEVDEV_UNGRAB);
        return;
    }
    const int result = libevdev_grab(m_keyboard, LIBEVDEV_GRAB);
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
        if (m_keyboard && events[i].data.fd == m_keyboardFd)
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
    unsigned flags = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;) {
        input_event event {};
        const int status = libevdev_next_event(m_keyboard, flags, &event);
        if (status == -EAGAIN) {
            if (flags == LIBEVDEV_READ_FLAG_SYNC) {
                flags = LIBEVDEV_READ_FLAG_NORMAL;
                continue;
            }
            return;
        }
        if (status < 0) {
            // ENODEV: the keyboard was unplugged; any other failure counts the same.
            ServiceLog::info("the keyboard " + m_keyboardPath + " went away");
            closeKeyboard();
            m_rescan = true;
            if (onConnectionChanged)
                onConnectionChanged(false);
            return;
        }
        if (status == LIBEVDEV_READ_STATUS_SYNC)
            flags = LIBEVDEV_READ_FLAG_SYNC; // events were dropped: catch up with the device's state
        if (event.type == EV_SYN && event.code == SYN_DROPPED)
            continue;
        m_router.route(event.type, event.code, event.value, nowMs);
    }
}

} // namespace vexa
