#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

class DeviceSession;
class MainSkin;

/// Macros on keys: a macro name dropped on a key button binds it, a key dragged off its button
/// loses its macro. Each change is pushed to the keyboard and saved at once.
class KeyAssigner {
public:
    /// `macroNames`: the macro library in name order, which the dragged numbers point into.
    KeyAssigner(MainSkin& skin, DeviceSession& session, const std::vector<std::string>& macroNames);

    /// The key buttons' captions and macro marks from the current profile.
    void refreshKeyButtons();

    // The key buttons' messages.
    intptr_t OnDragBegin(intptr_t keyIndex);
    intptr_t OnDragFeedback(intptr_t wParam, intptr_t keyIndex);
    intptr_t OnDropValue(intptr_t value, intptr_t keyIndex);
    /// A press on a drag source has ended (with or without a drag): no key is the drag's source
    /// any more, so a later drag that merely passes over a key never unbinds it.
    void OnDragEnd() { m_dragSourceKey = -1; }

    int dragSourceKey() const { return m_dragSourceKey; }

private:
    void showKey(int key);

    MainSkin& m_skin;
    DeviceSession& m_session;
    const std::vector<std::string>& m_macroNames;
    int m_dragSourceKey = -1;
    uint32_t m_previousHigh = 0xFFFFFFFF;
    bool m_previousLow = true;
};

} // namespace vexa
