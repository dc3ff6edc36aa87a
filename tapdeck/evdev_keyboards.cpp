#include "evdev_keyboards.h"

#include "core/file_descriptor.h"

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
    EvdevKeyboard(FileDescriptor file, libevdev* device)
        : m_file(std::move(file))
        , m_device(device)
    {
    }
    ~EvdevKeyboard() override { libevdev_free(m_device); } // before the descriptor it reads closes
    EvdevKeyboard(const EvdevKeyboard&) = delete;
    EvdevKeyboard& operator=(const EvdevKeyboard&) = delete;

    int fd() const override { return m_file.get(); }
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
    FileDescriptor m_file;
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
        const FileDescriptor file(::open(info.devnode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!file.isValid()) {
            info.readable = false;
            devices.push_back(info);
            continue;
        }
        libevdev* dev = nullptr;
        if (libevdev_new_from_fd(file.get(), &dev) == 0) {
            info.name = libevdev_get_name(dev) ? libevdev_get_name(dev) : "";
            info.fullKeyboard
                = isFullKeyboard([dev](uint32_t code) { return libevdev_has_event_code(dev, EV_KEY, code) != 0; });
            libevdev_free(dev);
        }
        devices.push_back(info);
    }
    closedir(directory);
    return devices;
}

std::unique_ptr<InputKeyboard> EvdevKeyboards::open(const std::string& devnode)
{
    FileDescriptor file(::open(devnode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.isValid())
        return nullptr;
    libevdev* device = nullptr;
    if (libevdev_new_from_fd(file.get(), &device) != 0)
        return nullptr;
    return std::make_unique<EvdevKeyboard>(std::move(file), device);
}

} // namespace vexa
