#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vexa {

constexpr int kMacroEvents = 1000; // capacity of a macro, fixed
constexpr uint32_t kMacroNoKeyCode = 0; // a key without a key code; ends a macro loaded for editing
constexpr uint32_t kMacroDelayCode = 255; // the entry is a delay, `value` in milliseconds
constexpr uint32_t kMacroMouseLeft = 240;
constexpr uint32_t kMacroMouseX2 = 244; // the mouse buttons are 240..244

/// One entry of a macro: a press (value 1) or release (value 0) of `code`, or a delay of
/// `value` milliseconds when `code` is kMacroDelayCode. Its 8-byte image is what macro files store.
struct MacroEvent {
    int32_t value = 0;
    uint32_t code = 0;

    bool isDelay() const { return code == kMacroDelayCode; }
    bool isPress() const { return !isDelay() && value == 1; }
    friend bool operator==(const MacroEvent&, const MacroEvent&) = default;
};
static_assert(sizeof(MacroEvent) == 8);

using MacroEvents = std::array<MacroEvent, kMacroEvents>;

/// The macro open in the editor. Entries 0..count-1 are in use and entries count..999 are zero;
/// every operation keeps that, does nothing for an index outside 0..count-1 and never writes
/// past the last entry.
struct CurrentMacro {
    std::string name; // the file name without ".ini"; empty when no macro is chosen
    MacroEvents events {};
    int count = 0;

    /// The entry that pairs with entry i (the nearest release below a press, the nearest press
    /// above a release, same code); -1 for a delay, an unpaired entry or an index out of range.
    int findPartner(int i) const;
    /// Whether entry i may swap with the entry above (below) it without passing its partner.
    bool canMoveUp(int i) const;
    bool canMoveDown(int i) const;

    /// Removes entry i; the later entries move down by one.
    void deleteEvent(int i);
    /// Exchanges two adjacent entries; false (nothing changed) unless both are in use and adjacent.
    bool swapEvents(int i, int j);
    /// Writes the entry at index count; false (nothing changed) when the macro is full.
    bool appendEvent(MacroEvent event);
    /// Moves entries i+1..count-1 up by one and writes the entry at i+1; false (nothing changed)
    /// when i is not in use or the macro is full.
    bool insertEventAfter(int i, MacroEvent event);

    /// All entries zero and count 0; the name stays.
    void clearEvents();
    /// Sets count after the event block was loaded for editing: the entries before the first one
    /// with code 0, at most 1000. Entries from there on are zeroed so that nothing cut off comes
    /// back when the macro is edited and saved. Returns the new count.
    int countLoadedEvents();

private:
    bool inUse(int i) const { return i >= 0 && i < count; }
};

/// The text a list shows for an entry: the key name of the low 8 bits of its code, or
/// "<value> MS" for a delay.
std::string eventText(const MacroEvent& event);

} // namespace vexa
