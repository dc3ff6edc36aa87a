#include "service_log.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa {

namespace {

bool s_verbose = false;

void write(ServiceLog::Level level, std::string_view text)
{
    // Standard error does not change while the service runs; look once.
    static const ServiceLog::Style style = ServiceLog::styleFor(std::getenv("JOURNAL_STREAM"), STDERR_FILENO);
    const std::string line = ServiceLog::line(style, level, text, static_cast<int>(getpid()));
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
        write(Level::Info, text);
}

void ServiceLog::warning(std::string_view text)
{
    write(Level::Warning, text);
}

void ServiceLog::error(std::string_view text)
{
    write(Level::Error, text);
}

std::string ServiceLog::line(Style style, Level level, std::string_view text, int pid)
{
    std::string result;
    if (style == Style::Journal) {
        result = level == Level::Error ? "<3>" : level == Level::Warning ? "<4>" : "<6>";
    } else {
        const char* name = level == Level::Error ? "error" : level == Level::Warning ? "warning" : "info";
        result = "vexa-tapdeck-service[" + std::to_string(pid) + "]: " + name + ": ";
    }
    result.append(text);
    result += '\n';
    return result;
}

ServiceLog::Style ServiceLog::styleFor(const char* journalStream, int fd)
{
    if (!journalStream)
        return Style::Plain;
    uintmax_t device = 0;
    uintmax_t inode = 0;
    char end = 0;
    if (std::sscanf(journalStream, "%" SCNuMAX ":%" SCNuMAX "%c", &device, &inode, &end) != 2)
        return Style::Plain;
    struct stat info { };
    if (fstat(fd, &info) != 0 || info.st_dev != device || info.st_ino != inode)
        return Style::Plain;
    return Style::Journal;
}

} // namespace vexa
