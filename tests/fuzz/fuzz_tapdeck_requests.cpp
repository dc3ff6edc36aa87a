// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard service's request handling: the first byte picks the command, the rest is the
// request's data. Every request is answered with at least one byte, and every answer but the
// device event is JSON.
#include "request_handler.h"
#include "core/device/service_frame.h"
#include "simulated_device.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const uint16_t commands[] = { vexa::kCmdStat, vexa::kCmdLightEffect, vexa::kCmdLightKeys,
        vexa::kCmdControl, vexa::kKmIoConfigFilter, vexa::kCmdAttach, vexa::kCmdSubscribe, 0x99 };
    const uint16_t cmd = commands[data[0] % std::size(commands)];
    int64_t now = 1000;
    vexa::SimulatedDevice device(0);
    device.process(now);
    vexa::RequestHandler handler(device, [&now] { return now += 700; });
    // A measurement runs, so statistics requests have something to report.
    handler.handle(
        vexa::kCmdStat, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("{\"command\":\"start\"}"), 19));
    device.simulateStrikes(65, 3);
    const vexa::RequestHandler::Outcome outcome = handler.handle(cmd, std::span<const uint8_t>(data + 1, size - 1));
    if (outcome.answer.empty())
        std::abort();
    if (cmd != vexa::kCmdSubscribe && !nlohmann::json::accept(outcome.answer))
        std::abort();
    if (!nlohmann::json::accept(handler.statusText()))
        std::abort();
    return 0;
}
