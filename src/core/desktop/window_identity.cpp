#include "core/desktop/window_identity.h"

#include <algorithm>

namespace vexa {

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view withoutDesktopSuffix(std::string_view name)
{
    constexpr std::string_view suffix = ".desktop";
    if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix)
        name.remove_suffix(suffix.size());
    return name;
}

/// "org.kde.konsole" -> "konsole"; empty for a name without dots.
std::string_view lastDomainPart(std::string_view name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 >= name.size())
        return {};
    return name.substr(dot + 1);
}

std::string_view fileName(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

/// The program an Exec line starts: its first word that is neither `env` nor a VAR=value.
std::string execProgram(std::string_view exec)
{
    size_t at = 0;
    while (at < exec.size()) {
        while (at < exec.size() && exec[at] == ' ')
            ++at;
        std::string word;
        if (at < exec.size() && exec[at] == '"') {
            const size_t end = exec.find('"', at + 1);
            word = std::string(
                exec.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1));
            at = end == std::string_view::npos ? exec.size() : end + 1;
        } else {
            const size_t end = exec.find(' ', at);
            word = std::string(exec.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
            at = end == std::string_view::npos ? exec.size() : end;
        }
        if (word.empty() || word == "env" || (word.find('=') != std::string::npos && word.front() != '/'))
            continue;
        return std::string(fileName(word));
    }
    return {};
}

} // namespace

std::vector<std::string> windowIdentities(const WindowFacts& facts)
{
    std::vector<std::string> names;
    const auto add = [&names](std::string_view name) {
        const std::string text(trimmed(name));
        if (!text.empty() && std::find(names.begin(), names.end(), text) == names.end())
            names.push_back(text);
    };
    add(facts.x11Class);
    add(facts.x11Instance);
    add(facts.appId);
    add(withoutDesktopSuffix(facts.desktopFile));
    for (const std::string& name : facts.desktopEntryNames)
        add(name);
    add(facts.executable);
    add(lastDomainPart(trimmed(facts.appId)));
    add(lastDomainPart(withoutDesktopSuffix(trimmed(facts.desktopFile))));
    return names;
}

DesktopEntry parseDesktopEntry(std::string_view text)
{
    DesktopEntry entry;
    bool inEntry = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inEntry || equals == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (key == "Icon")
            entry.icon = value;
        else if (key == "StartupWMClass")
            entry.startupWmClass = value;
        else if (key == "Exec")
            entry.program = execProgram(value);
    }
    return entry;
}

std::string desktopFileId(std::string_view name)
{
    const std::string_view id = withoutDesktopSuffix(fileName(trimmed(name)));
    if (id.empty() || id.front() == '.')
        return {};
    return std::string(id);
}

} // namespace vexa
