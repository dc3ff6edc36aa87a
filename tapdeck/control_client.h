#pragma once

#include "service_options.h"

namespace vexa {

/// Runs one control command (status, plug, unplug, strike) against the running service of this
/// user, found through its state file. Prints the status object, or an error on standard
/// error. Returns the process exit code: 0 on success, 1 otherwise.
int runControlCommand(const ServiceOptions& options);

} // namespace vexa
