#include "ui/profile_follower.h"

#include "core/config/config_store.h"
#include "system/device_session.h"

namespace vexa {

namespace {

constexpr int kRetryMs = 250;

} // namespace

ProfileFollower::ProfileFollower(DeviceSession& session, std::string dataFolder, std::function<SwitchBlocker()> blocker)
    : m_session(session)
    , m_configPath(configFileOf(dataFolder))
    , m_blocker(std::move(blocker))
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] { onActiveWindow(m_lastWindow); });
}

void ProfileFollower::start()
{
    ConfigData& working = m_session.workingConfig();
    ConfigData& applied = m_session.appliedConfig();
    m_slots.markLoaded(working.Profile);
    loadProfileApps(m_configPath, working);
    for (int p = 0; p < kProfileCount; ++p)
        applied.profiles[p].App = working.profiles[p].App;
}

bool ProfileFollower::isBlocked() const
{
    return m_blocker && m_blocker() != SwitchBlocker::None;
}

void ProfileFollower::chooseByHand(int profile)
{
    // The tray's menu reaches this also while a macro is recorded or a dialog waits for an answer.
    if (profile < 0 || profile >= kProfileCount || isBlocked())
        return;
    m_rules.onChosenByHand();
    if (profile == m_session.workingConfig().Profile)
        return;
    m_session.applyProfile(Commit::Yes);
    switchTo(profile);
}

void ProfileFollower::onActiveWindow(const ActiveWindow& window)
{
    m_lastWindow = window;
    const SwitchBlocker blocker = m_blocker ? m_blocker() : SwitchBlocker::None;
    const std::optional<int> profile = m_rules.onWindowActivated(window, m_session.workingConfig(), blocker);
    if (blocker != SwitchBlocker::None) {
        m_retry.start();
        return;
    }
    if (profile)
        switchTo(*profile);
}

void ProfileFollower::switchTo(int profile)
{
    if (!m_slots.makeCurrent(m_configPath, profile, m_session.workingConfig(), m_session.appliedConfig()))
        return;
    // The lighting as the user last left it in this run (unsaved edits too), then the keys, whose
    // upload saves config.ini with the new Profile before the key frame goes.
    m_session.pushSwitchedProfile();
    Q_EMIT profileChanged(profile);
}

} // namespace vexa
