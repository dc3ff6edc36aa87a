// SPDX-License-Identifier: GPL-3.0-or-later
// The macro recorder: hook reports turned into entries and rows with each delay option, the
// editor's commands, and the bounds that keep the entries and the rows in step.
#include "core/macros/macro_editor_fakes.h"
#include "support/macro_test_folder.h"

#include "core/config/ini_file.h"
#include "core/config/key_codes.h"
#include "core/macros/macro_file.h"
#include "core/macros/macro_library.h"
#include "core/macros/macro_recorder.h"
#include "core/device/service_frame.h"

#include <memory>

namespace vexa {
namespace {

using test::FakeEventListView;
using test::FakeHooks;
using test::FakeLibraryView;
using test::FakeRecorderView;
using Target = RecorderView::PointerTarget;

constexpr intptr_t kVkA = 0x41;
constexpr intptr_t kVkB = 0x42;
constexpr intptr_t kVkC = 0x43;
constexpr intptr_t kVkD = 0x44;
constexpr uint32_t kLeftCode = 240;

uint32_t code(intptr_t virtualKey)
{
    return codeOfVirtualKey(static_cast<uint32_t>(virtualKey));
}

MacroEvent press(intptr_t virtualKey)
{
    return { 1, code(virtualKey) };
}

MacroEvent release(intptr_t virtualKey)
{
    return { 0, code(virtualKey) };
}

MacroEvent delay(int32_t ms)
{
    return { ms, kMacroDelayCode };
}

class MacroRecorderTest : public test::MacroFolderTest {
protected:
    void SetUp() override
    {
        MacroFolderTest::SetUp();
        m_library = std::make_unique<MacroLibrary>(macroFolder());
        m_library->setView(&libraryView);
        m_library->eventList().setView(&list);
        m_recorder = std::make_unique<MacroRecorder>(*m_library);
        m_recorder->setView(&view);
        m_recorder->setHooks(&hooks);
        m_recorder->setClock([this] { return clock; });
        m_library->setRecorder(m_recorder.get());
        ASSERT_EQ(m_library->addMacro("m").status, MacroLibrary::AddStatus::Added);
        hooks.calls.clear();
    }

    MacroLibrary& library() { return *m_library; }
    MacroRecorder& recorder() { return *m_recorder; }
    const CurrentMacro& macro() const { return m_library->currentMacro(); }

    /// Makes the current macro hold these entries, as a chosen macro does.
    void loadMacro(const std::vector<MacroEvent>& entries)
    {
        CurrentMacro file;
        for (const MacroEvent& entry : entries)
            file.appendEvent(entry);
        ASSERT_TRUE(writeMacroFile(macroFolder() + "m.ini", file));
        m_library->showMacro();
    }

    std::vector<MacroEvent> entries() const
    {
        return { macro().events.begin(), macro().events.begin() + macro().count };
    }

    /// The entries in the macro file.
    std::vector<MacroEvent> savedEntries() const
    {
        const IniFile file(macroFolder() + "m.ini");
        MacroEvents events {};
        readMacroEvents(file, events);
        return { events.begin(), events.begin() + readMacroCount(file) };
    }

    /// Rows and entries in step: one row per entry, each showing its entry, the window's list alike.
    void expectInStep() const
    {
        ASSERT_EQ(m_library->eventList().size(), macro().count);
        ASSERT_EQ(list.rows, m_library->eventList().rows());
        for (int i = 0; i < macro().count; ++i)
            EXPECT_EQ(list.rows[static_cast<size_t>(i)].text, eventText(macro().events[static_cast<size_t>(i)])) << i;
        for (int i = macro().count; i < kMacroEvents; ++i)
            ASSERT_EQ(macro().events[static_cast<size_t>(i)], MacroEvent {}) << i;
    }

    /// Every key or button that goes down is released later in the macro.
    void expectEveryPressReleased() const
    {
        for (int i = 0; i < macro().count; ++i) {
            const MacroEvent& entry = macro().events[static_cast<size_t>(i)];
            if (!entry.isDelay() && entry.value == 1) {
                EXPECT_GE(macro().findPartner(i), 0) << "entry " << i << " stays down";
            }
        }
    }

