// SPDX-License-Identifier: GPL-3.0-or-later
// The key-filter payload decoder takes any bytes; what it accepts must encode back to the same
// bytes, so nothing it accepts is read in two ways.
#include "core/device/key_filter_payload.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> input(data, size);
    std::string why;
    const auto keys = vexa::decodeKeyFilterPayload(input, &why);
    if (!keys) {
        if (why.empty())
            std::abort();
        return 0;
    }
    const std::vector<uint8_t> again = vexa::encodeKeyFilterPayload(*keys);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data))
        std::abort();
    return 0;
}
