#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexa {

/// The command line of vexa-tapdeck-service.
struct ServiceOptions {
    enum class Action { Serve, Status, Plug, Unplug, Strike, Help };

    Action action = Action::Serve;
    bool foreground = false;
    bool verbose = false;
    uint16_t port = 0; // 0: any free port
    std::string backend = "simulated";
    int connectDelayMs = 200; // when the simulated keyboard appears after start
    uint32_t strikeKey = 0;
    uint32_t strikeCount = 1;

    /// Reads the arguments after the program name; nothing (and `error`) when they are wrong.
    static std::optional<ServiceOptions> parse(const std::vector<std::string>& arguments, std::string& error);

    static const char* usage();
};

} // namespace vexa
