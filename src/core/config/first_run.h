#pragma once

#include <chrono>
#include <string>

namespace vexa {

/// First start for a user: when `dataFolder` holds no config.ini, creates `dataFolder`/Macros/
/// (with every missing parent) and copies config.ini and macrolist.ini from `programFolder`,
/// never overwriting a file. Failures are ignored: loading then falls back to the defaults.
void installDefaultsOnFirstRun(const std::string& programFolder, const std::string& dataFolder);

/// Removes what saves of an earlier run left when they were interrupted (a kill, a power cut) in
/// `dataFolder` and its macro folder: only the program's own temporary files, changed before
/// `startedAt` by a process that no longer runs (removeStaleTemporaryFiles).
void removeInterruptedSaves(const std::string& dataFolder, std::chrono::system_clock::time_point startedAt);

} // namespace vexa
