#pragma once

#include <string_view>

namespace vexa {

/// Plain lines on standard error: "vexa-tapdeck-service[pid]: level: text". Warnings and errors
/// always show; information only with --verbose.
class ServiceLog {
public:
    static void setVerbose(bool verbose);
    static bool isVerbose();
    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
};

} // namespace vexa
