#include "core/macros/macro_path.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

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

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isExtensionAt(std::string_view text, size_t at)
{
    if (at + kMacroFileExtension.size() > text.size())
        return false;
    for (size_t i = 0; i < kMacroFileExtension.size(); ++i) {
        if (lowerAscii(text[at + i]) != kMacroFileExtension[i])
            return false;
    }
    return true;
}

size_t findExtension(std::string_view text, size_t from)
{
    for (size_t at = from; at + kMacroFileExtension.size() <= text.size(); ++at) {
        if (isExtensionAt(text, at))
            return at;
    }
    return std::string_view::npos;
}

/// `path` ("….ini") when it exists; otherwise the existing file whose name differs from it only
/// in the letter case of the extension, if there is one.
std::string existingCaseOfExtension(std::string path)
{
    std::error_code error;
    if (std::filesystem::exists(path, error))
        return path;
    const size_t letters = path.size() - 3; // "ini" after the dot
    std::string candidate = path;
    for (unsigned upper = 1; upper < 8; ++upper) {
        for (size_t i = 0; i < 3; ++i) {
            const char lower = kMacroFileExtension[i + 1];
            candidate[letters + i] = (upper >> i) & 1 ? static_cast<char>(lower - 'a' + 'A') : lower;
        }
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    return path;
}

} // namespace

std::optional<std::string> macroPath(std::string_view macroFolder, std::string_view name)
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
    return existingCaseOfExtension(std::move(path));
}

bool isMacroFileName(std::string_view fileName)
{
    return fileName.size() >= kMacroFileExtension.size()
        && isExtensionAt(fileName, fileName.size() - kMacroFileExtension.size());
}

std::string macroNameOfFile(std::string fileName)
{
    // Removing one can join the text around it into another (".i.inini"): look again just
    // before the place of the removal.
    for (size_t at = findExtension(fileName, 0); at != std::string::npos;) {
        fileName.erase(at, kMacroFileExtension.size());
        at = findExtension(fileName, at >= kMacroFileExtension.size() - 1 ? at - (kMacroFileExtension.size() - 1) : 0);
    }
    return fileName;
}

bool readsBackAsMacroName(std::string_view name)
{
    std::string fileName(name);
    fileName.append(kMacroFileExtension);
    return macroNameOfFile(std::move(fileName)) == name;
}

} // namespace vexa
