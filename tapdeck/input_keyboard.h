#pragma once

#include "keyboard_choice.h"

#include <linux/input.h>
#include <memory>
#include <string>
#include <vector>

namespace vexa {

/// One keyboard opened for reading, as the Linux input backend uses it.
class InputKeyboard {
public:
    enum class Read { Event, Empty, Gone };

    virtual ~InputKeyboard() = default;

    /// Readable while events wait.
    virtual int fd() const = 0;
    virtual std::string name() const = 0;
    /// Takes the keyboard from the rest of the system, or gives it back: 0 or a negative errno.
    virtual int setGrabbed(bool grabbed) = 0;
    /// The next event; Empty when none waits, Gone once the keyboard has gone away.
    virtual Read next(input_event& event) = 0;
};

/// Where the keyboards come from: the event devices of a folder, or the fakes of a test.
class KeyboardSource {
public:
    virtual ~KeyboardSource() = default;

    /// Every input device there now, each looked at once.
    virtual std::vector<InputDeviceInfo> list() = 0;
    /// The device at `devnode`, opened; nothing when that fails.
    virtual std::unique_ptr<InputKeyboard> open(const std::string& devnode) = 0;
    /// The devices as a user finds them, for messages: "/dev/input/event*".
    virtual std::string location() const = 0;
};

} // namespace vexa
