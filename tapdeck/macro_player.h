#pragma once

#include "core/device/key_filter_payload.h"
#include "input_sink.h"

#include <bitset>
#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vexa {

/// Plays the macros of macro keys into an InputSink without ever waiting: a delay step only
/// sets the time of the next step, and the service's loop calls process() when it is due.
/// Macros of different keys play side by side; a key whose macro still plays does not start
/// a second copy. A macro that ends with keys still down releases them, so that no macro, also
/// one written by hand, leaves a key held. Time comes from the caller: the steady clock in
/// nanoseconds, so that a step is due at its exact moment and not at a whole millisecond.
class MacroPlayer {
public:
    /// The steady clock's time (CLOCK_MONOTONIC) since its epoch.
    using Time = std::chrono::nanoseconds;

    explicit MacroPlayer(InputSink& sink);

    /// Takes the macro keys of a checked payload (keys without a virtual key are left out);
    /// stops whatever plays.
    void setMacroKeys(const std::vector<MacroKeyRecord>& keys);
    bool isMacroKey(uint32_t virtualKey) const { return m_macros.contains(virtualKey); }
    bool hasMacroKeys() const { return !m_macros.empty(); }

    /// The key of `virtualKey` was pressed at `now`: its macro starts and plays the steps that
    /// are due at once. False when it is no macro key or its macro still plays.
    bool start(uint32_t virtualKey, Time now);
    /// Plays every step due at `now`.
    void process(Time now);
    /// When the next step is due; nothing while no macro plays.
    std::optional<Time> nextDeadline() const;
    bool isPlaying(uint32_t virtualKey) const;
    size_t playingCount() const { return m_plays.size(); }

    /// Stops every macro and releases the keys and buttons they hold down, so that nothing
    /// stays pressed on the virtual devices.
    void stopAll();

private:
    // Buttons live in the same code space as keys (BTN_LEFT is 0x110), below this limit.
    static constexpr size_t kCodeLimit = 1024;
    using Codes = std::bitset<kCodeLimit>;

    struct Play {
        uint32_t virtualKey = 0;
        const std::vector<KeyInfoStep>* steps = nullptr;
        size_t next = 0;
        Time due {};
        Codes keysDown; // pressed by this macro and not yet released
    };

    /// Plays the steps of `play` due at `now`; true when the macro has ended, and then the keys
    /// it left down are released.
    bool advance(Play& play, Time now);
    void press(Play& play, uint32_t code, bool button);
    void release(Play& current, uint32_t code, bool button);
    /// Writes a release; no macro holds the key or button down after it.
    void writeRelease(uint32_t code, bool button);
    /// Releases the keys and buttons `play` holds down that no other playing macro holds.
    void releaseHeldBy(const Play& play);

    InputSink& m_sink;
    std::unordered_map<uint32_t, std::vector<KeyInfoStep>> m_macros;
    std::vector<Play> m_plays;
    Codes m_keysDown; // by input code, pressed by any macro and not yet released
};

} // namespace vexa
