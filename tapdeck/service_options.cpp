#include "service_options.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace vexa {

namespace {

/// A whole decimal (or 0x hexadecimal) number within [low, high].
std::optional<long> number(const std::string& text, long low, long high)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

const char* ServiceOptions::usage()
{
    return "usage: vexa-tapdeck-service [--foreground] [--port N] [--verbose] [--backend simulated|linux]\n"
           "                            [--device PATH] [--connect-delay MS]\n"
           "       vexa-tapdeck-service status | plug | unplug | strike VK [COUNT]\n"
           "       vexa-tapdeck-service --help | --version\n";
}

std::optional<ServiceOptions> ServiceOptions::parse(const std::vector<std::string>& arguments, std::string& error)
{
    ServiceOptions options;
    size_t i = 0;
    auto value = [&](const std::string& option) -> const std::string* {
        if (i + 1 >= arguments.size()) {
            error = option + " needs a value";
            return nullptr;
        }
        return &arguments[++i];
    };
    if (!arguments.empty() && arguments[0].rfind("-", 0) != 0) {
        const std::string& command = arguments[0];
        if (command == "status" && arguments.size() == 1)
            options.action = Action::Status;
        else if (command == "plug" && arguments.size() == 1)
            options.action = Action::Plug;
        else if (command == "unplug" && arguments.size() == 1)
            options.action = Action::Unplug;
        else if (command == "strike" && (arguments.size() == 2 || arguments.size() == 3)) {
            const std::optional<long> key = number(arguments[1], 1, 255);
            const std::optional<long> count = arguments.size() == 3 ? number(arguments[2], 1, 1000000) : 1;
            if (!key || !count) {
                error = "strike needs a virtual-key code 1..255 and a count 1..1000000";
                return std::nullopt;
            }
            options.action = Action::Strike;
            options.strikeKey = static_cast<uint32_t>(*key);
            options.strikeCount = static_cast<uint32_t>(*count);
        } else {
            error = "unknown command or wrong arguments: " + command;
            return std::nullopt;
        }
        return options;
    }
    for (; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--foreground") {
            options.foreground = true;
        } else if (argument == "--verbose") {
            options.verbose = true;
        } else if (argument == "--help" || argument == "-h") {
            options.action = Action::Help;
        } else if (argument == "--version") {
            options.action = Action::Version;
        } else if (argument == "--port") {
            const std::string* text = value(argument);
            if (!text)
                return std::nullopt;
            const std::optional<long> port = number(*text, 0, 65535);
            if (!port) {
                error = "--port needs a number 0..65535";
                return std::nullopt;
            }
            options.port = static_cast<uint16_t>(*port);
        } else if (argument == "--backend") {
            const std::string* text = value(argument);
            if (!text)
                return std::nullopt;
            if (*text != "simulated" && *text != "linux") {
                error = "unknown backend " + *text + " (available: simulated, linux)";
                return std::nullopt;
            }
            options.backend = *text;
            options.backendGiven = true;
        } else if (argument == "--device") {
            const std::string* text = value(argument);
            if (!text)
                return std::nullopt;
            if (text->empty()) {
                error = "--device needs a path";
                return std::nullopt;
            }
            options.device = *text;
            options.deviceGiven = true;
        } else if (argument == "--connect-delay") {
            const std::string* text = value(argument);
            if (!text)
                return std::nullopt;
            const std::optional<long> delay = number(*text, 0, 3600000);
            if (!delay) {
                error = "--connect-delay needs milliseconds 0..3600000";
                return std::nullopt;
            }
            options.connectDelayMs = static_cast<int>(*delay);
        } else {
            error = "unknown option " + argument;
            return std::nullopt;
        }
    }
    // A chosen keyboard only makes sense for the linux backend.
    if (options.deviceGiven && !options.backendGiven)
        options.backend = "linux";
    return options;
}

std::string ServiceOptions::configFilePath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/vexa-tapdeck/service.conf";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.config/vexa-tapdeck/service.conf";
    return {};
}

void ServiceOptions::applyConfigFile(const std::string& text, std::string& warnings)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto trim = [](std::string value) {
        const size_t first = value.find_first_not_of(" \t\r");
        const size_t last = value.find_last_not_of(" \t\r");
        return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
    };
    auto warn = [&](const std::string& why) {
        warnings += (warnings.empty() ? "" : "; ") + std::string("line ") + std::to_string(number) + ": " + why;
    };
    bool deviceFromFile = false;
    bool backendFromFile = false;
    while (std::getline(lines, line)) {
        ++number;
        line = trim(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            warn("not key=value");
            continue;
        }
        const std::string key = trim(line.substr(0, equals));
        const std::string value = trim(line.substr(equals + 1));
        if (key == "backend") {
            if (value != "simulated" && value != "linux")
                warn("unknown backend " + value);
            else if (!backendGiven && !deviceGiven) {
                backend = value;
                backendFromFile = true;
            }
        } else if (key == "device") {
            if (value.empty())
                warn("device needs a path");
            else if (!deviceGiven) {
                device = value;
                deviceFromFile = true;
            }
        } else {
            warn("unknown key " + key);
        }
    }
    if (deviceFromFile && !backendGiven && !backendFromFile && !deviceGiven)
        backend = "linux";
}

} // namespace vexa
