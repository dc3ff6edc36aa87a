#include "uinput_sink.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <unistd.h>

namespace vexa {

UinputSink::VirtualDevice::~VirtualDevice()
{
    if (device)
        libevdev_uinput_destroy(device);
}

bool UinputSink::VirtualDevice::create(
    libevdev* dev, const std::string& uinputPath, std::string& error, int& errorNumber)
{
    FileDescriptor opened(::open(uinputPath.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (!opened.isValid()) {
        errorNumber = errno;
        error = uinputPath + ": " + std::strerror(errno);
        return false;
    }
    const int result = libevdev_uinput_create_from_device(dev, opened.get(), &device);
    if (result != 0) {
        device = nullptr;
        errorNumber = 0; // the node opened: whatever failed, it is not a missing permission
        error = "cannot create a virtual device on " + uinputPath + ": " + std::strerror(-result);
        return false;
    }
    node = std::move(opened);
    return true;
}

bool UinputSink::open(const std::string& uinputPath, std::string& error, int& errorNumber)
{
    libevdev* keyboard = libevdev_new();
    libevdev_set_name(keyboard, "Vexa Tapdeck keyboard");
    libevdev_set_id_bustype(keyboard, BUS_VIRTUAL);
    libevdev_enable_event_type(keyboard, EV_KEY);
    // Every keyboard key, without the button ranges, so the device stays a plain keyboard.
    for (unsigned code = 1; code < BTN_MISC; ++code)
        libevdev_enable_event_code(keyboard, EV_KEY, code, nullptr);
    for (unsigned code = KEY_OK; code < BTN_TRIGGER_HAPPY; ++code)
        libevdev_enable_event_code(keyboard, EV_KEY, code, nullptr);
    libevdev_enable_event_type(keyboard, EV_MSC);
    libevdev_enable_event_code(keyboard, EV_MSC, MSC_SCAN, nullptr);
    const bool keyboardMade = m_keyboard.create(keyboard, uinputPath, error, errorNumber);
    libevdev_free(keyboard);
    if (!keyboardMade)
        return false;

    libevdev* pointer = libevdev_new();
    libevdev_set_name(pointer, "Vexa Tapdeck pointer");
    libevdev_set_id_bustype(pointer, BUS_VIRTUAL);
    libevdev_enable_event_type(pointer, EV_KEY);
    for (unsigned code : { BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA })
        libevdev_enable_event_code(pointer, EV_KEY, code, nullptr);
    // Relative axes make desktops take it for a mouse.
    libevdev_enable_event_type(pointer, EV_REL);
    libevdev_enable_event_code(pointer, EV_REL, REL_X, nullptr);
    libevdev_enable_event_code(pointer, EV_REL, REL_Y, nullptr);
    const bool pointerMade = m_pointer.create(pointer, uinputPath, error, errorNumber);
    libevdev_free(pointer);
    return pointerMade;
}

std::string UinputSink::keyboardNode() const
{
    const char* node = m_keyboard.device ? libevdev_uinput_get_devnode(m_keyboard.device) : nullptr;
    return node ? node : "";
}

void UinputSink::writeKey(uint16_t code, int value)
{
    if (!m_keyboard.device)
        return;
    libevdev_uinput_write_event(m_keyboard.device, EV_KEY, code, value);
    libevdev_uinput_write_event(m_keyboard.device, EV_SYN, SYN_REPORT, 0);
}

void UinputSink::writeButton(uint16_t code, int value)
{
    if (!m_pointer.device)
        return;
    libevdev_uinput_write_event(m_pointer.device, EV_KEY, code, value);
    libevdev_uinput_write_event(m_pointer.device, EV_SYN, SYN_REPORT, 0);
}

void UinputSink::writeOther(uint16_t type, uint16_t code, int value)
{
    if (m_keyboard.device)
        libevdev_uinput_write_event(m_keyboard.device, type, code, value);
}

} // namespace vexa
