#include "core/macros/macro_recorder.h"

#include "core/config/key_codes.h"
#include "core/config/utf16_text.h"
#include "core/macros/hook_calls.h"
#include "core/macros/macro_library.h"
#include "core/skin/decimal_text.h"

#include <algorithm>
#include <chrono>

namespace vexa {

namespace {

constexpr uint32_t kLeftButton = 1; // virtual-key of the left mouse button
constexpr uint32_t kReleased = 128;

bool isKeyFlag(uint32_t flag)
{
    return flag == 0 || flag == 1 || flag == 128 || flag == 129;
}

bool isRelease(uint32_t flag)
{
    return flag == 128 || flag == 129;
}

/// The virtual-key of a mouse button, as the key tables name the buttons.
uint32_t virtualKeyOf(HookMouseButton button)
{
    switch (button) {
    case HookMouseButton::Left:
        return 1;
    case HookMouseButton::Right:
        return 2;
    case HookMouseButton::Middle:
        return 4;
    case HookMouseButton::Extra1:
        return 5;
    case HookMouseButton::Extra2:
        return 6;
    }
    return 0;
}

} // namespace

MacroRecorder::MacroRecorder(MacroLibrary& library)
    : m_library(library)
{
}

uint32_t MacroRecorder::now() const
{
    if (m_clock)
        return m_clock();
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void MacroRecorder::setRecorderMode(int mode)
{
    m_mode = mode;
    if (m_view) {
        m_view->setEditorControlsEnabled(mode == Idle);
        m_view->setEventListLocked(mode != Idle);
    }
    switch (mode) {
    case Record:
        if (m_view) {
            m_view->setModifyEnabled(false);
            m_view->setInsertEnabled(false);
            m_view->setRecordLook(RecorderView::RecordLook::Stop);
        }
        m_library.eventList().clear();
        m_library.currentMacro().clearEvents();
        if (m_view)
            m_view->focusEventList();
        break;
    case Modify:
        if (m_view) {
            m_view->setInsertEnabled(false);
            m_view->setRecordEnabled(false);
        }
        break;
    case Insert:
        if (m_view) {
            m_view->setModifyEnabled(false);
            m_view->setInsertEnabled(false);
            m_view->setRecordLook(RecorderView::RecordLook::Stop);
        }
        break;
    default:
        if (m_view) {
            m_view->setModifyEnabled(true);
            m_view->setInsertEnabled(true);
            m_view->setRecordLook(RecorderView::RecordLook::Record);
            m_view->setRecordEnabled(true);
        }
        break;
    }

    if (mode == Idle) {
        if (m_hooks) {
            m_hooks->enableHook(0);
            m_hooks->enableMouseHook(0);
            m_hooks->removeHook();
            m_hooks->removeMouseHook();
        }
        if (m_view)
            m_view->attachKeyboard();
        return;
    }
    if (m_hooks) {
        m_hooks->installHook();
        m_hooks->installMouseHook();
        m_hooks->enableHook(1);
        m_hooks->enableMouseHook(1);
    }
    m_lastEventTime = 0;
    // The click that ended the last mode may have lost its release: the hooks go before it
    // arrives. Its skip and its press as the last report would drop the first left release and
    // the first left press of this mode, so a mode starts without either.
    m_skip = false;
    m_lastReport = {};
    m_heldKeys.reset();
    m_droppedPresses.reset();
    if (m_view)
        m_view->detachKeyboard();
}

bool MacroRecorder::onHookKey(const HookKeyEvent& event)
{
    if (m_mode == Idle)
        return false;
    const LastReport report { LastReport::Kind::Key, event.virtualKey, event.flag() };
    // A key held down repeats its report: only the first one counts.
    if (report == m_lastReport)
        return false;
    recordInput(event.virtualKey, event.flag());
    m_lastReport = report;
    return true;
}

bool MacroRecorder::onHookMouse(const HookMouseEvent& event)
{
    if (m_mode == Idle)
        return false;
    const uint32_t virtualKey = virtualKeyOf(event.button);
    const uint32_t flag = event.released ? kReleased : 0;
    const LastReport report { LastReport::Kind::Mouse, virtualKey, flag };
    // Only a press of the left, right or middle button that repeats the last report is dropped:
    // the extra buttons' presses and every release are always taken, as the hook reports them.
    const bool extra = event.button == HookMouseButton::Extra1 || event.button == HookMouseButton::Extra2;
    if (!event.released && !extra && report == m_lastReport)
        return false;
    recordInput(virtualKey, flag);
    m_lastReport = report;
    return true;
}

int32_t MacroRecorder::delayToRecord(uint32_t time) const
{
    if (m_delayOption == 2)
        return static_cast<int32_t>(time - m_lastEventTime);
    const std::string text = m_view ? m_view->delayBoxText() : std::string("0");
    return parseLeadingDecimal(utf8ToUtf16(text));
}

void MacroRecorder::recordInput(uint32_t virtualKey, uint32_t flag)
{
    if (!isKeyFlag(flag) || m_mode == Idle)
        return;
    CurrentMacro& macro = m_library.currentMacro();
    EventList& rows = m_library.eventList();

    // A click on the button that ends the mode is not part of the macro.
    if (virtualKey == kLeftButton) {
        if (flag == kReleased && m_skip) {
            m_skip = false;
            return;
        }
        if (flag != kReleased) {
            const auto target = m_view ? m_view->controlUnderPointer() : RecorderView::PointerTarget::Other;
            const bool onModeButton
                = (target == RecorderView::PointerTarget::RecordButton && (m_mode == Record || m_mode == Insert))
                || (target == RecorderView::PointerTarget::ModifyButton && m_mode == Modify);
            if (onModeButton) {
                m_skip = true;
                return;
            }
        }
    }

    const auto keyEntries = std::count_if(macro.events.begin(), macro.events.begin() + macro.count,
        [](const MacroEvent& event) { return !event.isDelay(); });
    if (keyEntries >= kMacroEvents)
        return;
    const uint32_t code = codeOfVirtualKey(virtualKey);
    const bool adds = m_mode == Record || m_mode == Insert;
    const bool release = isRelease(flag);
    const bool held = code < m_heldKeys.size() && m_heldKeys.test(code);
    int room = 0; // entries this event may use; the releases of the keys held down stay free
    int needed = 1;
    if (adds) {
        // The release of a press that found no room would pair with nothing.
        if (release && !held && code < m_droppedPresses.size() && m_droppedPresses.test(code)) {
            m_droppedPresses.reset(code);
            return;
        }
        const int owed = static_cast<int>(m_heldKeys.count()) - (release && held ? 1 : 0);
        room = kMacroEvents - macro.count - owed;
        // A new key down needs room for its release too, so a full macro never leaves a key held.
        needed = !release && !held ? 2 : 1;
        if (room < needed) {
            if (!release && code < m_droppedPresses.size())
                m_droppedPresses.set(code);
            return;
        }
    }
    if (m_mode == Insert && (m_insertionIndex < 0 || m_insertionIndex >= macro.count))
        return;

    const uint32_t time = now();

    // A delay goes in only together with the event after it, so that a full macro never ends in a
    // delay whose event was lost.
    if (adds && macro.count >= 1 && m_delayOption >= 1 && room > needed) {
        if (m_lastEventTime == 0)
            m_lastEventTime = time;
        const int32_t delay = delayToRecord(time);
        if (delay != 0) {
            const MacroEvent entry { delay, kMacroDelayCode };
            if (m_mode == Record) {
                macro.appendEvent(entry);
                rows.append(loadedEventRow(entry));
            } else if (macro.insertEventAfter(m_insertionIndex, entry)) {
                rows.insert(m_insertionIndex + 1, loadedEventRow(entry));
                ++m_insertionIndex;
            }
        }
    }
    if (adds && code < m_heldKeys.size()) {
        m_heldKeys.set(code, !release);
        if (!release)
            m_droppedPresses.reset(code);
    }

    const MacroEvent entry { isRelease(flag) ? 0 : 1, code };
    if (m_mode == Record) {
        if (macro.appendEvent(entry)) {
            rows.append(loadedEventRow(entry));
            rows.select(macro.count - 1);
        }
    } else if (m_mode == Insert) {
        if (macro.insertEventAfter(m_insertionIndex, entry)) {
            rows.insert(m_insertionIndex + 1, loadedEventRow(entry));
            rows.select(m_insertionIndex + 1);
            ++m_insertionIndex;
        }
    } else if (m_mode == Modify) {
        const int index = m_insertionIndex;
        if (index >= 0 && index < macro.count && !macro.events[static_cast<size_t>(index)].isDelay()) {
            const int partner = macro.findPartner(index);
            macro.events[static_cast<size_t>(index)].code = code;
            rows.replace(index, rekeyedEventRow(macro.events[static_cast<size_t>(index)]));
            if (partner >= 0) {
                macro.events[static_cast<size_t>(partner)].code = code;
                rows.replace(partner, rekeyedEventRow(macro.events[static_cast<size_t>(partner)]));
            }
            rows.select(index);
        }
    }
    m_lastEventTime = time;
}

MacroRecorder::RecordStopResult MacroRecorder::recordStop()
{
    if (m_mode == Record || m_mode == Insert) {
        setRecorderMode(Idle);
        m_insertionIndex = -1;
        m_library.saveMacroFile();
        return RecordStopResult::Stopped;
    }
    const std::string name = m_library.currentMacro().name;
    if (name.empty())
        return RecordStopResult::NoMacro;
    m_library.showOnButton(name);
    m_library.saveMacroFile();
    setRecorderMode(Record);
    return RecordStopResult::Started;
}

MacroRecorder::ModifyResult MacroRecorder::modifyEntry(int selectedRow)
{
    const CurrentMacro& macro = m_library.currentMacro();
    if (selectedRow < 0 || selectedRow >= macro.count)
        return ModifyResult::Nothing;
    if (macro.events[static_cast<size_t>(selectedRow)].isDelay())
        return ModifyResult::OpenDelayEditor;
    if (m_mode == Modify) {
        m_insertionIndex = -1;
        setRecorderMode(Idle);
        m_library.saveMacroFile();
        return ModifyResult::Ended;
    }
    m_insertionIndex = selectedRow;
    setRecorderMode(Modify);
    return ModifyResult::Started;
}

bool MacroRecorder::insertEntries(int selectedRow)
{
    if (selectedRow < 0 || selectedRow >= m_library.currentMacro().count)
        return false;
    m_insertionIndex = selectedRow;
    setRecorderMode(Insert);
    return true;
}

void MacroRecorder::deleteEntry(int selectedRow)
{
    CurrentMacro& macro = m_library.currentMacro();
    EventList& rows = m_library.eventList();
    const int r = selectedRow;
    if (r >= 0 && r < macro.count) {
        const int partner = macro.findPartner(r);
        // The later entry of a pair goes first, so that the earlier index stays valid.
        const int first = macro.events[static_cast<size_t>(r)].value == 1 ? partner : r;
        const int second = first == r ? partner : r;
        for (int index : { first, second }) {
            if (index < 0 || index >= macro.count)
                continue;
            macro.deleteEvent(index);
            rows.remove(index);
        }
        const int select = r == 0 ? 0 : r - 1;
        rows.select(select < macro.count ? select : -1);
    }
    m_library.saveMacroFile();
}

bool MacroRecorder::move(int row, int to)
{
    CurrentMacro& macro = m_library.currentMacro();
    EventList& rows = m_library.eventList();
    if (!macro.swapEvents(row, to))
        return false;
    const EventRow content = rows.rows().at(static_cast<size_t>(row));
    rows.remove(row);
    rows.insert(to, content);
    rows.select(to);
    m_library.saveMacroFile();
    return true;
}

bool MacroRecorder::moveUp(int selectedRow)
{
    if (!m_library.currentMacro().canMoveUp(selectedRow))
        return false;
    return move(selectedRow, selectedRow - 1);
}

bool MacroRecorder::moveDown(int selectedRow)
{
    if (!m_library.currentMacro().canMoveDown(selectedRow))
        return false;
    return move(selectedRow, selectedRow + 1);
}

void MacroRecorder::setDelayOption(int type)
{
    if (type < 0 || type > 2)
        return;
    if (m_view) {
        m_view->showDelayOption(type);
        m_view->setDelayBoxEnabled(type == 1);
    }
    m_delayOptionType = type;
    m_delayOption = 2 - type;
}

void MacroRecorder::delayEdited(intptr_t value, intptr_t row)
{
    CurrentMacro& macro = m_library.currentMacro();
    if (row < 0 || row >= macro.count)
        return;
    MacroEvent& entry = macro.events[static_cast<size_t>(row)];
    // Only a delay has milliseconds; a key entry keeps its value and its row shows it again.
    if (!entry.isDelay()) {
        m_library.eventList().replace(static_cast<int>(row), loadedEventRow(entry));
        return;
    }
    entry.value = static_cast<int32_t>(std::clamp<intptr_t>(value, INT32_MIN, INT32_MAX));
    m_library.eventList().replace(static_cast<int>(row), loadedEventRow(entry));
    m_library.saveMacroFile();
}

void MacroRecorder::forceIdle()
{
    removeHooks();
    m_lastEventTime = 0;
    m_mode = Idle;
    if (m_view)
        m_view->setEventListLocked(false);
}

void MacroRecorder::removeHooks()
{
    if (!m_hooks)
        return;
    m_hooks->removeHook();
    m_hooks->removeMouseHook();
}

} // namespace vexa
