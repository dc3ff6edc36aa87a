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

    // What the key buttons report of a drag.
    /// A drag starts on `key`: it is the drag's source.
    void dragBegan(int key);
    /// A drag carrying `number` is over `key`.
    void dragHovered(int number, int key);
    /// A drag has left `key`; the source key loses its macro the first time the pointer leaves it.
    void dragLeft(int key);
    /// `number` (a macro's position in the library plus 200) was dropped on `key`: the key is
    /// bound to that macro; other numbers and keys are ignored.
    void numberDropped(int number, int key);
    /// A press on a drag source has ended (with or without a drag): no key is the drag's source
    /// any more, so a later drag that merely passes over a key never unbinds it.
    void dragEnded() { m_dragSourceKey = -1; }

    int dragSourceKey() const { return m_dragSourceKey; }

private:
    void showKey(int key);
    /// Remembers the drag's last report; false when it repeats the one before.
    bool isNewFeedback(uint32_t number, bool left);

    MainSkin& m_skin;
    DeviceSession& m_session;
    const std::vector<std::string>& m_macroNames;
    int m_dragSourceKey = -1;
    uint32_t m_previousHigh = 0xFFFFFFFF;
    bool m_previousLow = true;
};

} // namespace vexa
