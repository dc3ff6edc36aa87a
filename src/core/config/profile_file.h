#pragma once

#include "core/config/config_model.h"

#include <string>

namespace vexa {

/// Writes one profile into section [GROUP] of the file at `path` as one file write; other
/// sections and keys of an existing file stay. False when the file could not be written.
bool writeProfileFile(const std::string& path, const ProfileData& profile);

/// Reads section [GROUP] of the file at `path` into `profile`, with the defaults of config.ini
/// for anything missing; nothing is validated. A missing or damaged KeyInfo keeps the previous steps.
void readProfileFile(const std::string& path, ProfileData& profile);

} // namespace vexa
