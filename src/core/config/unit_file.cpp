#include "core/config/unit_file.h"

namespace vexa {

namespace {

std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool isComment(std::string_view line)
{
    return !line.empty() && (line[0] == '#' || line[0] == ';');
}

/// The text's lines with continuations (a line ending in a backslash) joined.
std::vector<std::string> logicalLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string pending;
    bool continued = false;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (isComment(line) && continued)
            continue; // systemd skips comment lines inside a continued line
        const bool continues = !isComment(line) && !line.empty() && line.back() == '\\';
        if (continues)
            line.remove_suffix(1);
        pending += line;
        if (continues) {
            pending += ' ';
            continued = true;
            continue;
        }
        lines.push_back(std::move(pending));
        pending.clear();
        continued = false;
    }
    if (!pending.empty())
        lines.push_back(std::move(pending));
    return lines;
}

} // namespace

std::vector<UnitSetting> unitFileSection(std::string_view text, std::string_view section)
{
    std::vector<UnitSetting> settings;
    std::string current;
    for (const std::string& line : logicalLines(text)) {
        if (line.empty() || isComment(line))
            continue;
        if (line[0] == '[') {
            current = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t equals = line.find('=');
        if (current != section || equals == std::string::npos)
            continue;
        const std::string_view whole(line);
        settings.push_back(
            { std::string(trimmed(whole.substr(0, equals))), std::string(trimmed(whole.substr(equals + 1))) });
    }
    return settings;
}

} // namespace vexa
