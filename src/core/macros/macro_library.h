#pragma once

#include "core/config/file_error.h"
#include "core/macros/event_list.h"
#include "core/macros/macro_model.h"
#include "core/macros/translatable.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

struct ConfigData;
class MacroRecorder;

/// The context under which the window translates the texts below.
inline constexpr const char* kMacroLibraryTextContext = "MacroLibrary";
/// The text of the macro name button while no macro is chosen.
inline constexpr std::string_view kNoMacroChosenText = VEXA_TRANSLATABLE("MacroLibrary", "Choose a macro");
/// The message (OK button only) when the add button is pressed with an empty name box.
inline constexpr std::string_view kEnterMacroNameText
    = VEXA_TRANSLATABLE("MacroLibrary", "Enter a name for the macro below, then press the + key to add it");
/// The messages (OK button only) for a name that cannot become a macro file, one per reason.
inline constexpr std::string_view kUnusableMacroNameText = VEXA_TRANSLATABLE("MacroLibrary",
    "The macro name cannot be used as a file name: it may not contain / or \\ or control characters; please choose "
    "another name");
inline constexpr std::string_view kReservedMacroNameText = VEXA_TRANSLATABLE(
    "MacroLibrary", "The names . and .. stand for folders and cannot name a macro file; please choose another name");
inline constexpr std::string_view kMacroNameWithExtensionText = VEXA_TRANSLATABLE("MacroLibrary",
    "A macro name may not contain \".ini\": the macro's file would be listed under another name; please choose "
    "another name");
inline constexpr std::string_view kMacroNameTooLongText
    = VEXA_TRANSLATABLE("MacroLibrary", "The macro name is too long; please choose a shorter name");

/// Whether a name can become a macro file name, and why not: a character no file name may hold, a
/// name the file system keeps for folders (".", ".."), ".ini" inside it (the folder would list the
/// file under another name), or too long for a file name or a key's name field.
enum class MacroNameCheck { Usable, Unusable, Reserved, HoldsExtension, TooLong };

/// The message the window shows for a refused name; empty for a usable one.
std::string_view macroNameMessage(MacroNameCheck check);

/// What the window shows of the library. Every call changes the window at once.
class MacroLibraryView {
public:
    virtual ~MacroLibraryView() = default;
    /// Replaces all rows of the macro name list (item data 0).
    virtual void setNameRows(const std::vector<std::string>& /*rows*/) { }
    virtual void selectNameRow(int /*row*/) { }
    virtual void setFilterText(const std::string& /*text*/) { }
    /// The macro name button's text, redrawn at once.
    virtual void setMacroButtonText(const std::string& /*text*/) { }
    virtual void setNameBoxText(const std::string& /*text*/) { }
    /// A macro bound to a key of the current profile was saved: upload the key configuration.
    /// Called once per save, however many keys use the macro.
    virtual void startKeyUpload() { }
    /// The macro file at `path` could not be written for the reason `why`; the file is as it was.
    virtual void macroFileNotSaved(const std::string& /*path*/, const FileError& /*why*/) { }
};

/// The macros the user owns: one file per macro in the macro folder, the names in name order,
/// the macro open in the editor with its event rows, and the commands that choose, add, delete,
/// filter, save, export and import macros. The window forwards its controls' commands here and
/// shows what the view is told; all of it runs on the window's thread.
class MacroLibrary {
public:
    /// NotSaved: the macro open in the editor could not be saved (the view was told). NotCreated:
    /// the new macro's file could not be written. Either way the editor keeps the macro it had.
    enum class AddStatus { Added, EmptyName, UnusableName, NameTooLong, NotSaved, NotCreated };
    struct AddResult {
        AddStatus status;
        std::string name; // the name the macro got, "(n)" included
        std::string path {}; // the new macro's file
        FileError error {}; // why it could not be written
    };
    enum class DeleteResult { Deleted, NoMacros, NothingChosen, Cancelled };
    enum class SaveResult { Saved, NothingToSave, UnusableName, NameTooLong, WriteFailed };
    /// Refused: the chosen file cannot be read or is no macro file. NotCopied: the macro folder
    /// could not take it (a file of that name exists there, or the write failed).
    enum class ImportStatus { Imported, UnusableName, NameTooLong, Refused, NotCopied };
    struct ImportResult {
        ImportStatus status;
        std::string name;
        FileError error {}; // why it was refused or not copied
        std::string target {}; // the file it was copied to, or would have been
    };

    /// `macroFolder` ends in "/".
    explicit MacroLibrary(std::string macroFolder);

