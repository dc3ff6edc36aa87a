#include "core/config/profile_slots.h"

#include "core/config/config_store.h"

#include <memory>

namespace vexa {

void ProfileSlots::markLoaded(int profileIndex)
{
    if (profileIndex >= 0 && profileIndex < kProfileCount)
        m_loaded[profileIndex] = true;
}

bool ProfileSlots::isLoaded(int profileIndex) const
{
    return profileIndex >= 0 && profileIndex < kProfileCount && m_loaded[profileIndex];
}

bool ProfileSlots::makeCurrent(const std::string& configPath, int profileIndex, ConfigData& working, ConfigData& applied)
{
    if (profileIndex < 0 || profileIndex >= kProfileCount)
        return false;
    if (!m_loaded[profileIndex]) {
        ProfileData& loaded = applied.profiles[profileIndex];
        // The application bound to each profile was read at start; a file that can no longer be
        // read must not take the binding away.
        const TextField app = working.profiles[profileIndex].App;
        if (loadProfileGroup(configPath, profileIndex, loaded).failed())
            loaded.App = app;
        // Validation works on the whole record; only this profile and nothing else may change.
        // (The record is large: it lives on the heap.)
        auto check = std::make_unique<ConfigData>();
        check->profiles[0] = loaded;
        validateConfig(*check);
        loaded = check->profiles[0];
        working.profiles[profileIndex] = loaded;
        m_loaded[profileIndex] = true;
    }
    working.Profile = profileIndex;
    applied.Profile = profileIndex;
    return true;
}

} // namespace vexa
