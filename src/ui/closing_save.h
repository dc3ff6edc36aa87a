#pragma once

namespace vexa {

class DeviceSession;
class FileAlerts;
class ProfileSlots;

/// The close that saves (the desktop's close request, the tray's Quit): saves the current profile
/// together with the edits an automatic switch kept in memory for the other profiles, then applies
/// it. Nothing is lost without a question: when the save fails, the user chooses to quit all the
/// same or to stay; a config.ini that could not be read at start is replaced only when the user
/// says so (then with every profile this run holds). True when the window may end.
bool saveForClose(DeviceSession& session, const ProfileSlots& profilesInMemory, FileAlerts& alerts);

} // namespace vexa