    void setView(MacroLibraryView* view) { m_view = view; }
    /// The recorder that addMacro and deleteMacro stop, and the name menu's opening.
    void setRecorder(MacroRecorder* recorder) { m_recorder = recorder; }
    /// The configuration last sent to the keyboard, whose current profile decides whether a save
    /// starts a key upload; none: no upload.
    void setAppliedConfig(const ConfigData* applied) { m_applied = applied; }

    const std::string& macroFolder() const { return m_macroFolder; }
    const std::vector<std::string>& macroNames() const { return m_names; }
    /// The rows of the name list: every name, or those the filter kept.
    const std::vector<std::string>& nameRows() const { return m_rowNames; }
    /// The position in macroNames of the macro that name row `row` shows; -1 outside the rows.
    int macroOfRow(int row) const;
    /// The position in macroNames of the current macro; -1 when none.
    int currentIndex() const { return m_current; }
    CurrentMacro& currentMacro() { return m_macro; }
    const CurrentMacro& currentMacro() const { return m_macro; }
    EventList& eventList() { return m_rows; }
    const EventList& eventList() const { return m_rows; }

    /// Rebuilds macroNames from the "*.ini" files of the macro folder, the extension in any letter
    /// case (name: the file name without any ".ini"; listed once, in case-blind name order) and
    /// shows them all, emptying the filter box. False when the folder holds none
    /// (or cannot be read), or when the listing failed part way (the names found so far are kept,
    /// the list stays empty).
    bool scanMacroFolder();
    /// Shows the names that hold `text` (case-sensitive); every name for an empty text.
    void setFilter(const std::string& text);
    /// Makes the macro of name row `row` current and shows it. The window calls it only while
    /// the keys page is shown. False (nothing changes) for a row outside the list.
    bool chooseRow(int row);
    /// Makes macroNames[index] current and shows it; -1 or another index outside: false, nothing.
    bool chooseByMenu(int index);
    /// Shows CurrentMacro.name: selects its name row, puts it on the button and in the name box,
    /// loads its file and rebuilds the event rows (the last one selected).
    void showMacro();
    /// The add button: saves the current macro, then creates the empty macro named `nameBoxText`
    /// ("(n)" appended on a clash) and makes it current. A name that cannot become a file name is
    /// refused before anything else changes; when either file cannot be written, the editor keeps
    /// the macro it shows.
    AddResult addMacro(const std::string& nameBoxText);
    /// The delete button: deletes the current macro's file after `confirm` (the confirmation
    /// dialog) returned true.
    DeleteResult deleteMacro(const std::function<bool()>& confirm);
    /// Writes CurrentMacro to the file of `name` (empty: the current macro's name), rescans and,
    /// when a key of the applied configuration's current profile plays that macro, asks the view
    /// for one key upload.
    SaveResult saveMacroFile(std::string_view name = {});
    /// The file name the export dialog proposes; empty when no macro is current (no export).
    std::string exportFileName() const;
    /// Writes CurrentMacro to the chosen export path; nothing else. False when no macro is
    /// current or the write failed (`why`, when given, then says why).
    bool exportMacro(const std::string& path, FileError* why = nullptr);
    /// Copies the chosen "*.mac" file into the macro folder under its title ("(n)" appended on a
    /// clash), never over an existing file, and rescans. Only a regular file of at most
    /// kMaxReadFileBytes whose event block is readable is copied, and the copy appears whole or
    /// not at all. The imported macro does not become current.
    ImportResult importMacro(const std::string& path);
    /// Before the macro name menu opens: removes the hooks and rescans. False when there are no
    /// macros (the window shows warning 1 instead of the menu).
    bool prepareNameMenu();
    /// Puts a text on the macro name button (the recorder shows the name when recording starts).
    void showOnButton(const std::string& text);

    /// Whether `name` can become a file in this library's folder that the scan reads back as `name`.
    MacroNameCheck checkName(std::string_view name) const;

private:
    std::string freeName(const std::string& name) const;
    bool isName(std::string_view name) const;
    void showRows(std::vector<int> rows);
    bool boundToKey(std::string_view name) const;

    std::string m_macroFolder;
    std::vector<std::string> m_names;
    std::vector<int> m_rowMacros; // the macroNames position of each name row
    std::vector<std::string> m_rowNames;
    int m_current = -1;
    CurrentMacro m_macro;
    EventList m_rows;
    MacroLibraryView* m_view = nullptr;
    MacroRecorder* m_recorder = nullptr;
    const ConfigData* m_applied = nullptr;
};

} // namespace vexa
