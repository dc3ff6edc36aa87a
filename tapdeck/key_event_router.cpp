#include "key_event_router.h"

#include "key_translation.h"

#include <linux/input-event-codes.h>

namespace vexa {

namespace {

constexpr uint32_t kCodeLimit = 1024;

} // namespace

KeyEventRouter::KeyEventRouter(InputSink& sink, MacroPlayer& player)
    : m_sink(sink)
    , m_player(player)
{
}

void KeyEventRouter::setHolding(bool holding)
{
    if (holding == m_holding)
        return;
    m_holding = holding;
    if (holding)
        return;
    m_player.stopAll();
    for (uint32_t code = 0; code < kCodeLimit; ++code) {
        if (m_forwardedDown.test(code))
            m_sink.writeKey(static_cast<uint16_t>(code), 0);
    }
    m_forwardedDown.reset();
}

void KeyEventRouter::route(uint16_t type, uint16_t code, int value, MacroPlayer::Time now)
{
    if (type == EV_KEY) {
        const std::optional<kbhook::VirtualKey> key = kbhook::virtualKeyOfInputCode(code);
        if (key && value == 1 && onKeyStruck)
            onKeyStruck(key->code);
        if (m_holding && key && m_player.isMacroKey(key->code)) {
            // The key plays its macro and is not passed on; repeats and its release do nothing.
            if (value == 1 && m_player.start(key->code, now))
                ++m_macroPlays;
            return;
        }
        if (m_holding && code < kCodeLimit)
            m_forwardedDown.set(code, value != 0);
    }
    if (m_holding)
        m_sink.writeOther(type, code, value);
}

} // namespace vexa
