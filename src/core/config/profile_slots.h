#pragma once

#include "core/config/config_model.h"

#include <array>
#include <string>

namespace vexa {

/// Which of the three profiles are held in memory. At start-up only the current profile comes from
/// config.ini; another one is read the first time it becomes current and then stays, with any
/// edits the user made to it, for the rest of the run.
class ProfileSlots {
public:
    /// The profile that start-up loaded.
    void markLoaded(int profileIndex);
    bool isLoaded(int profileIndex) const;

    /// Makes `profileIndex` the current profile of both copies. A profile not yet in memory is
    /// read from config.ini ([GROUPn], or the reset's defaults when the group is missing or the
    /// file cannot be read, then keeping the App read at start), validated as at start-up, and
    /// placed in both copies alike. False for an index out of range.
    bool makeCurrent(const std::string& configPath, int profileIndex, ConfigData& working, ConfigData& applied);

private:
    std::array<bool, kProfileCount> m_loaded {};
};

} // namespace vexa
