#pragma once

#include <cstddef>
#include <string>

namespace vexa {

/// What reading a small file the service keeps (or is given) came to.
struct SmallFile {
    enum class Outcome { Read, Missing, Refused };

    Outcome outcome = Outcome::Missing;
    std::string bytes; // Read: the whole file
    std::string why; // Refused: what is wrong with it, for a message that names the file
};

enum class Links { Refuse, Follow };

/// Reads the file at `path` only when it is a regular file of at most `maxBytes`. Nothing else
/// is read or waited for: a folder, a FIFO, a socket or a device is refused without reading, and
/// so is a larger file; the file is opened without blocking, and with Links::Refuse a symbolic
/// link is refused instead of followed (nothing outside the folder is read through it). Memory
/// stays within `maxBytes`, whatever the file claims or turns out to hold.
SmallFile readSmallFile(const std::string& path, size_t maxBytes, Links links);

} // namespace vexa
