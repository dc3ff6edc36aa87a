#pragma once

#include <string>
#include <string_view>

namespace vexa {

/// One line per message on standard error. In a terminal or a file: "vexa-tapdeck-service[pid]:
/// level: text". When standard error is the journal's stream, the journal adds the name and pid
/// itself and takes the level from a "<N>" priority prefix: "<3>text", "<4>text", "<6>text".
/// Warnings and errors always show; information only with --verbose.
class ServiceLog {
public:
    enum class Level { Error, Warning, Info };
    enum class Style { Plain, Journal };

    static void setVerbose(bool verbose);
    static bool isVerbose();
    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);

    /// The line written for one message, with its newline.
    static std::string line(Style style, Level level, std::string_view text, int pid);
    /// Journal when `journalStream` (systemd's JOURNAL_STREAM, "device:inode") names the file
    /// open on `fd`; a stream merely inherited by a program started from it does not count.
    static Style styleFor(const char* journalStream, int fd);
};

} // namespace vexa
