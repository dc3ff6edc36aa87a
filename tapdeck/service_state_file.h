#pragma once

#include "core/file_descriptor.h"

#include <optional>
#include <string>
#include <string_view>

namespace vexa {

// The service's files in its runtime folder (the folder of serviceStateFilePath()): the
// state file the program reads the port from, and the lock that keeps one service per user.

/// Creates `folder` (and a missing parent) with mode 0700. False with `error` set when it
/// cannot be created, is not a folder, or it or its parent belongs to another user (other than
/// root), who could then swap its files; an existing folder of ours is set to 0700.
bool preparePrivateFolder(const std::string& folder, std::string& error);

enum class LockResult { Taken, HeldElsewhere, Failed };

/// Takes the exclusive lock on `path`; `lock` holds it while it stays open (the kernel also
/// releases it when the process ends).
LockResult takeInstanceLock(const std::string& path, FileDescriptor& lock, std::string& error);

/// Writes `bytes` to `path` through a temporary file, flushed to disk and renamed, so a reader
/// (or the next start after a crash) sees either the old file or the whole new one. 0600.
bool writePrivateFile(const std::string& path, std::string_view bytes, std::string& error);

/// Writes {"service_port":PORT,"pid":PID} to `path` with writePrivateFile.
bool writeServiceStateFile(const std::string& path, int port, int pid, std::string& error);

/// The port after `"service_port":` up to the first "," or "}", read as the program reads it.
std::optional<int> parseServicePort(std::string_view text);

} // namespace vexa
