#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexa {

// The service's files in its runtime folder (the folder of ServiceStateFilePath()): the
// state file the program reads the port from, and the lock that keeps one service per user.

/// Creates `folder` (and a missing parent) with mode 0700. False with `error` set when it
/// cannot be created, is not a folder, or it or its parent belongs to another user (other than
/// root), who could then swap its files; an existing folder of ours is set to 0700.
bool PreparePrivateFolder(const std::string& folder, std::string& error);

enum class LockResult { Taken, HeldElsewhere, Failed };

/// Takes the exclusive lock on `path` for the life of the process; the descriptor stays open
/// in `fd` (the kernel releases the lock when the process ends).
LockResult TakeInstanceLock(const std::string& path, int& fd, std::string& error);

/// Writes {"service_port":PORT,"pid":PID} to `path` through a temporary file and a rename, so a
/// reader sees either no file or a whole one. The file is 0600.
bool WriteServiceStateFile(const std::string& path, int port, int pid, std::string& error);

/// The port after `"service_port":` up to the first "," or "}", read as the program reads it.
std::optional<int> ParseServicePort(std::string_view text);

} // namespace vexa
