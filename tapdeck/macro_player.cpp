#include "macro_player.h"

#include "key_translation.h"

#include <algorithm>
#include <linux/input-event-codes.h>

namespace vexa {

namespace {

enum StepType : uint32_t { KeyDown = 1, KeyUp = 2, ButtonDown = 3, ButtonUp = 4, Delay = 5 };

bool isButton(uint32_t code)
{
    return code >= BTN_MOUSE && code <= BTN_TASK;
}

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

bool MacroPlayer::start(uint32_t virtualKey, Time now)
{
    const auto found = m_macros.find(virtualKey);
    if (found == m_macros.end() || isPlaying(virtualKey))
        return false;
    Play play { virtualKey, &found->second, 0, now, {} };
    if (!advance(play, now))
        m_plays.push_back(play);
    return true;
}

bool MacroPlayer::isPlaying(uint32_t virtualKey) const
{
    return std::any_of(
        m_plays.begin(), m_plays.end(), [virtualKey](const Play& play) { return play.virtualKey == virtualKey; });
}

void MacroPlayer::process(Time now)
{
    // A macro that ends releases what it holds only while the others still count as playing.
    for (size_t i = 0; i < m_plays.size();) {
        if (m_plays[i].due <= now && advance(m_plays[i], now))
            m_plays.erase(m_plays.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

std::optional<MacroPlayer::Time> MacroPlayer::nextDeadline() const
{
    std::optional<Time> earliest;
    for (const Play& play : m_plays) {
        if (!earliest || play.due < *earliest)
            earliest = play.due;
    }
    return earliest;
}

bool MacroPlayer::advance(Play& play, Time now)
{
    const std::vector<KeyInfoStep>& steps = *play.steps;
    while (play.next < steps.size()) {
        if (play.due > now)
            return false;
        const KeyInfoStep& step = steps[play.next++];
        switch (step.type) {
        case KeyDown:
        case KeyUp:
            if (const std::optional<uint32_t> code = kbhook::inputCodeOfVirtualKey(step.value)) {
                if (step.type == KeyDown)
                    press(play, *code, false);
                else
                    release(play, *code, false);
            }
            break;
        case ButtonDown:
        case ButtonUp:
            if (const std::optional<uint32_t> code = kbhook::inputButtonOfVirtualKey(step.value)) {
                if (step.type == ButtonDown)
                    press(play, *code, true);
                else
                    release(play, *code, true);
            }
            break;
        case Delay:
            // Counted from when this step was due, so a late wake-up does not stretch the macro.
            play.due += std::chrono::milliseconds(step.value);
            break;
        default:
            break;
        }
    }
    // Keys left down are held through a last delay, then released.
    if (play.keysDown.any() && play.due > now)
        return false;
    releaseHeldBy(play);
    return true;
}

void MacroPlayer::press(Play& play, uint32_t code, bool button)
{
    if (code < kCodeLimit) {
        play.keysDown.set(code);
        m_keysDown.set(code);
    }
    if (button)
        m_sink.writeButton(static_cast<uint16_t>(code), 1);
    else
        m_sink.writeKey(static_cast<uint16_t>(code), 1);
}

void MacroPlayer::release(Play& current, uint32_t code, bool button)
{
    if (code < kCodeLimit)
        current.keysDown.reset(code);
    writeRelease(code, button);
}

void MacroPlayer::releaseHeldBy(const Play& play)
{
    Codes codes = play.keysDown;
    for (const Play& other : m_plays) {
        if (&other != &play)
            codes &= ~other.keysDown;
    }
    for (uint32_t code = 0; code < kCodeLimit; ++code) {
        if (codes.test(code))
            writeRelease(code, isButton(code));
    }
}

void MacroPlayer::writeRelease(uint32_t code, bool button)
{
    // The key is up on the device now, whichever macro pressed it.
    if (code < kCodeLimit) {
        for (Play& play : m_plays)
            play.keysDown.reset(code);
        m_keysDown.reset(code);
    }
    if (button)
        m_sink.writeButton(static_cast<uint16_t>(code), 0);
    else
        m_sink.writeKey(static_cast<uint16_t>(code), 0);
}

void MacroPlayer::stopAll()
{
    m_plays.clear();
    for (uint32_t code = 0; code < kCodeLimit; ++code) {
        if (m_keysDown.test(code))
            writeRelease(code, isButton(code));
    }
}

} // namespace vexa
