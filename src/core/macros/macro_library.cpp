#include "core/macros/macro_library.h"

#include "core/config/config_model.h"
#include "core/config/ini_file.h"
#include "core/config/safe_file.h"
#include "core/config/utf16_text.h"
#include "core/macros/macro_file.h"
#include "core/macros/macro_path.h"
#include "core/macros/macro_recorder.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace vexa {

namespace {

constexpr std::string_view kMacroExtension = ".ini";
constexpr std::string_view kExportExtension = ".mac";

bool isMacroFile(const fs::directory_entry& entry)
{
    if (!isMacroFileName(entry.path().filename().string()))
        return false;
    std::error_code error;
    return !entry.is_directory(error);
}

/// A byte as a case-blind file system compares it: ASCII letters as capitals.
unsigned char foldedByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

/// Name order as a case-blind file system lists a folder: letters compared as capitals; names
/// that differ only in case follow byte order, so the order never depends on the listing.
bool comesBefore(const std::string& a, const std::string& b)
{
    const auto [atA, atB] = std::mismatch(
        a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return foldedByte(x) == foldedByte(y); });
    if (atA == a.end() || atB == b.end()) {
        if (a.size() != b.size())
            return a.size() < b.size();
        return a < b;
    }
    return foldedByte(*atA) < foldedByte(*atB);
}

} // namespace

std::string_view macroNameMessage(MacroNameCheck check)
{
    switch (check) {
    case MacroNameCheck::Usable:
        return {};
    case MacroNameCheck::Unusable:
        return kUnusableMacroNameText;
    case MacroNameCheck::Reserved:
        return kReservedMacroNameText;
    case MacroNameCheck::HoldsExtension:
        return kMacroNameWithExtensionText;
    case MacroNameCheck::TooLong:
        return kMacroNameTooLongText;
    }
    return {};
}

MacroLibrary::MacroLibrary(std::string macroFolder)
    : m_macroFolder(std::move(macroFolder))
{
}

MacroNameCheck MacroLibrary::checkName(std::string_view name) const
{
    // A key keeps the name of its macro in a 50-unit field: a longer name would be cut there and
    // the key would never find its file again.
    if (name == "." || name == "..")
        return MacroNameCheck::Reserved;
    // The scan would list the file of such a name under another name, whose file does not exist.
    if (!readsBackAsMacroName(name))
        return MacroNameCheck::HoldsExtension;
    if (macroPath(m_macroFolder, name))
        return utf8ToUtf16(name).size() < kTextFieldUnits ? MacroNameCheck::Usable : MacroNameCheck::TooLong;
    const size_t fileName = name.size() + kMacroExtension.size();
    if (!name.empty() && (fileName > NAME_MAX || m_macroFolder.size() + fileName >= PATH_MAX))
        return MacroNameCheck::TooLong;
    return MacroNameCheck::Unusable;
}

int MacroLibrary::macroOfRow(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rowMacros.size()))
        return -1;
    return m_rowMacros[static_cast<size_t>(row)];
}

