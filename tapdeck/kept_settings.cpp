#include "kept_settings.h"

#include "core/device/service_frame.h"
#include "service_state_file.h"
#include "small_file.h"

#include <cstdlib>

namespace vexa {

namespace {

constexpr uint16_t kKeptCommands[] = { CMD_LIGHT_EFFECT, CMD_LIGHT_KEYS, KM_IO_CONFIG_FILTER };

} // namespace

std::string KeptSettings::folderFromEnvironment()
{
    const char* value = std::getenv("STATE_DIRECTORY");
    if (!value || value[0] != '/')
        return {};
    const std::string folders(value);
    return folders.substr(0, folders.find(':'));
}

KeptSettings::KeptSettings(std::string folder)
    : m_folder(std::move(folder))
{
}

bool KeptSettings::isKept(uint16_t cmd)
{
    for (uint16_t kept : kKeptCommands) {
        if (cmd == kept)
            return true;
    }
    return false;
}

std::string KeptSettings::pathOf(uint16_t cmd) const
{
    switch (cmd) {
    case CMD_LIGHT_EFFECT:
        return m_folder + "/light-effect.json";
    case CMD_LIGHT_KEYS:
        return m_folder + "/light-keys.json";
    default:
        return m_folder + "/macro-keys";
    }
}

bool KeptSettings::save(uint16_t cmd, std::span<const uint8_t> data, std::string& error) const
{
    if (!isEnabled() || !isKept(cmd))
        return true;
    return WritePrivateFile(
        pathOf(cmd), std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), error);
}

std::vector<KeptSettings::Setting> KeptSettings::load(std::vector<Problem>& problems) const
{
    std::vector<Setting> settings;
    if (!isEnabled())
        return settings;
    for (uint16_t cmd : kKeptCommands) {
        const std::string path = pathOf(cmd);
        // Each file holds the data of one accepted request, so none is larger than the largest
        // request the service takes.
        SmallFile file = ReadSmallFile(path, MAX_KEY_FILTER_PAYLOAD, Links::Refuse);
        if (file.outcome == SmallFile::Outcome::Refused)
            problems.push_back({ path, std::move(file.why) });
        if (file.outcome == SmallFile::Outcome::Read)
            settings.push_back({ cmd, std::vector<uint8_t>(file.bytes.begin(), file.bytes.end()), path });
    }
    return settings;
}

} // namespace vexa
