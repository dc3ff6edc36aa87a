#pragma once

#include "core/config/file_error.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

// Reading and writing files so that nothing the user has is damaged: reads take only regular
// files of a bounded size, and writes go to a temporary file in the same folder that is flushed
// and then renamed (or linked) into place, so the old file stays whole until the new one is.

/// The largest file the program reads (config.ini, macro and profile files, skin layouts). Far
/// above anything it writes itself: config.ini with all three profiles full is about 5 MB, twice
/// that in UTF-16, a profile file a third of it, a macro file 16 KB.
inline constexpr uint64_t kMaxReadFileBytes = uint64_t { 32 } << 20;

/// Reads the whole regular file at `path` into `bytes` (left empty on failure). A folder, a FIFO
/// or a device is NotRegularFile (a FIFO is never waited on); a file larger than
/// kMaxReadFileBytes is TooLarge and is not read; a missing file is the system's ENOENT.
FileError readRegularFile(const std::string& path, std::string& bytes);

/// Whether `error` says that nothing exists at the path.
bool isMissingFile(const FileError& error);

/// Writes the contents of a new file into `fd`; returns 0, or the error number of the failure.
using FileWriter = std::function<int(int fd)>;

/// Writes all of `bytes` to `fd`, going on after partial writes; 0, or the error number of the failure.
int writeFully(int fd, std::string_view bytes);
/// The same for the pieces of a file in their order (one gathered write per many pieces; empty
/// pieces are skipped), so that a large file is written without a copy of it.
int writeFully(int fd, const std::vector<std::string_view>& parts);

/// Replaces the file at `path` (or creates it) with what `write` writes: a temporary file beside
/// it is written, flushed to disk and renamed over it, keeping its permissions; a symbolic link is
/// written through. An existing file that is not regular or not writable is refused. On failure
/// the file is as it was and no temporary file is left.
FileError replaceFile(const std::string& path, const FileWriter& write);

/// Writes `bytes` as a new file at `path` the same way, but never over anything that exists
/// there (then the system's EEXIST).
FileError writeNewFile(const std::string& path, std::string_view bytes);

/// The name of the temporary file that a save of `fileName` writes first: "." + fileName +
/// ".tmp" + the process id + "-" + a serial number.
std::string temporaryFileName(std::string_view fileName, long processId, unsigned serial);

/// Removes from `folder` what saves of this program left when they were interrupted: regular files
/// of the user named as temporaryFileName() names them for a ".ini" file, last changed before
/// `startedAt`, whose process no longer runs. Nothing else is touched. Returns how many it removed.
int removeStaleTemporaryFiles(const std::string& folder, std::chrono::system_clock::time_point startedAt);

} // namespace vexa
