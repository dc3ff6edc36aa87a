#pragma once

#include "device_backend.h"
#include "service_options.h"

#include <memory>

namespace vexa {

/// The keyboard the options ask for. When the linux backend cannot start (no /dev/uinput, no
/// permission for it or for the keyboards), the simulated keyboard is used and `warning` says
/// what is missing and how to give the access.
std::unique_ptr<DeviceBackend> makeDeviceBackend(const ServiceOptions& options, int64_t nowMs, std::string& warning);

} // namespace vexa
