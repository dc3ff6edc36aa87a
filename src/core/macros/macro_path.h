#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexa {

/// The path of the macro file `name` in `macroFolder` (which ends in "/"): folder + name + ".ini".
/// nullopt when the name is not usable as a file name: empty, "." or "..", holding "/", "\", a NUL
/// or another control character, or making the file name longer than NAME_MAX bytes or the path
/// longer than PATH_MAX - 1 bytes. Every macro file access goes through here, so such a name never
/// reaches the file system. When folder + name + ".ini" does not exist but the same name with the
/// extension in other letter case does ("Foo.INI", from a folder filled on a case-blind system),
/// that file is the macro's.
std::optional<std::string> macroPath(std::string_view macroFolder, std::string_view name);

/// Whether a file name is a macro file's: it ends in ".ini" in any letter case.
bool isMacroFileName(std::string_view fileName);

/// The macro name the folder scan reads from a file name: every ".ini" in any letter case
/// removed, until none is left.
std::string macroNameOfFile(std::string fileName);

/// Whether the macro file of `name` is read back by the folder scan as that same name; false for
/// a name holding ".ini" in any letter case ("combo.ini" would come back as "combo").
bool readsBackAsMacroName(std::string_view name);

} // namespace vexa
