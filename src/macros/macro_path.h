#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexa {

/// The path of the macro file `name` in `macroFolder` (which ends in "/"): folder + name + ".ini".
/// nullopt when the name is not usable as a file name: empty, "." or "..", holding "/", "\", a NUL
/// or another control character, or making the file name longer than NAME_MAX bytes or the path
/// longer than PATH_MAX - 1 bytes. Every macro file access goes through here, so such a name never
/// reaches the file system.
std::optional<std::string> MacroPath(std::string_view macroFolder, std::string_view name);

} // namespace vexa
