#pragma once

#include "core/config/file_error.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vexa {

class IniDocument;

/// One INI file, addressed by its path. Reads and writes behave like the classic
/// private-profile functions: case-insensitive names, first section and first key win,
/// defaults for anything missing, struct values as hex text with a checksum byte.
///
/// Every write is in the file when the call returns (written to a temporary file in the
/// same folder, flushed and renamed over the original), and every read sees the file as it
/// is now. Between beginBatch() and endBatch() the file is read once and written once at
/// the end, so an operation made of hundreds of writes costs about one file write.
/// Text is UTF-8; a file starting with FF FE is read and written as UTF-16LE.
///
/// Files created here use CR LF; lines added to an existing file take the line ending of the
/// file's first line (CR LF when it has none). A symbolic link is written through, the file's
/// permissions are kept, and a path that exists but cannot be read is never replaced (a file
/// larger than kMaxReadFileBytes counts as one that cannot be read). After a failed write,
/// error() says why.
class IniFile {
public:
    explicit IniFile(std::string path);
    /// Writes what an unfinished batch changed.
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::string& path() const { return m_path; }

    /// The value of section/key, or `defaultValue` when the file, section or key is missing.
    /// The value is cut to 4095 UTF-16 units (never splitting a surrogate pair).
    std::string readString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    /// Writes the value verbatim; false when the file could not be written (nothing changed then).
    /// Names and values that cannot be stored on one line are refused with false: a line break in
    /// any of them, "]" in the section, "=" in the key, a key starting with ";" or "[", or a name
    /// that starts or ends with a tab or vertical tab (it could never be found again), and in a
    /// UTF-16 file any text that is not valid UTF-8.
    bool writeString(std::string_view section, std::string_view key, std::string_view value);

    /// Decimal with optional sign up to the first non-digit, wrapped modulo 2^32; a value that does
    /// not start with a number is 0. `defaultValue` only when the key is missing or its value empty.
    int32_t readInt(std::string_view section, std::string_view key, int32_t defaultValue) const;
    /// Writes the value formatted as "%d".
    bool writeInt(std::string_view section, std::string_view key, int32_t value);

    /// Reads the struct text of section/key into `out`; false when the value is missing,
    /// has the wrong length, a non-hex digit or a wrong checksum (then `out` is untouched).
    bool readStruct(std::string_view section, std::string_view key, std::span<uint8_t> out) const;
    /// Writes `data` as two uppercase hex digits per byte followed by the checksum byte.
    bool writeStruct(std::string_view section, std::string_view key, std::span<const uint8_t> data);

    /// Where a batch starts: from what the file holds, or from an empty file whose text replaces
    /// whatever is there (which is not read), even a file that could not be read.
    enum class BatchStart { FromFile, Empty };

    /// Batches nest; reads inside a batch see its writes. The outermost endBatch() writes the file
    /// if anything changed and returns whether that write succeeded (true when there was nothing
    /// to write); it returns false as well when a write of the batch was refused. When the file
    /// exists but cannot be read, every write of the batch is refused and the file is left alone;
    /// error() says why from beginBatch() on. `start` counts for the outermost batch only.
    void beginBatch(BatchStart start = BatchStart::FromFile);
    bool endBatch();

    /// Why the last write or batch that failed could not change the file.
    FileError error() const { return m_error; }

private:
    bool write(std::string_view section, std::string_view key, std::string_view value);

    std::string m_path;
    int m_batchDepth = 0;
    bool m_batchFailed = false; // a write of the open batch was refused: endBatch() reports false
    bool m_batchUnreadable = false; // the file could not be read when the batch began: it is left alone
    FileError m_error; // why the last failed write failed
    std::unique_ptr<IniDocument> m_batch; // the file's contents while a batch is open
};

/// Opens a batch on `ini` for the lifetime of this object.
class IniWriteBatch {
public:
    explicit IniWriteBatch(IniFile& ini, IniFile::BatchStart start = IniFile::BatchStart::FromFile)
        : m_ini(ini)
    {
        m_ini.beginBatch(start);
    }
    ~IniWriteBatch()
    {
        if (!m_closed)
            m_ini.endBatch();
    }
    IniWriteBatch(const IniWriteBatch&) = delete;
    IniWriteBatch& operator=(const IniWriteBatch&) = delete;

    /// Ends the batch early and says whether the file was written.
    bool close()
    {
        m_closed = true;
        return m_ini.endBatch();
    }

private:
    IniFile& m_ini;
    bool m_closed = false;
};

/// Decodes struct text as readStruct does; false, with `out` untouched, when it does not fit.
bool decodeStructText(std::string_view text, std::span<uint8_t> out);

} // namespace vexa
