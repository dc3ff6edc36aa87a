#pragma once

#include <string>

namespace vexa {

/// First start for a user: when `dataFolder` holds no config.ini, creates `dataFolder`/Macros/
/// (with every missing parent) and copies config.ini and macrolist.ini from `programFolder`,
/// never overwriting a file. Failures are ignored: loading then falls back to the defaults.
void installDefaultsOnFirstRun(const std::string& programFolder, const std::string& dataFolder);

} // namespace vexa
