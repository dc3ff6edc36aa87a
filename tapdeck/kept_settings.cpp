#include "kept_settings.h"

#include "core/device/service_frame.h"
#include "service_log.h"
#include "service_state_file.h"
#include "small_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa {

namespace {

constexpr uint16_t KEPT_COMMANDS[] = { kCmdLightEffect, kCmdLightKeys, kKmIoConfigFilter };

/// `value` when it is an absolute path; empty otherwise.
std::string absolutePath(const char* value)
{
    return value && value[0] == '/' ? std::string(value) : std::string();
}

bool unitAsksToKeep()
{
    const char* keep = std::getenv("VEXA_TAPDECK_KEEP_SETTINGS");
    return keep && std::string_view(keep) == "1";
}

/// $`variable` (default $HOME + `fallbackBelowHome`) + `name`; empty without an absolute base.
std::string userFolder(const char* variable, const char* fallbackBelowHome, const char* name)
{
    std::string base = absolutePath(std::getenv(variable));
    if (base.empty()) {
        base = absolutePath(std::getenv("HOME"));
        if (base.empty())
            return {};
        base += fallbackBelowHome;
    }
    return base + name;
}

} // namespace

std::string KeptSettings::folderFromEnvironment()
{
    const std::string given = absolutePath(std::getenv("STATE_DIRECTORY"));
    if (!given.empty())
        return given.substr(0, given.find(':'));
    return unitAsksToKeep() ? userFolder("XDG_STATE_HOME", "/.local/state", "/VexaTapdeck") : std::string();
}

std::string KeptSettings::earlierFolderFromEnvironment()
{
    if (!absolutePath(std::getenv("STATE_DIRECTORY")).empty() || !unitAsksToKeep())
        return {};
    return userFolder("XDG_CONFIG_HOME", "/.config", "/VexaTapdeck");
}

KeptSettings::KeptSettings(std::string folder, std::string earlierFolder)
    : m_folder(std::move(folder))
    , m_earlierFolder(std::move(earlierFolder))
{
}

bool KeptSettings::prepare(std::string& error) const
{
    if (!isEnabled())
        return true;
    // A new account may lack ~/.local/state; the parents made here are private like the folder.
    for (size_t slash = m_folder.find('/', 1); slash != std::string::npos; slash = m_folder.find('/', slash + 1))
        mkdir(m_folder.substr(0, slash).c_str(), 0700);
    if (!preparePrivateFolder(m_folder, error))
        return false;
    struct stat earlier { };
    if (m_earlierFolder.empty() || m_earlierFolder == m_folder || lstat(m_earlierFolder.c_str(), &earlier) != 0
        || !S_ISDIR(earlier.st_mode) || earlier.st_uid != geteuid())
        return true;
    for (uint16_t cmd : KEPT_COMMANDS) {
        const std::string path = pathOf(cmd);
        const std::string old = m_earlierFolder + path.substr(m_folder.size());
        if (access(path.c_str(), F_OK) == 0 || access(old.c_str(), F_OK) != 0)
            continue;
        if (rename(old.c_str(), path.c_str()) != 0)
            ServiceLog::warning("cannot move " + old + " to " + m_folder + ": " + std::strerror(errno));
    }
    rmdir(m_earlierFolder.c_str()); // only once it is empty
    return true;
}

bool KeptSettings::isKept(uint16_t cmd)
{
    for (uint16_t kept : KEPT_COMMANDS) {
        if (cmd == kept)
            return true;
    }
    return false;
}

std::string KeptSettings::pathOf(uint16_t cmd) const
{
    switch (cmd) {
    case kCmdLightEffect:
        return m_folder + "/light-effect.json";
    case kCmdLightKeys:
        return m_folder + "/light-keys.json";
    default:
        return m_folder + "/macro-keys";
    }
}

bool KeptSettings::save(uint16_t cmd, std::span<const uint8_t> data, std::string& error) const
{
    if (!isEnabled() || !isKept(cmd))
        return true;
    return writePrivateFile(
        pathOf(cmd), std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), error);
}

std::vector<KeptSettings::Setting> KeptSettings::load(std::vector<Problem>& problems) const
{
    std::vector<Setting> settings;
    if (!isEnabled())
        return settings;
    for (uint16_t cmd : KEPT_COMMANDS) {
        const std::string path = pathOf(cmd);
        // Each file holds the data of one accepted request, so none is larger than the largest
        // request the service takes.
        SmallFile file = readSmallFile(path, kMaxKeyFilterPayload, Links::Refuse);
        if (file.outcome == SmallFile::Outcome::Refused)
            problems.push_back({ path, std::move(file.why) });
        if (file.outcome == SmallFile::Outcome::Read)
            settings.push_back({ cmd, std::vector<uint8_t>(file.bytes.begin(), file.bytes.end()), path });
    }
    return settings;
}

} // namespace vexa
