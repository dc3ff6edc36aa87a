#pragma once

#include "device_backend.h"
#include "input_keyboard.h"
#include "key_event_router.h"
#include "keyboard_choice.h"
#include "macro_player.h"

#include <memory>

struct udev;
struct udev_monitor;

namespace vexa {

/// Where the Linux input backend looks; tests point these elsewhere.
struct LinuxInputPaths {
    std::string inputFolder = "/dev/input";
    std::string uinput = "/dev/uinput";
};

/// A real keyboard through evdev. It follows hot-plug (udev, and a rescan every few seconds
/// while no keyboard is there), counts strikes, and while it has macro keys it grabs the
/// keyboard and re-emits its input through the sink, except that macro keys play their macros.
class LinuxInputDevice : public DeviceBackend {
public:
    /// Starts the backend on `sink` (already open); `wantedDevice` names the keyboard (empty:
    /// the first full keyboard). Nothing, with `error` saying what is missing, when the
    /// keyboards cannot be read.
    static std::unique_ptr<LinuxInputDevice> create(std::unique_ptr<InputSink> sink, const std::string& wantedDevice,
        const LinuxInputPaths& paths, int64_t nowMs, std::string& error);
    /// The same with the keyboards taken from `keyboards` instead of the input folder.
    static std::unique_ptr<LinuxInputDevice> create(std::unique_ptr<InputSink> sink,
        std::unique_ptr<KeyboardSource> keyboards, const std::string& wantedDevice, int64_t nowMs, std::string& error);
    ~LinuxInputDevice() override;

    // DeviceBackend:
    std::string name() const override { return "linux"; }
    bool isConnected() const override { return m_keyboard != nullptr; }
    void applyMacroKeys(std::span<const uint8_t> payload, const std::vector<MacroKeyRecord>& keys) override;
    // The lighting protocol of an arbitrary keyboard is unknown: the requests are only kept.
    void applyEffect(const std::string& request) override { m_effect = request; }
    void applyKeyColors(const std::string& request) override { m_keyColors = request; }
    std::vector<int> pollFds() const override { return { m_epollFd }; }
    std::optional<int64_t> nextDeadline() const override;
    void process(int64_t nowMs) override;
    uint64_t macroPlayCount() const override { return m_router.macroPlays(); }

    bool isGrabbed() const { return m_router.isHolding(); }
    const std::string& keyboardPath() const { return m_keyboardPath; }

private:
    LinuxInputDevice(
        std::unique_ptr<InputSink> sink, std::unique_ptr<KeyboardSource> keyboards, std::string wantedDevice);

    /// Looks for the keyboard; false with `error` when the wanted one, or every keyboard,
    /// cannot be opened for lack of permission.
    bool scan(int64_t nowMs, std::string* error);
    void openKeyboard(const std::string& path);
    void closeKeyboard();
    void readKeyboard(int64_t nowMs);
    void readMonitor();
    void updateGrab();

    std::unique_ptr<InputSink> m_sink;
    MacroPlayer m_player;
    KeyEventRouter m_router;
    std::unique_ptr<KeyboardSource> m_keyboards;
    std::string m_wanted;
    int m_epollFd = -1;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    std::unique_ptr<InputKeyboard> m_keyboard;
    std::string m_keyboardPath;
    bool m_rescan = false;
    int64_t m_nextScanMs = 0;
    std::string m_effect;
    std::string m_keyColors;
};

} // namespace vexa
