#pragma once

#include "input_keyboard.h"

namespace vexa {

/// The event devices of a folder (/dev/input), read through libevdev.
class EvdevKeyboards : public KeyboardSource {
public:
    explicit EvdevKeyboards(std::string folder);

    // KeyboardSource:
    std::vector<InputDeviceInfo> list() override;
    std::unique_ptr<InputKeyboard> open(const std::string& devnode) override;
    std::string location() const override { return m_folder + "/event*"; }

private:
    std::string m_folder;
};

} // namespace vexa
