#include "core/config/profile_switching.h"

#include "core/config/utf16_text.h"

#include <algorithm>

namespace vexa {

namespace {

/// Simple case folding of the letters people type in application names; other units stay.
char16_t foldCase(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) // Latin-1 capitals
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) // Greek capitals
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0x0410 && c <= 0x042F) // Cyrillic capitals
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0x0400 && c <= 0x040F) // Cyrillic capitals with marks
        return static_cast<char16_t>(c + 0x50);
    return c;
}

std::string firstIdentity(const std::vector<std::string>& identities)
{
    return identities.empty() ? std::string() : identities.front();
}

} // namespace

bool appMatches(std::u16string_view app, std::string_view identity)
{
    if (app.empty())
        return false;
    const std::u16string wide = utf8ToUtf16(identity);
    return std::equal(app.begin(), app.end(), wide.begin(), wide.end(),
        [](char16_t a, char16_t b) { return foldCase(a) == foldCase(b); });
}

std::u16string_view appText(const ProfileData& profile)
{
    const auto end = std::find(profile.App.begin(), profile.App.end(), u'\0');
    return std::u16string_view(profile.App.data(), static_cast<size_t>(end - profile.App.begin()));
}

int profileForApplication(const ConfigData& config, const std::vector<std::string>& identities)
{
    for (int p = 0; p < kProfileCount; ++p) {
        const std::u16string_view app = appText(config.profiles[p]);
        for (const std::string& identity : identities) {
            if (appMatches(app, identity))
                return p;
        }
    }
    for (int p = 0; p < kProfileCount; ++p) {
        if (appText(config.profiles[p]).empty())
            return p;
    }
    return 0;
}

std::optional<int> profileBoundElsewhere(
    const ConfigData& config, int profile, const std::vector<std::string>& identities)
{
    for (int p = 0; p < kProfileCount; ++p) {
        if (p == profile)
            continue;
        const std::u16string_view app = appText(config.profiles[p]);
        for (const std::string& identity : identities) {
            if (appMatches(app, identity))
                return p;
        }
    }
    return std::nullopt;
}

std::optional<int> ProfileSwitchRules::onWindowActivated(
    const ActiveWindow& window, const ConfigData& config, SwitchBlocker blocker)
{
    // A window that tells nothing about its application (no class, no process) cannot be matched;
    // taking it for an unbound application would throw the user out of a game's profile whenever
    // it opens a nameless helper window.
    if (!window.present || window.ownWindow || window.identities.empty())
        return std::nullopt;
    if (blocker != SwitchBlocker::None)
        return std::nullopt;

    const std::string application = firstIdentity(window.identities);
    m_frontApplication = application;
    if (m_held) {
        if (application == m_heldFor)
            return std::nullopt;
        m_held = false;
    }
    const int profile = profileForApplication(config, window.identities);
    if (profile == config.Profile)
        return std::nullopt;
    return profile;
}

void ProfileSwitchRules::onChosenByHand()
{
    m_held = true;
    m_heldFor = m_frontApplication;
}

} // namespace vexa
