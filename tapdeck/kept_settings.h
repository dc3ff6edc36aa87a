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

    /// Where the user unit keeps them: with VEXA_TAPDECK_KEEP_SETTINGS=1 in the environment (the
    /// unit sets it) $XDG_STATE_HOME/VexaTapdeck, by default ~/.local/state/VexaTapdeck; a unit
    /// with StateDirectory= names its own ($STATE_DIRECTORY, its first entry). Empty otherwise (a
    /// service started by hand or by the configurator), and then nothing is kept.
    static std::string folderFromEnvironment();
    /// Where systemd put the state folder of earlier units of the service ($XDG_CONFIG_HOME/VexaTapdeck),
    /// when folderFromEnvironment() is the XDG state folder; empty otherwise.
    static std::string earlierFolderFromEnvironment();

    /// `folder` empty: nothing is kept or read. Files found in `earlierFolder` move to `folder`.
    explicit KeptSettings(std::string folder, std::string earlierFolder = {});

    bool isEnabled() const { return !m_folder.empty(); }
    const std::string& folder() const { return m_folder; }
    /// Creates the folder (0700, and its missing parents) and moves there what the earlier
    /// folder holds and the folder lacks; false with `error` when the folder cannot be made.
    bool prepare(std::string& error) const;
    /// True for the requests whose data is kept: kKmIoConfigFilter, kCmdLightEffect, kCmdLightKeys.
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
    std::string m_earlierFolder;
};

} // namespace vexa
