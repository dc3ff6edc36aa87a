#pragma once

#include "core/macros/event_list.h"
#include "core/macros/macro_library.h"
#include "core/macros/macro_recorder.h"
#include "ui/warning.h"

#include <QObject>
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
/// controls. The main window owns it and forwards the commands of the macro controls to it; the
/// editor tells what it needs done outside the macro area by signals, and asks what it must know
/// through the callbacks.
class MacroEditor : public QObject, private MacroLibraryView, private EventListView, private RecorderView {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<bool(Warning kind)> askWarning; // the warning dialog; true when it ended with OK
        std::function<bool()> keysPageShown; // name rows are chosen only while the keys page shows
        FileAlerts* alerts = nullptr; // tells of macro files that could not be written or read
    };

    /// `macroFolder` ends in "/"; `programFolder` too. `hooks` and `applied` may be null.
    MacroEditor(MainSkin& skin, QWidget* window, std::string macroFolder, QString programFolder, HookCalls* hooks,
        const ConfigData* applied, Callbacks callbacks);
    ~MacroEditor() override;

    // Inspection.
    MacroLibrary& library() { return m_library; }
    MacroRecorder& recorder() { return m_recorder; }

    /// Reads the macro folder's files into the library.
    void loadLibrary();
    /// The names of the library's macros, in its order.
    const std::vector<std::string>& macroNames() const;
    /// Whether the recorder records, modifies or inserts.
    bool isRecording() const;
    /// Recording starts over with real time (the key configuration has just been shown).
    void restartWithRealTime();
    /// Stops any recording and rescans the folder for the menu of macro names; false when there
    /// is no macro to list.
    bool prepareNameMenu();
    /// Row `row` of the menu of macro names was chosen.
    void chooseFromNameMenu(int row);
    /// What the hook library heard; connected queued, as it reports on its own thread.
    void takeHookKey(const HookKeyEvent& event);
    void takeHookMouse(const HookMouseEvent& event);

    /// A left press on the macro name list (the row nearest the pointer): chooses that macro
    /// while the keys page shows.
    void nameRowClicked(int row);
    /// The delay editor of the entry list committed `value` milliseconds on `row`.
    void delayEdited(int value, int row);

    // The commands of the macro controls.
    void toggleRecording(); // skin_macro 15
    void editSelectedStep(); // 1
    void deleteSelectedStep(); // 2
    void moveSelectedStepDown(); // 3
    void moveSelectedStepUp(); // 4
    void insertAtSelectedStep(); // 5
    void addNamedMacro(); // 6
    void deleteChosenMacro(); // 7
    void setDelayOption(int type); // 11, 12, 13: types 0, 1, 2
    void applyNameFilter(); // 17
    /// The import/export menu's choice: item 0 export, 1 import.
    void takeFileMenuChoice(int item);

Q_SIGNALS:
    /// The keyboard service should play the macro keys again.
    void keyboardAttachRequested();
    /// ... stop playing them while a macro is recorded.
    void keyboardDetachRequested();
    /// The key configuration changed and goes to the keyboard.
    void keyUploadRequested();
    /// A message for the user, shown in a box with an OK button only.
    void messageForUser(const QString& text);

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
    int selectedEventRow() const;

    MainSkin& m_skin;
    QWidget* m_window;
    QString m_programFolder;
    Callbacks m_callbacks;
    MacroLibrary m_library;
    MacroRecorder m_recorder;
};

} // namespace vexa
