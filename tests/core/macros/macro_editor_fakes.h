#pragma once

#include "core/device/service_frame.h"
#include "core/macros/event_list.h"
#include "core/macros/hook_calls.h"
#include "core/macros/macro_library.h"
#include "core/macros/macro_recorder.h"

#include <string>
#include <vector>

namespace vexa::test {

/// The window side of the library as a test sees it.
class FakeLibraryView : public MacroLibraryView {
public:
    std::vector<std::string> nameRows;
    int selectedNameRow = -1;
    std::string filterText = "unchanged";
    std::string buttonText;
    std::string nameBoxText = "unchanged";
    int uploads = 0;
    std::vector<std::pair<std::string, FileError>> notSaved;

    void setNameRows(const std::vector<std::string>& rows) override
    {
        nameRows = rows;
        selectedNameRow = -1;
    }
    void selectNameRow(int row) override { selectedNameRow = row; }
    void setFilterText(const std::string& text) override { filterText = text; }
    void setMacroButtonText(const std::string& text) override { buttonText = text; }
    void setNameBoxText(const std::string& text) override { nameBoxText = text; }
    void startKeyUpload() override { ++uploads; }
    void macroFileNotSaved(const std::string& path, const FileError& why) override { notSaved.emplace_back(path, why); }
};

/// A list box that follows the event rows, as the window's list does.
class FakeEventListView : public EventListView {
public:
    std::vector<EventRow> rows;
    int selected = -1;

    void clearRows() override
    {
        rows.clear();
        selected = -1;
    }
    void insertRow(int row, const EventRow& content) override
    {
        rows.insert(rows.begin() + row, content);
        if (selected >= row)
            ++selected;
    }
    void removeRow(int row) override
    {
        rows.erase(rows.begin() + row);
        if (selected == row)
            selected = -1;
        else if (selected > row)
            --selected;
    }
    void replaceRow(int row, const EventRow& content) override { rows[static_cast<size_t>(row)] = content; }
    void selectRow(int row) override { selected = row; }
};

/// The recorder's window side: the state of the controls it sets and the frames it sends.
class FakeRecorderView : public RecorderView {
public:
    bool controlsEnabled = true;
    bool listLocked = false;
    bool modifyEnabled = true;
    bool insertEnabled = true;
    bool recordEnabled = true;
    RecordLook look = RecordLook::Record;
    int focusRequests = 0;
    int shownOption = -1;
    bool delayBoxEnabled = false;
    std::string delayBox = "0";
    PointerTarget pointer = PointerTarget::Other;
    std::vector<uint16_t> commands; // as they reach the keyboard service

    void setEditorControlsEnabled(bool enabled) override { controlsEnabled = enabled; }
    void setEventListLocked(bool locked) override { listLocked = locked; }
    void setModifyEnabled(bool enabled) override { modifyEnabled = enabled; }
    void setInsertEnabled(bool enabled) override { insertEnabled = enabled; }
    void setRecordLook(RecordLook value) override { look = value; }
    void setRecordEnabled(bool enabled) override { recordEnabled = enabled; }
    void focusEventList() override { ++focusRequests; }
    void showDelayOption(int type) override { shownOption = type; }
    void setDelayBoxEnabled(bool enabled) override { delayBoxEnabled = enabled; }
    std::string delayBoxText() const override { return delayBox; }
    PointerTarget controlUnderPointer() const override { return pointer; }
    void attachKeyboard() override { commands.push_back(kCmdAttach); }
    void detachKeyboard() override { commands.push_back(kCmdDetach); }
};

/// The hook library's exports, as a log of the calls made.
class FakeHooks : public HookCalls {
public:
    std::vector<std::string> calls;

    void installHook() override { calls.push_back("installhook"); }
    void installMouseHook() override { calls.push_back("installmousehook"); }
    void enableHook(int on) override { calls.push_back("enablehook(" + std::to_string(on) + ")"); }
    void enableMouseHook(int on) override { calls.push_back("enablemousehook(" + std::to_string(on) + ")"); }
    void removeHook() override { calls.push_back("removehook"); }
    void removeMouseHook() override { calls.push_back("removemousehook"); }
};

} // namespace vexa::test
