#pragma once

#include "core/macros/hook_events.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

namespace vexa {

class HookCalls;
class MacroLibrary;

/// What the window does for the recorder: the controls it enables and locks, the record/stop
/// button's look, what lies under the mouse pointer, and the keyboard service's attachment.
class RecorderView {
public:
    enum class PointerTarget { Other, RecordButton, ModifyButton };
    enum class RecordLook { Record, Stop };

    virtual ~RecorderView() = default;
    /// The controls a running mode disables: filter box and button, macro name list and button,
    /// add, delete, import/export, name box, delay options and box, delete entry, both moves,
    /// skin_macro 18 to 20, skin_main 10 to 12 and 14 to 19, and the key buttons.
    virtual void setEditorControlsEnabled(bool /*enabled*/) { }
    /// A locked event list ignores mouse clicks.
    virtual void setEventListLocked(bool /*locked*/) { }
    virtual void setModifyEnabled(bool /*enabled*/) { }
    virtual void setInsertEnabled(bool /*enabled*/) { }
    virtual void setRecordLook(RecordLook /*look*/) { }
    virtual void setRecordEnabled(bool /*enabled*/) { }
    virtual void focusEventList() { }
    /// Shows delay option button `type` selected and the other two not.
    virtual void showDelayOption(int /*type*/) { }
    virtual void setDelayBoxEnabled(bool /*enabled*/) { }
    virtual std::string delayBoxText() const { return "0"; }
    /// The control under the mouse pointer now.
    virtual PointerTarget controlUnderPointer() const { return PointerTarget::Other; }
    /// Asks the keyboard service to play the macro keys again: recording has ended.
    virtual void attachKeyboard() { }
    /// Asks the keyboard service to stop playing the macro keys while the recorder listens.
    virtual void detachKeyboard() { }
};

/// Turns the hook library's key and mouse-button reports into entries of the macro open in the
/// editor, and carries out the editor's commands (record/stop, modify, insert, delete entry,
/// moves, delay options, in-place delay edits). Entries and event rows change together, and the
/// macro never grows past its 1000 entries; near the end a key is taken down only while the
/// releases of every key held down still fit. Runs on the window's thread.
class MacroRecorder {
public:
    enum Mode { Idle = 0, Record = 1, Modify = 2, Insert = 3 };
    enum class RecordStopResult { Started, Stopped, NoMacro };
    enum class ModifyResult { Nothing, Started, Ended, OpenDelayEditor };
    using Clock = std::function<uint32_t()>;

    explicit MacroRecorder(MacroLibrary& library);

    void setView(RecorderView* view) { m_view = view; }
    /// The hook library's exports; none: recording is silent, modes still switch.
    void setHooks(HookCalls* hooks) { m_hooks = hooks; }
    /// Milliseconds of a steady clock since some fixed point (tests set their own).
    void setClock(Clock clock) { m_clock = std::move(clock); }

    int recorderMode() const { return m_mode; }
    int insertionIndex() const { return m_insertionIndex; }
    bool skipFlag() const { return m_skip; }
    int delayOption() const { return m_delayOption; }
    int delayOptionType() const { return m_delayOptionType; }
    uint32_t lastEventTime() const { return m_lastEventTime; }

    /// Enters a mode: controls, list lock, button looks, hooks and the service command.
    void setRecorderMode(int mode);

    /// A key or mouse button the hook library reported: true when it went to recordInput, false
    /// when it was ignored (idle, or a repeat of the last report, as a key held down sends).
    bool onHookKey(const HookKeyEvent& event);
    bool onHookMouse(const HookMouseEvent& event);
    /// Records one key (flag 0/1 pressed, 128/129 released) or mouse button (virtual-key 1, 2, 4,
    /// 5, 6) in the current mode. Any other flag is ignored.
    void recordInput(uint32_t virtualKey, uint32_t flag);

    // The editor's commands; `selectedRow` is the event list's selection (-1 none).
    RecordStopResult recordStop();
    ModifyResult modifyEntry(int selectedRow);
    bool insertEntries(int selectedRow);
    void deleteEntry(int selectedRow);
    bool moveUp(int selectedRow);
    bool moveDown(int selectedRow);
    void setDelayOption(int type);
    /// The delay editor committed `value` milliseconds as the delay of row `row`.
    void delayEdited(intptr_t value, intptr_t row);

    /// addMacro and deleteMacro: back to mode 0 with the hooks removed, without re-attaching.
    void forceIdle();
    /// removehook and removemousehook, when available.
    void removeHooks();

private:
    bool move(int row, int to);
    uint32_t now() const;
    int32_t delayToRecord(uint32_t now) const;

    MacroLibrary& m_library;
    RecorderView* m_view = nullptr;
    HookCalls* m_hooks = nullptr;
    Clock m_clock;
    int m_mode = Idle;
    int m_insertionIndex = -1;
    bool m_skip = false;
    int m_delayOption = 2;
    int m_delayOptionType = 0;
    uint32_t m_lastEventTime = 0;
    // The last report passed on to recordInput, key or mouse button, against which the next
    // report is checked for a repeat.
    struct LastReport {
        enum class Kind { Key, Mouse } kind = Kind::Key;
        uint32_t virtualKey = 0;
        uint32_t flag = 0;
        bool operator==(const LastReport&) const = default;
    };
    LastReport m_lastReport;
    // Keys pressed in this mode and not yet released, and keys whose press found no room.
    std::bitset<256> m_heldKeys;
    std::bitset<256> m_droppedPresses;
};

} // namespace vexa
