#include "macros/macro_path.h"

#include <algorithm>
#include <climits>

namespace vexa {

namespace {

constexpr std::string_view kMacroFileExtension = ".ini";

bool isForbiddenByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Separators would leave the folder; control characters (NUL included) would cut the name
    // or break the INI lines that carry it (config.ini, "MacroFilePath").
    return c == '/' || c == '\\' || byte < 0x20;
}

} // namespace

std::optional<std::string> MacroPath(std::string_view macroFolder, std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    if (std::any_of(name.begin(), name.end(), isForbiddenByte))
        return std::nullopt;
    if (name.size() + kMacroFileExtension.size() > NAME_MAX)
        return std::nullopt;
    if (macroFolder.size() + name.size() + kMacroFileExtension.size() >= PATH_MAX)
        return std::nullopt;

    std::string path;
    path.reserve(macroFolder.size() + name.size() + kMacroFileExtension.size());
    path.append(macroFolder).append(name).append(kMacroFileExtension);
    return path;
}

} // namespace vexa
