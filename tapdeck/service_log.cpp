#include "service_log.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace vexa {

namespace {

bool s_verbose = false;

void write(const char* level, std::string_view text)
{
    std::string line = "vexa-tapdeck-service[" + std::to_string(getpid()) + "]: " + level + ": ";
    line.append(text);
    line += '\n';
    // One write per line so lines of several processes do not interleave.
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

} // namespace

void ServiceLog::setVerbose(bool verbose)
{
    s_verbose = verbose;
}

bool ServiceLog::isVerbose()
{
    return s_verbose;
}

void ServiceLog::info(std::string_view text)
{
    if (s_verbose)
        write("info", text);
}

void ServiceLog::warning(std::string_view text)
{
    write("warning", text);
}

void ServiceLog::error(std::string_view text)
{
    write("error", text);
}

} // namespace vexa
