#pragma once

#include "core/macros/event_list.h"
#include "core/macros/macro_library.h"
#include "core/macros/macro_recorder.h"
#include "ui/warning.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace vexa {

class FileAlerts;
class HookCalls;
class MainSkin;
struct ConfigData;

/// The macro area of the keys page: the macro library and the recorder, shown on the skin's macro
/// controls. The main window owns it, forwards the commands of the macro controls and the macro
/// messages to it, and provides what lies outside the macro area through the callbacks.
class MacroEditor : private MacroLibraryView, private EventListView, private RecorderView {
public:
    struct Callbacks {
        std::function<void()> attachKeyboard; // the keyboard service plays the macro keys again
        std::function<void()> detachKeyboard; // ... stops playing them while a macro is recorded
        std::function<void()> startKeyUpload; // the key configuration upload
        std::function<bool(Warning kind)> askWarning; // the warning dialog; true when it ended with OK
        std::function<void(const QString& text)> showMessage; // a message box with an OK button only
        std::function<bool()> keysPageShown; // name rows are chosen only while the keys page shows
        FileAlerts* alerts = nullptr; // tells of macro files that could not be written or read
    };

    /// `macroFolder` ends in "/"; `programFolder` too. `hooks` and `applied` may be null.
    MacroEditor(MainSkin& skin, QWidget* window, std::string macroFolder, QString programFolder, HookCalls* hooks,
        const ConfigData* applied, Callbacks callbacks);
    ~MacroEditor() override;

    MacroLibrary& library() { return m_library; }
    MacroRecorder& recorder() { return m_recorder; }


    /// A left press on the macro name list (the row nearest the pointer): chooses that macro
    /// while the keys page shows.
    void nameRowClicked(int row);
    /// The delay editor of the entry list committed `value` milliseconds on `row`.
    void delayEdited(int value, int row);

    // The commands of the macro controls.
    void onRecordStop(); // skin_macro 15
    void onModify(); // 1
    void onDeleteEntry(); // 2
    void onMoveDown(); // 3
    void onMoveUp(); // 4
    void onInsert(); // 5
    void onAdd(); // 6
    void onDelete(); // 7
    void onDelayOption(int type); // 11, 12, 13: types 0, 1, 2
    void onFilter(); // 17
    /// The import/export menu's choice: item 0 export, 1 import.
    void onMacroFileMenu(int item);

private:
    // MacroLibraryView:
    void setNameRows(const std::vector<std::string>& rows) override;
    void selectNameRow(int row) override;
    void setFilterText(const std::string& text) override;
    void setMacroButtonText(const std::string& text) override;
    void setNameBoxText(const std::string& text) override;
    void startKeyUpload() override;
    void macroFileNotSaved(const std::string& path, const FileError& why) override;
    // EventListView:
    void clearRows() override;
    void insertRow(int row, const EventRow& content) override;
    void removeRow(int row) override;
    void replaceRow(int row, const EventRow& content) override;
    void selectRow(int row) override;
    // RecorderView:
    void setEditorControlsEnabled(bool enabled) override;
    void setEventListLocked(bool locked) override;
    void setModifyEnabled(bool enabled) override;
    void setInsertEnabled(bool enabled) override;
    void setRecordLook(RecordLook look) override;
    void setRecordEnabled(bool enabled) override;
    void focusEventList() override;
    void showDelayOption(int type) override;
    void setDelayBoxEnabled(bool enabled) override;
    std::string delayBoxText() const override;
    PointerTarget controlUnderPointer() const override;
    void attachKeyboard() override;
    void detachKeyboard() override;

    void refuseName(MacroNameCheck check);
    QWidget* macroControl(int key) const;
    QWidget* mainControl(int key) const;
    int selectedEventRow() const;

    MainSkin& m_skin;
    QWidget* m_window;
    QString m_programFolder;
    Callbacks m_callbacks;
    MacroLibrary m_library;
    MacroRecorder m_recorder;
};

} // namespace vexa
