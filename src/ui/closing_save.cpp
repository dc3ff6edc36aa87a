#include "ui/closing_save.h"

#include "core/config/config_store.h"
#include "core/config/profile_slots.h"
#include "system/device_session.h"
#include "ui/file_alerts.h"

namespace vexa {

bool saveForClose(DeviceSession& session, const ProfileSlots& profilesInMemory, FileAlerts& alerts)
{
    const std::string path = session.configPath();
    ConfigSave how;
    how.otherProfiles = session.profilesWithKeptEdits();
    if (session.isConfigFileHeldBack()) {
        switch (alerts.askAboutUnreadConfig(path, session.heldBackReason())) {
        case FileAlerts::UnreadConfigAnswer::Stay:
            return false;
        case FileAlerts::UnreadConfigAnswer::Keep:
            break; // applied to the keyboard, saved nowhere
        case FileAlerts::UnreadConfigAnswer::Replace:
            how.replaceUnread = true;
            for (int p = 0; p < kProfileCount; ++p)
                how.otherProfiles[static_cast<size_t>(p)] = profilesInMemory.isLoaded(p);
            break;
        }
    }
    const FileError failure = session.applyForClose(how);
    return !failure.failed() || alerts.askQuitAfterFailedSave(path, failure);
}

} // namespace vexa
