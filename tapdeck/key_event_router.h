#pragma once

#include "input_sink.h"
#include "macro_player.h"

#include <bitset>
#include <cstdint>
#include <functional>

namespace vexa {

/// What becomes of each event read from the keyboard. Every key press counts as a strike.
/// While the keyboard is held (grabbed), events go on to the sink, except that a macro key
/// starts its macro instead; while it is not held, the system sees the keyboard itself and
/// nothing is passed on.
class KeyEventRouter {
public:
    KeyEventRouter(InputSink& sink, MacroPlayer& player);

    std::function<void(uint32_t virtualKey)> onKeyStruck;

    /// Holding starts or ends. Ending it stops the macros and releases every key and button
    /// pressed through the sink, so nothing stays pressed on the virtual devices.
    void setHolding(bool holding);
    bool isHolding() const { return m_holding; }

    /// One event as read from the keyboard (Linux input type, code and value) at `now`.
    void route(uint16_t type, uint16_t code, int value, MacroPlayer::Time now);

    uint64_t macroPlays() const { return m_macroPlays; }

private:
    InputSink& m_sink;
    MacroPlayer& m_player;
    bool m_holding = false;
    std::bitset<1024> m_forwardedDown; // keys passed on as pressed and not yet released
    uint64_t m_macroPlays = 0;
};

} // namespace vexa
