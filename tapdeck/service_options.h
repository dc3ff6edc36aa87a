#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexa {

/// The command line of vexa-tapdeck-service.
struct ServiceOptions {
    enum class Action { Serve, Status, Plug, Unplug, Strike, Help, Version };

    Action action = Action::Serve;
    bool foreground = false;
    bool verbose = false;
    uint16_t port = 0; // 0: any free port
    std::string backend = "simulated";
    std::string device; // the keyboard of the linux backend; empty: the first full keyboard
    bool backendGiven = false; // on the command line, which wins over the config file
    bool deviceGiven = false;
    // Where the linux backend looks; only tests change them.
    std::string inputFolder = "/dev/input";
    std::string uinputPath = "/dev/uinput";
    int connectDelayMs = 200; // when the simulated keyboard appears after start
    uint32_t strikeKey = 0;
    uint32_t strikeCount = 1;

    /// Reads the arguments after the program name; nothing (and `error`) when they are wrong.
    static std::optional<ServiceOptions> parse(const std::vector<std::string>& arguments, std::string& error);

    static const char* usage();

    /// The service's own config file: $XDG_CONFIG_HOME/vexa-tapdeck/service.conf (~/.config
    /// without it); empty when neither is set.
    static std::string configFilePath();
    /// Takes "backend=..." and "device=..." lines ('#' starts a comment) for what the command
    /// line did not give. Lines it does not understand are skipped and named in `warnings`.
    void applyConfigFile(const std::string& text, std::string& warnings);
};

} // namespace vexa
