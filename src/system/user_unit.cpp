#include "system/user_unit.h"

#include "core/config/unit_file.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vexa {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

/// `value` when it is an absolute path, else `fallback` (itself only when absolute).
std::string absoluteOr(const std::string& value, const std::string& fallback)
{
    if (!value.empty() && value[0] == '/')
        return value;
    return !fallback.empty() && fallback[0] == '/' ? fallback : "";
}

/// The user unit folders, highest precedence first, as the user manager searches them.
std::vector<std::string> userUnitFolders()
{
    const std::string home = environment("HOME");
    const std::string config = absoluteOr(environment("XDG_CONFIG_HOME"), home.empty() ? "" : home + "/.config");
    const std::string data = absoluteOr(environment("XDG_DATA_HOME"), home.empty() ? "" : home + "/.local/share");
    std::vector<std::string> folders;
    const auto add = [&folders](const std::string& base, const char* below) {
        if (!base.empty())
            folders.push_back(base + below);
    };
    add(config, "/systemd/user");
    add("/etc", "/systemd/user");
    add(absoluteOr(environment("XDG_RUNTIME_DIR"), ""), "/systemd/user");
    add("/run", "/systemd/user");
    add(data, "/systemd/user");
    std::string dataDirs = environment("XDG_DATA_DIRS");
    if (dataDirs.empty())
        dataDirs = "/usr/local/share:/usr/share";
    for (size_t start = 0; start <= dataDirs.size();) {
        const size_t end = std::min(dataDirs.find(':', start), dataDirs.size());
        add(absoluteOr(dataDirs.substr(start, end - start), ""), "/systemd/user");
        start = end + 1;
    }
    add("/usr/local/lib", "/systemd/user");
    add("/usr/lib", "/systemd/user");
    return folders;
}

/// The first word of an ExecStart= value, unquoted, with its specifiers expanded.
std::string firstWord(std::string_view value, const std::string& home)
{
    size_t i = 0;
    while (i < value.size() && std::string_view("-@:+!").find(value[i]) != std::string_view::npos)
        ++i;
    value.remove_prefix(i);
    std::string_view word;
    if (!value.empty() && (value[0] == '"' || value[0] == '\'')) {
        const size_t close = value.find(value[0], 1);
        if (close == std::string_view::npos)
            return {};
        word = value.substr(1, close - 1);
    } else {
        word = value.substr(0, value.find_first_of(" \t"));
    }
    std::string expanded;
    for (size_t c = 0; c < word.size(); ++c) {
        if (word[c] != '%') {
            expanded += word[c];
            continue;
        }
        const char specifier = c + 1 < word.size() ? word[++c] : '\0';
        if (specifier == '%')
            expanded += '%';
        else if (specifier == 'h' && !home.empty())
            expanded += home;
        else
            return {};
    }
    return expanded;
}

bool isExecutableFile(const std::string& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string findUserUnitFile(const std::string& unitName)
{
    for (const std::string& folder : userUnitFolders()) {
        const std::string path = folder + "/" + unitName;
        struct stat link { };
        if (lstat(path.c_str(), &link) != 0)
            continue;
        struct stat target { };
        if (stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode) || target.st_size == 0)
            return {}; // masked (or a dangling link): systemd stops at the first one too
        return path;
    }
    return {};
}

std::string unitExecStartProgram(std::string_view unitText, const std::string& home)
{
    std::string value;
    for (const UnitSetting& setting : unitFileSection(unitText, "Service")) {
        if (setting.key == "ExecStart")
            value = setting.value; // an empty one resets
    }
    const std::string program = firstWord(value, home);
    if (program.empty() || program[0] == '/')
        return program;
    if (program.find('/') != std::string::npos)
        return {};
    for (const char* folder : { "/usr/local/sbin/", "/usr/local/bin/", "/usr/sbin/", "/usr/bin/" }) {
        if (isExecutableFile(folder + program))
            return folder + program;
    }
    return {};
}

std::string resolvedPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

} // namespace vexa
