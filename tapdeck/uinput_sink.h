#pragma once

#include "core/file_descriptor.h"
#include "input_sink.h"

#include <string>

struct libevdev;
struct libevdev_uinput;

namespace vexa {

/// The service's two virtual devices on /dev/uinput: "Vexa Tapdeck keyboard" and
/// "Vexa Tapdeck pointer".
class UinputSink : public InputSink {
public:
    UinputSink() = default;
    UinputSink(const UinputSink&) = delete;
    UinputSink& operator=(const UinputSink&) = delete;

    /// Creates both devices through `uinputPath`; false with `error` when that fails, and the
    /// errno of opening it in `errorNumber` (0 when it opened but the device was not made).
    bool open(const std::string& uinputPath, std::string& error, int& errorNumber);
    /// The keyboard's /dev/input node, empty when unknown.
    std::string keyboardNode() const;

    // InputSink:
    void writeKey(uint16_t code, int value) override;
    void writeButton(uint16_t code, int value) override;
    void writeOther(uint16_t type, uint16_t code, int value) override;

private:
    /// One virtual device and the descriptor of /dev/uinput that made it (one device each).
    struct VirtualDevice {
        FileDescriptor node;
        libevdev_uinput* device = nullptr;

        VirtualDevice() = default;
        ~VirtualDevice(); // destroys the device before its descriptor closes
        VirtualDevice(const VirtualDevice&) = delete;
        VirtualDevice& operator=(const VirtualDevice&) = delete;

        /// Makes `dev` on a descriptor of its own of `uinputPath`; false as UinputSink::open.
        bool create(libevdev* dev, const std::string& uinputPath, std::string& error, int& errorNumber);
    };

    VirtualDevice m_keyboard;
    VirtualDevice m_pointer;
};

} // namespace vexa
