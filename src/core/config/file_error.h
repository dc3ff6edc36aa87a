#pragma once

#include <cstdint>

namespace vexa {

/// Why the program could not read or write a file. The core hands it back to whoever tells the
/// user, who shows the system's own reason for a System error.
struct FileError {
    enum class Kind : uint8_t {
        None, ///< no failure
        System, ///< the system refused: `code` is its error number (errno)
        NotRegularFile, ///< a folder, a FIFO or a device, which the program neither reads nor replaces
        TooLarge, ///< larger than the largest file the program reads (kMaxReadFileBytes)
        WrongContent, ///< readable, but not the kind of file asked for (not a profile, not a macro)
        UnstorableText, ///< a name or value that no line of the file could hold
    };

    Kind kind = Kind::None;
    int code = 0; // the error number of a System error

    static constexpr FileError system(int errorNumber) { return { Kind::System, errorNumber }; }
    static constexpr FileError of(Kind kind) { return { kind, 0 }; }

    bool failed() const { return kind != Kind::None; }
    bool operator==(const FileError&) const = default;
};

} // namespace vexa
