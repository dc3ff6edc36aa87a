#include "evdev_keyboards.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <unistd.h>

namespace vexa {

namespace {

class EvdevKeyboard : public InputKeyboard {
public:
    EvdevKeyboard(int fd, libevdev* device)
        : m_fd(fd)
        , m_device(device)
    {
    }
    ~EvdevKeyboard() override
    {
        libevdev_free(m_device);
        close(m_fd);
    }
    EvdevKeyboard(const EvdevKeyboard&) = delete;
    EvdevKeyboard& operator=(const EvdevKeyboard&) = delete;

    int fd() const override { return m_fd; }
    std::string name() const override { return libevdev_get_name(m_device) ? libevdev_get_name(m_device) : ""; }
    int setGrabbed(bool grabbed) override { return libevdev_grab(m_device, grabbed ? LIBEVDEV_GRAB : LIBEVDEV_UNGRAB); }

    Read next(input_event& event) override
    {
        for (;;) {
            const int status = libevdev_next_event(m_device, m_flags, &event);
            if (status == -EAGAIN) {
                if (m_flags == LIBEVDEV_READ_FLAG_SYNC) {
                    m_flags = LIBEVDEV_READ_FLAG_NORMAL;
                    continue;
                }
                return Read::Empty;
            }
            // ENODEV: the keyboard was unplugged; any other failure counts the same.
            if (status < 0)
                return Read::Gone;
            if (status == LIBEVDEV_READ_STATUS_SYNC)
                m_flags = LIBEVDEV_READ_FLAG_SYNC; // events were dropped: catch up with the device's state
            if (event.type == EV_SYN && event.code == SYN_DROPPED)
                continue;
            return Read::Event;
        }
    }

private:
    int m_fd;
    libevdev* m_device;
    unsigned m_flags = LIBEVDEV_READ_FLAG_NORMAL;
};

} // namespace

EvdevKeyboards::EvdevKeyboards(std::string folder)
    : m_folder(std::move(folder))
{
}

std::vector<InputDeviceInfo> EvdevKeyboards::list()
{
    std::vector<InputDeviceInfo> devices;
    DIR* directory = opendir(m_folder.c_str());
    if (!directory)
        return devices;
    while (const dirent* entry = readdir(directory)) {
        if (std::strncmp(entry->d_name, "event", 5) != 0)
            continue;
        InputDeviceInfo info;
        info.devnode = m_folder + "/" + entry->d_name;
        const int fd = ::open(info.devnode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            info.readable = false;
            devices.push_back(info);
            continue;
        }
        libevdev* dev = nullptr;
        if (libevdev_new_from_fd(fd, &dev) == 0) {
            info.name = libevdev_get_name(dev) ? libevdev_get_name(dev) : "";
            info.fullKeyboard
                = isFullKeyboard([dev](uint32_t code) { return libevdev_has_event_code(dev, EV_KEY, code) != 0; });
            libevdev_free(dev);
        }
        close(fd);
        devices.push_back(info);
    }
    closedir(directory);
    return devices;
}

std::unique_ptr<InputKeyboard> EvdevKeyboards::open(const std::string& devnode)
{
    const int fd = ::open(devnode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    libevdev* device = nullptr;
    if (libevdev_new_from_fd(fd, &device) != 0) {
        close(fd);
        return nullptr;
    }
    return std::make_unique<EvdevKeyboard>(fd, device);
}

} // namespace vexa
