#include "macro_player.h"

#include "key_translation.h"

#include <algorithm>
#include <linux/input-event-codes.h>

namespace vexa {

namespace {

enum StepType : uint32_t { KeyDown = 1, KeyUp = 2, ButtonDown = 3, ButtonUp = 4, Delay = 5 };

// Buttons live in the same code space as keys (BTN_LEFT is 0x110), below this limit.
constexpr uint32_t CODE_LIMIT = 1024;

} // namespace

MacroPlayer::MacroPlayer(InputSink& sink)
    : m_sink(sink)
{
}

void MacroPlayer::setMacroKeys(const std::vector<MacroKeyRecord>& keys)
{
    stopAll();
    m_macros.clear();
    for (const MacroKeyRecord& key : keys) {
        if (key.virtualKey != 0)
            m_macros[key.virtualKey] = key.steps;
    }
}

bool MacroPlayer::start(uint32_t virtualKey, int64_t nowMs)
{
    const auto found = m_macros.find(virtualKey);
    if (found == m_macros.end() || isPlaying(virtualKey))
        return false;
    Play play { virtualKey, &found->second, 0, nowMs };
    if (!advance(play, nowMs))
        m_plays.push_back(play);
    return true;
}

bool MacroPlayer::isPlaying(uint32_t virtualKey) const
{
    return std::any_of(
        m_plays.begin(), m_plays.end(), [virtualKey](const Play& play) { return play.virtualKey == virtualKey; });
}

void MacroPlayer::process(int64_t nowMs)
{
    std::erase_if(m_plays, [this, nowMs](Play& play) { return play.dueMs <= nowMs && advance(play, nowMs); });
}

std::optional<int64_t> MacroPlayer::nextDeadline() const
{
    std::optional<int64_t> earliest;
    for (const Play& play : m_plays) {
        if (!earliest || play.dueMs < *earliest)
            earliest = play.dueMs;
    }
    return earliest;
}

bool MacroPlayer::advance(Play& play, int64_t nowMs)
{
    const std::vector<KeyInfoStep>& steps = *play.steps;
    while (play.next < steps.size()) {
        if (play.dueMs > nowMs)
            return false;
        const KeyInfoStep& step = steps[play.next++];
        switch (step.type) {
        case KeyDown:
        case KeyUp:
            if (const std::optional<uint32_t> code = kbhook::InputCodeOfVirtualKey(step.value)) {
                m_keysDown.set(*code, step.type == KeyDown);
                m_sink.writeKey(static_cast<uint16_t>(*code), step.type == KeyDown ? 1 : 0);
            }
            break;
        case ButtonDown:
        case ButtonUp:
            if (const std::optional<uint32_t> code = kbhook::InputButtonOfVirtualKey(step.value)) {
                m_keysDown.set(*code, step.type == ButtonDown);
                m_sink.writeButton(static_cast<uint16_t>(*code), step.type == ButtonDown ? 1 : 0);
            }
            break;
        case Delay:
            // Counted from when this step was due, so a late wake-up does not stretch the macro.
            play.dueMs += step.value;
            break;
        default:
            break;
        }
    }
    return true;
}

void MacroPlayer::stopAll()
{
    m_plays.clear();
    for (uint32_t code = 0; code < CODE_LIMIT; ++code) {
        if (!m_keysDown.test(code))
            continue;
        if (code >= BTN_MOUSE && code <= BTN_TASK)
            m_sink.writeButton(static_cast<uint16_t>(code), 0);
        else
            m_sink.writeKey(static_cast<uint16_t>(code), 0);
    }
    m_keysDown.reset();
}

} // namespace vexa
