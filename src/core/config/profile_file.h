#pragma once

#include "core/config/config_model.h"
#include "core/config/file_error.h"

#include <string>

namespace vexa {

/// Writes one profile into section [GROUP] of the file at `path` as one file write; other
/// sections and keys of an existing file stay. False when the file could not be written; `why`
/// (when given) then says why.
bool writeProfileFile(const std::string& path, const ProfileData& profile, FileError* why = nullptr);

/// Reads section [GROUP] of the file at `path` into `profile`, with the defaults of config.ini
/// for anything missing; nothing is validated. A missing or damaged KeyInfo keeps the previous steps.
/// Refused, with `profile` as it was: a file that cannot be read (missing, not a regular file,
/// larger than kMaxReadFileBytes) and one whose [GROUP] holds no key of a profile (WrongContent).
FileError readProfileFile(const std::string& path, ProfileData& profile);

} // namespace vexa
