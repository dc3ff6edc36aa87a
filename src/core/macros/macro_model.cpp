#include "core/macros/macro_model.h"

#include "core/config/key_codes.h"

#include <algorithm>

namespace vexa {

int CurrentMacro::findPartner(int i) const
{
    if (!inUse(i))
        return -1;
    const MacroEvent& event = events[i];
    if (event.isDelay())
        return -1;
    if (event.value == 0) {
        for (int j = i - 1; j >= 0; --j) {
            if (events[j].code == event.code && events[j].value == 1)
                return j;
        }
        return -1;
    }
    if (event.value == 1) {
        for (int j = i + 1; j < count; ++j) {
            if (events[j].code == event.code && events[j].value == 0)
                return j;
        }
    }
    return -1;
}

bool CurrentMacro::canMoveUp(int i) const
{
    if (!inUse(i))
        return false;
    // A release may not pass its press; a press or a delay moves up to the first entry.
    const MacroEvent& event = events[i];
    const int lowerBound = event.isDelay() || event.isPress() ? 0 : findPartner(i) + 1;
    return i > lowerBound;
}

bool CurrentMacro::canMoveDown(int i) const
{
    if (!inUse(i))
        return false;
    // A press may not pass its release, and a press without a release never moves down.
    const int upperBound = events[i].isPress() ? findPartner(i) - 1 : count - 1;
    return i < upperBound;
}

void CurrentMacro::deleteEvent(int i)
{
    if (!inUse(i))
        return;
    std::copy(events.begin() + i + 1, events.begin() + count, events.begin() + i);
    events[count - 1] = {};
    --count;
}

bool CurrentMacro::swapEvents(int i, int j)
{
    if (!inUse(i) || !inUse(j) || (i - j != 1 && j - i != 1))
        return false;
    std::swap(events[i], events[j]);
    return true;
}

bool CurrentMacro::appendEvent(MacroEvent event)
{
    if (count >= kMacroEvents)
        return false;
    events[count] = event;
    ++count;
    return true;
}

bool CurrentMacro::insertEventAfter(int i, MacroEvent event)
{
    if (!inUse(i) || count >= kMacroEvents)
        return false;
    std::copy_backward(events.begin() + i + 1, events.begin() + count, events.begin() + count + 1);
    events[i + 1] = event;
    ++count;
    return true;
}

void CurrentMacro::clearEvents()
{
    events.fill({});
    count = 0;
}

int CurrentMacro::countLoadedEvents()
{
    const auto end = std::find_if(
        events.begin(), events.end(), [](const MacroEvent& event) { return event.code == kMacroNoKeyCode; });
    std::fill(end, events.end(), MacroEvent {});
    count = static_cast<int>(end - events.begin());
    return count;
}

std::string eventText(const MacroEvent& event)
{
    if (event.isDelay())
        return std::to_string(event.value) + " MS";
    return std::string(keyName(event.code & 0xFF));
}

} // namespace vexa