bool MacroLibrary::isName(std::string_view name) const
{
    return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

std::string MacroLibrary::freeName(const std::string& name) const
{
    if (!isName(name))
        return name;
    for (int n = 1;; ++n) {
        std::string candidate = name + "(" + std::to_string(n) + ")";
        if (!isName(candidate))
            return candidate;
    }
}

void MacroLibrary::showRows(std::vector<int> rows)
{
    m_rowMacros = std::move(rows);
    m_rowNames.clear();
    for (int index : m_rowMacros)
        m_rowNames.push_back(m_names[static_cast<size_t>(index)]);
    if (m_view)
        m_view->setNameRows(m_rowNames);
}

bool MacroLibrary::scanMacroFolder()
{
    m_names.clear();
    showRows({});
    // A rescan may drop the current macro's name; its position is looked up again below.
    const std::string current = m_current >= 0 ? m_macro.name : std::string();
    m_current = -1;

    std::error_code error;
    fs::directory_iterator it(m_macroFolder, error);
    bool complete = !error;
    for (; complete && it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        if (isMacroFile(*it))
            m_names.push_back(macroNameOfFile(it->path().filename().string()));
    }
    if (error)
        complete = false;
    // The folder's own order is arbitrary on Linux file systems: the user sees the names sorted.
    std::sort(m_names.begin(), m_names.end(), comesBefore);
    // "Foo.ini" and "Foo.INI" are one macro (MacroPath opens "Foo.ini"): it is listed once.
    m_names.erase(std::unique(m_names.begin(), m_names.end()), m_names.end());

    if (!current.empty()) {
        const auto found = std::find(m_names.begin(), m_names.end(), current);
        if (found != m_names.end())
            m_current = static_cast<int>(found - m_names.begin());
    }
    if (m_names.empty() || !complete)
        return false;

    if (m_view)
        m_view->setFilterText({});
    std::vector<int> all(m_names.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    showRows(std::move(all));
    return true;
}

void MacroLibrary::setFilter(const std::string& text)
{
    std::vector<int> rows;
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (text.empty() || m_names[i].find(text) != std::string::npos)
            rows.push_back(static_cast<int>(i));
    }
    showRows(std::move(rows));
}

bool MacroLibrary::chooseRow(int row)
{
    // The row must be one the list shows: a filtered list has fewer rows than there are names.
    if (row < 0 || row >= static_cast<int>(m_names.size()) || macroOfRow(row) < 0)
        return false;
    m_current = macroOfRow(row);
    m_macro.name = m_rowNames[static_cast<size_t>(row)];
    showMacro();
    return true;
}

bool MacroLibrary::chooseByMenu(int index)
{
    if (index < 0 || index >= static_cast<int>(m_names.size()))
        return false;
    m_current = index;
    m_macro.name = m_names[static_cast<size_t>(index)];
    showMacro();
    return true;
}

void MacroLibrary::showMacro()
{
    const auto row = std::find(m_rowNames.begin(), m_rowNames.end(), m_macro.name);
    if (row != m_rowNames.end() && m_view)
        m_view->selectNameRow(static_cast<int>(row - m_rowNames.begin()));
    showOnButton(m_macro.name);
    if (m_view)
        m_view->setNameBoxText(m_macro.name);

    loadMacroEvents(m_macroFolder, m_macro.name, m_macro.events);
    m_rows.clear();
    m_macro.countLoadedEvents();
    for (int i = 0; i < m_macro.count; ++i)
        m_rows.append(loadedEventRow(m_macro.events[static_cast<size_t>(i)]));
    if (m_macro.count > 0)
        m_rows.select(m_macro.count - 1);
}

void MacroLibrary::showOnButton(const std::string& text)
{
    if (m_view)
        m_view->setMacroButtonText(text);
}

MacroLibrary::AddResult MacroLibrary::addMacro(const std::string& nameBoxText)
{
    // Edits of the macro shown that cannot be saved stay on screen, where the user can keep them.
    if (saveMacroFile() == SaveResult::WriteFailed)
        return { AddStatus::NotSaved, m_macro.name };
    if (nameBoxText.empty())
        return { AddStatus::EmptyName, {} };
    const std::string name = freeName(nameBoxText);
    // A name that cannot be a file name is refused before the editor changes or a file is written.
    switch (checkName(name)) {
    case MacroNameCheck::Usable:
        break;
    case MacroNameCheck::Unusable:
    case MacroNameCheck::Reserved:
    case MacroNameCheck::HoldsExtension:
        return { AddStatus::UnusableName, name };
    case MacroNameCheck::TooLong:
        return { AddStatus::NameTooLong, name };
    }

    // The new macro's file first: only a macro that is in the library is shown as current.
    CurrentMacro empty;
    empty.name = name;
    const std::string path = *macroPath(m_macroFolder, name);
    FileError why;
    if (!writeMacroFile(path, empty, &why)) {
        scanMacroFolder();
        return { AddStatus::NotCreated, name, path, why };
    }
    if (m_recorder)
        m_recorder->forceIdle();
    m_macro.clearEvents();
    m_rows.clear();
    scanMacroFolder();
    if (boundToKey(name) && m_view)
        m_view->startKeyUpload();

    showOnButton(name);
    const auto found = std::find(m_names.begin(), m_names.end(), name);
    m_current = found != m_names.end() ? static_cast<int>(found - m_names.begin()) : -1;
    m_macro.name = name;
    return { AddStatus::Added, name };
}

MacroLibrary::DeleteResult MacroLibrary::deleteMacro(const std::function<bool()>& confirm)
{
    if (m_names.empty())
        return DeleteResult::NoMacros;
    if (m_macro.name.empty())
        return DeleteResult::NothingChosen;
    if (!confirm || !confirm())
        return DeleteResult::Cancelled;

    if (const auto path = macroPath(m_macroFolder, m_macro.name)) {
        std::error_code ignored;
        fs::remove(*path, ignored);
    }
    scanMacroFolder();
    showOnButton(std::string(kNoMacroChosenText));
    if (m_view)
        m_view->setNameBoxText({});
    m_macro.clearEvents();
    m_rows.clear();
    if (m_recorder)
        m_recorder->forceIdle();
    m_current = -1;
    m_macro.name.clear();
    return DeleteResult::Deleted;
}

MacroLibrary::SaveResult MacroLibrary::saveMacroFile(std::string_view name)
{
    const std::string saved(name.empty() ? std::string_view(m_macro.name) : name);
    if (saved.empty())
        return SaveResult::NothingToSave;
    const auto path = readsBackAsMacroName(saved) ? macroPath(m_macroFolder, saved) : std::nullopt;
    if (!path)
        return checkName(saved) == MacroNameCheck::TooLong ? SaveResult::NameTooLong : SaveResult::UnusableName;

    FileError why;
    const bool written = writeMacroFile(*path, m_macro, &why);
    if (!written && m_view)
        m_view->macroFileNotSaved(*path, why);
    scanMacroFolder();
    if (boundToKey(saved) && m_view)
        m_view->startKeyUpload();
    return written ? SaveResult::Saved : SaveResult::WriteFailed;
}

bool MacroLibrary::boundToKey(std::string_view name) const
{
    if (!m_applied)
        return false;
    const ProfileData& profile = currentProfile(*m_applied);
    return std::any_of(profile.keys.begin(), profile.keys.end(), [&](const KeyAssignment& key) {
        return key.ButtonFunc == kButtonFuncMacro && fieldText(key.MacroName) == name;
    });
}

std::string MacroLibrary::exportFileName() const
{
    if (m_macro.name.empty())
        return {};
    return m_macro.name + std::string(kExportExtension);
}

bool MacroLibrary::exportMacro(const std::string& path, FileError* why)
{
    if (m_macro.name.empty() || path.empty())
        return false;
    return writeMacroFile(path, m_macro, why);
}

MacroLibrary::ImportResult MacroLibrary::importMacro(const std::string& path)
{
    const std::string title = freeName(fs::path(path).stem().string());
    switch (checkName(title)) {
    case MacroNameCheck::Usable:
        break;
    case MacroNameCheck::Unusable:
    case MacroNameCheck::Reserved:
    case MacroNameCheck::HoldsExtension:
        return { ImportStatus::UnusableName, title };
    case MacroNameCheck::TooLong:
        return { ImportStatus::NameTooLong, title };
    }
    std::string bytes;
    if (const FileError unread = readRegularFile(path, bytes); unread.failed())
        return { ImportStatus::Refused, title, unread };
    MacroEvents events {};
    if (!readMacroEvents(IniFile(path), events))
        return { ImportStatus::Refused, title, FileError::of(FileError::Kind::WrongContent) };
    const std::string target = *macroPath(m_macroFolder, title);
    const FileError notCopied = writeNewFile(target, bytes);
    scanMacroFolder();
    if (notCopied.failed())
        return { ImportStatus::NotCopied, title, notCopied, target };
    return { ImportStatus::Imported, title, {}, target };
}

bool MacroLibrary::prepareNameMenu()
{
    if (m_recorder)
        m_recorder->removeHooks();
    scanMacroFolder();
    return !m_names.empty();
}

} // namespace vexa