    /// A key report; `flag` 0/1 pressed, 128/129 released (bit 0: an extended key).
    void key(intptr_t virtualKey, intptr_t flag, uint32_t at)
    {
        clock = at;
        recorder().onHookKey(keyEvent(virtualKey, flag));
    }
    void mouse(HookMouseButton button, bool released, uint32_t at)
    {
        clock = at;
        recorder().onHookMouse({ button, released });
    }
    static HookKeyEvent keyEvent(intptr_t virtualKey, intptr_t flag)
    {
        return { static_cast<uint32_t>(virtualKey), (flag & 128) != 0, (flag & 1) != 0 };
    }
    /// A left click (press and release) with the pointer over `target`.
    void click(Target target, uint32_t at)
    {
        view.pointer = target;
        mouse(HookMouseButton::Left, false, at);
        mouse(HookMouseButton::Left, true, at + 30);
        view.pointer = Target::Other;
    }

    FakeLibraryView libraryView;
    FakeEventListView list;
    FakeRecorderView view;
    FakeHooks hooks;
    uint32_t clock = 5000;

private:
    std::unique_ptr<MacroLibrary> m_library;
    std::unique_ptr<MacroRecorder> m_recorder;
};

TEST_F(MacroRecorderTest, EnteringAndLeavingAModeSwitchesHooksControlsAndTheService)
{
    loadMacro({ press(kVkA), release(kVkA) });
    EXPECT_EQ(recorder().recordStop(), MacroRecorder::RecordStopResult::Started);

    EXPECT_EQ(recorder().recorderMode(), MacroRecorder::Record);
    EXPECT_EQ(hooks.calls,
        (std::vector<std::string> { "installhook", "installmousehook", "enablehook(1)", "enablemousehook(1)" }));
    EXPECT_EQ(view.commands, (std::vector<uint16_t> { kCmdDetach }));
    EXPECT_FALSE(view.controlsEnabled);
    EXPECT_TRUE(view.listLocked);
    EXPECT_FALSE(view.modifyEnabled);
    EXPECT_FALSE(view.insertEnabled);
    EXPECT_EQ(view.look, RecorderView::RecordLook::Stop);
    EXPECT_EQ(view.focusRequests, 1);
    EXPECT_EQ(libraryView.buttonText, "m");
    // Recording starts the macro afresh.
    EXPECT_EQ(macro().count, 0);
    expectInStep();

    hooks.calls.clear();
    EXPECT_EQ(recorder().recordStop(), MacroRecorder::RecordStopResult::Stopped);
    EXPECT_EQ(recorder().recorderMode(), MacroRecorder::Idle);
    EXPECT_EQ(hooks.calls,
        (std::vector<std::string> { "enablehook(0)", "enablemousehook(0)", "removehook", "removemousehook" }));
    EXPECT_EQ(view.commands, (std::vector<uint16_t> { kCmdDetach, kCmdAttach }));
    EXPECT_TRUE(view.controlsEnabled);
    EXPECT_FALSE(view.listLocked);
    EXPECT_TRUE(view.modifyEnabled);
    EXPECT_TRUE(view.insertEnabled);
    EXPECT_TRUE(view.recordEnabled);
    EXPECT_EQ(view.look, RecorderView::RecordLook::Record);
    EXPECT_TRUE(savedEntries().empty());
}

TEST_F(MacroRecorderTest, RecordWithoutACurrentMacroAsksForOne)
{
    library().deleteMacro([] { return true; });
    view.commands.clear();
    EXPECT_EQ(recorder().recordStop(), MacroRecorder::RecordStopResult::NoMacro);
    EXPECT_EQ(recorder().recorderMode(), MacroRecorder::Idle);
    EXPECT_TRUE(view.commands.empty());
}

TEST_F(MacroRecorderTest, RealTimeDelaysAndTheRecordButtonClickLeftOut)
{
    recorder().setDelayOption(0);
    recorder().recordStop();
    key(kVkA, 0, 1000);
    key(kVkA, 0, 1040); // auto-repeat of the held key
    key(kVkA, 128, 1150);
    click(Target::Other, 1400);
    click(Target::RecordButton, 2000);

    const std::vector<MacroEvent> expected { press(kVkA), delay(150), release(kVkA), delay(250), { 1, kLeftCode },
        delay(30), { 0, kLeftCode } };
    EXPECT_EQ(entries(), expected);
    EXPECT_FALSE(recorder().skipFlag());
    expectInStep();
    EXPECT_EQ(list.rows[0].icon, kBmpEventDown);
    EXPECT_EQ(list.rows[1], (EventRow { "150 MS", kBmpEventDelay }));
    EXPECT_EQ(list.rows[2].icon, kBmpEventUp);
    EXPECT_EQ(list.selected, 6);

    recorder().recordStop();
    EXPECT_EQ(savedEntries(), expected);
}

TEST_F(MacroRecorderTest, AStopClickWhoseReleaseCameTooLateDropsNothingNextTime)
{
    recorder().setDelayOption(0); // real time
    recorder().recordStop();
    view.pointer = Target::RecordButton;
    mouse(HookMouseButton::Left, false, 100); // the press on the stop button; its release arrives after the stop
    view.pointer = Target::Other;
    EXPECT_TRUE(recorder().skipFlag());
    recorder().recordStop();
    EXPECT_FALSE(recorder().onHookMouse({ HookMouseButton::Left, true }));

    recorder().recordStop();
    EXPECT_FALSE(recorder().skipFlag());
    click(Target::Other, 500);
    EXPECT_EQ(entries(), (std::vector<MacroEvent> { { 1, kLeftCode }, delay(30), { 0, kLeftCode } }));
    expectInStep();
}

TEST_F(MacroRecorderTest, FixedAndNoDelays)
{
    struct Case {
        int type;
        std::string box;
        std::vector<MacroEvent> expected;
    };
    const Case cases[] = {
        { 1, "250",
            { press(kVkB), delay(250), release(kVkB), delay(250), { 1, kLeftCode }, delay(250), { 0, kLeftCode } } },
        { 1, "0", { press(kVkB), release(kVkB), { 1, kLeftCode }, { 0, kLeftCode } } },
        { 2, "250", { press(kVkB), release(kVkB), { 1, kLeftCode }, { 0, kLeftCode } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 1000 + std::stoi(c.box));
        recorder().setDelayOption(c.type);
        EXPECT_EQ(recorder().delayOption(), 2 - c.type);
        EXPECT_EQ(view.shownOption, c.type);
        EXPECT_EQ(view.delayBoxEnabled, c.type == 1);
        view.delayBox = c.box;
        recorder().recordStop();
        key(kVkB, 1, 100); // flag 1: an extended key, still a press
        key(kVkB, 129, 170);
        click(Target::RecordButton, 300); // the click that stops is not recorded
        click(Target::Other, 900);
        EXPECT_EQ(entries(), c.expected);
        expectInStep();
        recorder().recordStop();
        EXPECT_EQ(savedEntries(), c.expected);
    }
}

TEST_F(MacroRecorderTest, FlagsOtherThanPressAndReleaseAreIgnored)
{
    recorder().setDelayOption(2); // no delays
    recorder().recordStop();
    for (intptr_t flag : { 2, 64, 127, 130, 255, 256, -1 }) {
        SCOPED_TRACE(flag);
        recorder().recordInput(static_cast<uint32_t>(kVkC), static_cast<uint32_t>(flag));
    }
    EXPECT_EQ(macro().count, 0);
    expectInStep();
    // A key held down repeats its report: one press is taken; an extended key's flag differs.
    EXPECT_TRUE(recorder().onHookKey(keyEvent(kVkC, 0)));
    EXPECT_FALSE(recorder().onHookKey(keyEvent(kVkC, 0)));
    EXPECT_TRUE(recorder().onHookKey(keyEvent(kVkC, 128)));
    EXPECT_FALSE(recorder().onHookKey(keyEvent(kVkC, 128)));
    EXPECT_EQ(entries(), (std::vector<MacroEvent> { press(kVkC), release(kVkC) }));
    expectInStep();
}

TEST_F(MacroRecorderTest, MouseMessagesMapToButtons)
{
    recorder().setDelayOption(2); // no delays
    recorder().recordStop();
    struct Case {
        HookMouseButton button;
        uint32_t code;
        bool repeatedPressDropped; // the extra buttons' presses are never taken as repeats
    };
    const Case cases[] = { { HookMouseButton::Left, 240, true }, { HookMouseButton::Right, 241, true },
        { HookMouseButton::Middle, 242, true }, { HookMouseButton::Extra1, 243, false },
        { HookMouseButton::Extra2, 244, false } };
    std::vector<MacroEvent> expected;
    for (const Case& c : cases) {
        EXPECT_TRUE(recorder().onHookMouse({ c.button, false }));
        expected.push_back({ 1, c.code });
        EXPECT_EQ(recorder().onHookMouse({ c.button, false }), !c.repeatedPressDropped);
        if (!c.repeatedPressDropped)
            expected.push_back({ 1, c.code });
        EXPECT_TRUE(recorder().onHookMouse({ c.button, true }));
        expected.push_back({ 0, c.code });
        // A release is never a repeat.
        EXPECT_TRUE(recorder().onHookMouse({ c.button, true }));
        expected.push_back({ 0, c.code });
    }
    EXPECT_EQ(entries(), expected);
    expectInStep();
}

TEST_F(MacroRecorderTest, NothingIsTakenWhileIdle)
{
    EXPECT_FALSE(recorder().onHookKey(keyEvent(kVkA, 0)));
    EXPECT_FALSE(recorder().onHookMouse({ HookMouseButton::Left, false }));
    EXPECT_EQ(macro().count, 0);
}

TEST_F(MacroRecorderTest, InsertAfterEntryZeroPutsTheNewEntriesBetween)
{
    loadMacro({ press(kVkA), release(kVkA), press(kVkB) });
    recorder().setDelayOption(1);
    view.delayBox = "20";

    EXPECT_FALSE(recorder().insertEntries(-1));
    EXPECT_FALSE(recorder().insertEntries(3));
    EXPECT_EQ(recorder().recorderMode(), MacroRecorder::Idle);
    ASSERT_TRUE(recorder().insertEntries(0));
    EXPECT_EQ(recorder().recorderMode(), MacroRecorder::Insert);
    EXPECT_EQ(view.look, RecorderView::RecordLook::Stop);
    EXPECT_FALSE(view.modifyEnabled);
    key(kVkC, 0, 100);
    key(kVkC, 128, 200);
    EXPECT_EQ(list.selected, 4);
    click(Target::RecordButton, 300);

    const std::vector<MacroEvent> expected { press(kVkA), delay(20), press(kVkC), delay(20), release(kVkC),
        release(kVkA), press(kVkB) };
    EXPECT_EQ(entries(), expected);
    expectInStep();
    EXPECT_EQ(recorder().recordStop(), MacroRecorder::RecordStopResult::Stopped);
    EXPECT_EQ(recorder().insertionIndex(), -1);
    EXPECT_EQ(savedEntries(), expected);
}

TEST_F(MacroRecorderTest, ModifyReKeysAPairOrALonePress)
{
    loadMacro({ press(kVkA), delay(10), release(kVkA), press(kVkB) });

    EXPECT_EQ(recorder().modifyEntry(-1), MacroRecorder::ModifyResult::Nothing);
    EXPECT_EQ(recorder().modifyEntry(1), MacroRecorder::ModifyResult::OpenDelayEditor);
    EXPECT_EQ(recorder().recorderMode(), MacroRecorder::Idle);

    ASSERT_EQ(recorder().modifyEntry(0), MacroRecorder::ModifyResult::Started);
    EXPECT_EQ(recorder().recorderMode(), MacroRecorder::Modify);
    EXPECT_TRUE(view.modifyEnabled);
    EXPECT_FALSE(view.recordEnabled);
    EXPECT_FALSE(view.insertEnabled);
    key(kVkC, 0, 100);
    key(kVkC, 128, 150);
    click(Target::ModifyButton, 200); // the click that ends modify mode
    EXPECT_EQ(entries(), (std::vector<MacroEvent> { press(kVkC), delay(10), release(kVkC), press(kVkB) }));
    EXPECT_EQ(list.rows[2], (EventRow { std::string(keyName(code(kVkC))), kBmpEventUp }));
    EXPECT_EQ(list.selected, 0);
    expectInStep();
    EXPECT_EQ(recorder().modifyEntry(0), MacroRecorder::ModifyResult::Ended);
    EXPECT_EQ(recorder().recorderMode(), MacroRecorder::Idle);
    EXPECT_EQ(savedEntries(), entries());

    // A press without its release: only that row changes.
    ASSERT_EQ(recorder().modifyEntry(3), MacroRecorder::ModifyResult::Started);
    key(kVkD, 0, 300);
    EXPECT_EQ(entries(), (std::vector<MacroEvent> { press(kVkC), delay(10), release(kVkC), press(kVkD) }));
    expectInStep();
}

TEST_F(MacroRecorderTest, DeleteRemovesAPairAndSelectsTheRowAbove)
{
    struct Case {
        std::vector<MacroEvent> before;
        int row;
        std::vector<MacroEvent> after;
        int selected;
    };
    const Case cases[] = {
        // A release at 5 whose press is at 2: both go; row 4 exists afterwards.
        { { press(kVkA), release(kVkA), press(kVkB), delay(5), press(kVkC), release(kVkB), release(kVkC), press(kVkD) },
            5, { press(kVkA), release(kVkA), delay(5), press(kVkC), release(kVkC), press(kVkD) }, 4 },
        // The same, but now the list is too short for row 4.
        { { press(kVkA), release(kVkA), press(kVkB), delay(5), press(kVkC), release(kVkB) }, 5,
            { press(kVkA), release(kVkA), delay(5), press(kVkC) }, -1 },
        // A press deletes its release too; row 0 is selected when the first row went.
        { { press(kVkA), delay(5), release(kVkA), press(kVkB) }, 0, { delay(5), press(kVkB) }, 0 },
        // A delay or a lone press goes alone.
        { { press(kVkA), delay(5), release(kVkA) }, 1, { press(kVkA), release(kVkA) }, 0 },
        { { press(kVkA), press(kVkB) }, 1, { press(kVkA) }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        loadMacro(c.before);
        recorder().deleteEntry(c.row);
        EXPECT_EQ(entries(), c.after);
        EXPECT_EQ(list.selected, c.selected);
        expectInStep();
        EXPECT_EQ(savedEntries(), c.after);
    }
}

TEST_F(MacroRecorderTest, DeleteWithoutASelectionStillSaves)
{
    loadMacro({ press(kVkA), release(kVkA) });
    library().currentMacro().events[1] = release(kVkB); // changed in memory only
    recorder().deleteEntry(-1);
    EXPECT_EQ(savedEntries(), (std::vector<MacroEvent> { press(kVkA), release(kVkB) }));
}

TEST_F(MacroRecorderTest, MovesStopAtThePartnerAndAtTheEnds)
{
    const std::vector<MacroEvent> start { press(kVkA), release(kVkA), delay(7), press(kVkB) };
    struct Case {
        bool up;
        int row;
        bool moves;
    };
    const Case cases[] = {
        { true, 0, false }, // the first entry
        { true, 1, false }, // a release right below its press
        { false, 0, false }, // a press right above its release
        { false, 3, false }, // the last entry, a press without release
        { true, 3, true },
        { false, 2, true },
        { true, 2, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.up ? "up " : "down ") << c.row);
        loadMacro(start);
        const std::string fileBefore = readText(macroFolder() + "m.ini");
        list.selected = c.row;
        const bool moved = c.up ? recorder().moveUp(c.row) : recorder().moveDown(c.row);
        EXPECT_EQ(moved, c.moves);
        if (!c.moves) {
            EXPECT_EQ(entries(), start);
            EXPECT_EQ(readText(macroFolder() + "m.ini"), fileBefore);
            EXPECT_EQ(list.selected, c.row);
            continue;
        }
        const int to = c.up ? c.row - 1 : c.row + 1;
        std::vector<MacroEvent> expected = start;
        std::swap(expected[static_cast<size_t>(c.row)], expected[static_cast<size_t>(to)]);
        EXPECT_EQ(entries(), expected);
        EXPECT_EQ(list.selected, to);
        expectInStep();
        EXPECT_EQ(savedEntries(), expected);
    }
}

TEST_F(MacroRecorderTest, InPlaceDelayEditChangesTheEntryAndSaves)
{
    loadMacro({ press(kVkA), delay(250), release(kVkA) });
    // The list box has already shown the new text; the message changes the entry.
    recorder().delayEdited(1200, 1);
    EXPECT_EQ(entries(), (std::vector<MacroEvent> { press(kVkA), delay(1200), release(kVkA) }));
    EXPECT_EQ(list.rows[1], (EventRow { "1200 MS", kBmpEventDelay }));
    expectInStep();
    EXPECT_EQ(savedEntries(), entries());

    recorder().delayEdited(0, 1);
    EXPECT_EQ(savedEntries()[1], delay(0));

    // A key row keeps its entry and shows it again; rows outside the list change nothing.
    list.rows[0] = { "99 MS", kBmpEventDelay };
    recorder().delayEdited(99, 0);
    recorder().delayEdited(5, 3);
    recorder().delayEdited(5, -1);
    EXPECT_EQ(entries(), (std::vector<MacroEvent> { press(kVkA), delay(0), release(kVkA) }));
    expectInStep();
}

TEST_F(MacroRecorderTest, RecordingStopsAtTheThousandthEntryCountingDelays)
{
    recorder().setDelayOption(1);
    view.delayBox = "5";
    recorder().recordStop();
    // Each key after the first brings a delay: the macro fills with entries and delays alike.
    uint32_t time = 100;
    for (int i = 0; i < 700; ++i) {
        key(kVkA, i % 2 == 0 ? 0 : 128, time);
        time += 10;
        ASSERT_LE(macro().count, kMacroEvents);
    }
    // The last press that would have fit had no room left for its release: it was left out.
    EXPECT_EQ(macro().count, kMacroEvents - 1);
    EXPECT_EQ(macro().events[static_cast<size_t>(macro().count - 1)], release(kVkA));
    expectEveryPressReleased();
    expectInStep();
    const std::vector<MacroEvent> full = entries();
    key(kVkB, 0, time);
    key(kVkB, 128, time + 10);
    EXPECT_EQ(entries(), full);
    expectInStep();
    recorder().recordStop();
    EXPECT_EQ(savedEntries(), full);

    // Insert mode into the full macro adds nothing either.
    ASSERT_TRUE(recorder().insertEntries(0));
    key(kVkC, 0, time + 50);
    key(kVkC, 128, time + 60);
    EXPECT_EQ(entries(), full);
    expectInStep();
}

// Near the end of the 1000 entries a key goes down only while the releases of every key held
// down still fit; the release of a press that was left out is left out too.
TEST_F(MacroRecorderTest, NearlyFullMacroNeverKeepsAKeyHeldDown)
{
    struct Case {
        const char* name;
        int freeEntries;
        const char* delayBox; // fixed delays of this length
        std::vector<std::pair<intptr_t, intptr_t>> input; // virtual-key, flag
        std::vector<MacroEvent> inserted;
    };
    const Case cases[] = {
        { "one entry free: no room for a pair", 1, "0", { { kVkA, 0 }, { kVkA, 128 } }, {} },
        { "two free: the pair without its delays", 2, "30", { { kVkC, 0 }, { kVkC, 128 } },
            { press(kVkC), release(kVkC) } },
        { "three free: one delay before the press", 3, "30", { { kVkA, 0 }, { kVkA, 128 } },
            { delay(30), press(kVkA), release(kVkA) } },
        { "a chord: the third key finds no room", 4, "0",
            { { kVkA, 0 }, { kVkB, 0 }, { kVkC, 0 }, { kVkC, 128 }, { kVkB, 128 }, { kVkA, 128 } },
            { press(kVkA), press(kVkB), release(kVkB), release(kVkA) } },
        { "a press left out does not stop the held key's release", 3, "0",
            { { kVkA, 0 }, { kVkB, 0 }, { kVkA, 128 }, { kVkB, 128 } }, { press(kVkA), release(kVkA) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int filled = kMacroEvents - c.freeEntries;
        std::vector<MacroEvent> before;
        for (int i = 0; i + 1 < filled; i += 2) {
            before.push_back(press(kVkD));
            before.push_back(release(kVkD));
        }
        if (filled % 2 == 1)
            before.push_back(delay(7));
        loadMacro(before);
        recorder().setDelayOption(1);
        view.delayBox = c.delayBox;
        ASSERT_TRUE(recorder().insertEntries(0));
        uint32_t time = 100;
        for (const auto& [virtualKey, flag] : c.input)
            key(virtualKey, flag, time += 10);
        recorder().recordStop();

        std::vector<MacroEvent> expected = before;
        expected.insert(expected.begin() + 1, c.inserted.begin(), c.inserted.end());
        EXPECT_EQ(entries(), expected);
        expectEveryPressReleased();
        expectInStep();
    }
}

TEST_F(MacroRecorderTest, AThousandKeyEntriesDropFurtherInput)
{
    std::vector<MacroEvent> full;
    for (int i = 0; i < kMacroEvents; ++i)
        full.push_back(i % 2 == 0 ? press(kVkA) : release(kVkA));
    loadMacro(full);
    ASSERT_TRUE(recorder().modifyEntry(0) == MacroRecorder::ModifyResult::Started);
    const uint32_t before = recorder().lastEventTime();
    key(kVkB, 0, 100);
    EXPECT_EQ(entries(), full);
    EXPECT_EQ(recorder().lastEventTime(), before);
}

TEST_F(MacroRecorderTest, AddAndDeleteForceTheRecorderIdleWithoutReattaching)
{
    recorder().recordStop();
    view.commands.clear();
    hooks.calls.clear();
    library().addMacro("next");
    EXPECT_EQ(recorder().recorderMode(), MacroRecorder::Idle);
    EXPECT_FALSE(view.listLocked);
    EXPECT_EQ(recorder().lastEventTime(), 0u);
    EXPECT_EQ(hooks.calls, (std::vector<std::string> { "removehook", "removemousehook" }));
    EXPECT_TRUE(view.commands.empty());
}

} // namespace
} // namespace vexa
