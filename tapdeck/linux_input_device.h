#pragma once

#include "core/file_descriptor.h"
#include "device_backend.h"
#include "input_keyboard.h"
#include "key_event_router.h"
#include "keyboard_choice.h"
#include "macro_player.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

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
///
/// The keyboard has a thread of its own: its keys go on to the sink, and the steps of playing
/// macros are written at their moments (a timer on the steady clock's absolute time), whatever
/// the service's loop is busy with. The loop only hears of what happened (presence changes and
/// strikes, through pollFds() and process()) and hands over new macro keys.
class LinuxInputDevice : public DeviceBackend {
public:
    /// Starts the backend on `sink` (already open); `wantedDevice` names the keyboard (empty:
    /// the first full keyboard). Nothing, with `error` saying what is missing, when the
    /// keyboards cannot be read.
    static std::unique_ptr<LinuxInputDevice> create(std::unique_ptr<InputSink> sink, const std::string& wantedDevice,
        const LinuxInputPaths& paths, std::string& error);
    /// The same with the keyboards taken from `keyboards` instead of the input folder.
    static std::unique_ptr<LinuxInputDevice> create(std::unique_ptr<InputSink> sink,
        std::unique_ptr<KeyboardSource> keyboards, const std::string& wantedDevice, std::string& error);
    /// Stops the keyboard's thread; nothing is written to the sink afterwards.
    ~LinuxInputDevice() override;

    // DeviceBackend, called on the service's loop thread:
    std::string name() const override { return "linux"; }
    /// As of the last presence change that process() reported.
    bool isConnected() const override { return m_connected; }
    /// Returns once the keys are in effect (the keyboard grabbed or let go accordingly).
    void applyMacroKeys(std::span<const uint8_t> payload, const std::vector<MacroKeyRecord>& keys) override;
    // The lighting protocol of an arbitrary keyboard is unknown: the requests are only kept.
    void applyEffect(const std::string& request) override { m_effect = request; }
    void applyKeyColors(const std::string& request) override { m_keyColors = request; }
    /// Readable when the keyboard's thread has news for process().
    std::vector<int> pollFds() const override { return { m_newsReady.get() }; }
    /// Reports the presence changes and strikes since the last call, in their order.
    void process(int64_t nowMs) override;
    uint64_t macroPlayCount() const override { return m_macroPlays.load(std::memory_order_relaxed); }

    bool isGrabbed() const { return m_grabbed.load(std::memory_order_relaxed); }

private:
    using Time = MacroPlayer::Time;

    /// What the keyboard's thread tells the loop.
    struct News {
        enum Kind { Presence, Strike } kind;
        uint32_t value; // Presence: 1 connected, 0 gone; Strike: the virtual key
    };

    LinuxInputDevice(
        std::unique_ptr<InputSink> sink, std::unique_ptr<KeyboardSource> keyboards, std::string wantedDevice);
    /// Opens the descriptors and looks for the keyboard once, then starts the thread; false with
    /// `error` when the keyboards cannot be read.
    bool start(std::string& error);

    // The keyboard's thread:
    void runKeyboard();
    /// Looks for the keyboard; false with `error` when the wanted one, or every keyboard,
    /// cannot be opened for lack of permission.
    bool scan(Time now, std::string* error);
    void openKeyboard(const std::string& path);
    void closeKeyboard();
    void readKeyboard();
    void readMonitor();
    void updateGrab();
    /// Takes macro keys handed over by the loop; false when the thread is to end.
    bool takeRequests();
    /// Sets the timer to the next step's moment, or stops it.
    void armTimer();
    void tell(News news);

    std::unique_ptr<InputSink> m_sink;
    MacroPlayer m_player;
    KeyEventRouter m_router;
    std::unique_ptr<KeyboardSource> m_keyboards;
    std::string m_wanted;
    FileDescriptor m_epoll;
    FileDescriptor m_timer;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    std::unique_ptr<InputKeyboard> m_keyboard;
    std::string m_keyboardPath;
    bool m_rescan = false;
    Time m_nextScan {};
    std::optional<Time> m_armedFor;

    // Between the two threads.
    FileDescriptor m_wake; // the loop wakes the keyboard's thread
    FileDescriptor m_newsReady; // the keyboard's thread wakes the loop
    std::mutex m_mutex;
    std::condition_variable m_keysTaken;
    std::optional<std::vector<MacroKeyRecord>> m_newKeys;
    uint64_t m_keysHanded = 0;
    uint64_t m_keysApplied = 0;
    bool m_stop = false;
    std::vector<News> m_news;
    std::atomic<uint64_t> m_macroPlays = 0;
    std::atomic<bool> m_grabbed = false;
    std::thread m_thread;

    // The loop's own.
    bool m_connected = false;
    std::string m_effect;
    std::string m_keyColors;
};

} // namespace vexa
