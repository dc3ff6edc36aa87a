#pragma once

#include "input_sink.h"

#include <string>

struct libevdev_uinput;

namespace vexa {

/// The service's two virtual devices on /dev/uinput: "Vexa Tapdeck keyboard" and
/// "Vexa Tapdeck pointer".
class UinputSink : public InputSink {
public:
    UinputSink() = default;
    ~UinputSink() override;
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
    libevdev_uinput* m_keyboard = nullptr;
    libevdev_uinput* m_pointer = nullptr;
};

} // namespace vexa
