#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vexa {

/// What the configurator last gave the service (the macro keys, the lighting effect and the
/// per-key colours), kept in the service's state folder so that a background service starts
/// again with the user's keys and lighting. Each request's data is one file of its own.
class KeptSettings {
public:
    struct Setting {
        uint16_t cmd = 0;
        std::vector<uint8_t> data;
        std::string path; // the file it was read from, for messages
    };

    /// A kept file that was not read, and why.
    struct Problem {
        std::string path;
        std::string why;
    };

    /// The state folder systemd gives the service ($STATE_DIRECTORY, its first entry); empty
    /// when the service runs without one, and then nothing is kept.
    static std::string folderFromEnvironment();

    /// `folder` empty: nothing is kept or read.
    explicit KeptSettings(std::string folder);

    bool isEnabled() const { return !m_folder.empty(); }
    /// True for the requests whose data is kept: KM_IO_CONFIG_FILTER, CMD_LIGHT_EFFECT, CMD_LIGHT_KEYS.
    static bool isKept(uint16_t cmd);

    /// Keeps an accepted request's data; false with `error` when it cannot be written.
    bool save(uint16_t cmd, std::span<const uint8_t> data, std::string& error) const;
    /// What was kept, in the order the configurator sends it: lighting effect, per-key colours, macro keys.
    /// Only regular files within the size of the largest request are read, never through a link;
    /// anything else is left out and named in `problems`.
    std::vector<Setting> load(std::vector<Problem>& problems) const;

private:
    std::string pathOf(uint16_t cmd) const;

    std::string m_folder;
};

} // namespace vexa
