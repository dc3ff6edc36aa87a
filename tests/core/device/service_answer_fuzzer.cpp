// SPDX-License-Identifier: GPL-3.0-or-later
// Any text the keyboard service may send: the statistics answers and the state file's port.
#include "core/device/apm_statistics.h"
#include "core/device/service_port.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vexa::ApmStatistics statistics;
    vexa::parseStatisticsAnswer(text, statistics);
    if (const auto port = vexa::parseServicePort(text); port && (*port < 1 || *port > 65535))
        __builtin_trap();
    return 0;
}
