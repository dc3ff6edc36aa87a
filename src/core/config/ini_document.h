#pragma once

#include "core/config/file_error.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vexa {

/// The text of one INI file with an index of its sections and keys, so that a lookup or a
/// write costs about the length of one line, whatever the size of the file.
///
/// Names given to find() and set() are matched without regard to ASCII case. Only the first
/// section of a name and, in it, the first key of a name are ever found or replaced. Every
/// byte that no write touches is kept as it was, including the byte-order mark and the line
/// endings of the file.
class IniDocument {
public:
    enum class LoadResult {
        Loaded,
        Missing, ///< no such file: an empty document
        Unreadable, ///< the file exists but cannot be read: it must not be replaced
    };

    /// Parses the bytes of a file: UTF-8 (a byte-order mark is kept aside) or, when they begin
    /// with FF FE, UTF-16LE.
    explicit IniDocument(std::string bytes = {});
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;

    /// Replaces this document with the file at `path`; an unreadable or missing file leaves an
    /// empty document. Only a regular file of at most kMaxReadFileBytes is read; `why`, when
    /// given, receives the reason a file is Unreadable.
    LoadResult load(const std::string& path, FileError* why = nullptr);

    /// The value of section/key, trimmed of blanks, or nothing when the section or key is missing.
    std::optional<std::string_view> find(std::string_view section, std::string_view key) const;

    /// Sets section/key to `value`: an existing key line becomes "Key=value" with the file's own
    /// spelling of the key; a new key goes after the last key line of the section; a new section
    /// goes at the end. The caller makes sure that the names and value fit on one line.
    void set(std::string_view section, std::string_view key, std::string_view value);

    /// Whether `text` survives the file's encoding unchanged: always for UTF-8 files; for UTF-16
    /// files only when it is valid UTF-8.
    bool canEncode(std::string_view text) const;

    /// True once set() has changed the text.
    bool isModified() const { return m_modified; }

    /// The whole file as bytes, in the encoding it was read in.
    std::string bytes() const;

    /// Writes bytes() to `path` through a temporary file in the same folder that is flushed to
    /// disk and renamed over the original, keeping its permissions (replaceFile). False when the
    /// file is read-only, not a regular file, the folder is missing or read-only, or the disk is
    /// full; the original is then untouched and `why`, when given, receives the reason.
    bool save(const std::string& path, FileError* why = nullptr) const;

private:
    enum class Ending : uint8_t { None, CrLf, Lf, Cr };
    enum class Encoding : uint8_t { Utf8, Utf8Bom, Utf16Le };

    struct Line {
        std::string_view text;
        Ending ending = Ending::None;
        std::unique_ptr<std::string> owned; // the storage of `text` once the line was rewritten
    };

    // ASCII case-insensitive hashing of names that live in m_text or m_names.
    struct NameHash {
        size_t operator()(std::string_view name) const;
    };
    struct NameEqual {
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using NameIndex = std::unordered_map<std::string_view, size_t, NameHash, NameEqual>;

    struct Section {
        std::vector<Line> lines; // lines[0] is the header, except in the lines before the first header
        NameIndex keys; // first key line of each name; only for the first section of its name
        size_t lastKey = 0; // the last key line, or 0 (the header) when there is none
        bool searched = false; // the first section of its name, the only one ever searched
    };

    void decode(std::string bytes);
    void parse();
    void addLine(std::string_view text, Ending ending);
    static Line ownedLine(std::string text, Ending ending);
    void endLastLine();
    static std::string_view endingText(Ending ending);
    int writeTo(int fd) const; // the error number of a failed write, or 0
    std::string_view keepName(std::string_view name);

    std::string m_text; // the file's text as UTF-8, without a byte-order mark
    Encoding m_encoding = Encoding::Utf8;
    std::optional<char> m_oddByte; // a UTF-16 file's stray last byte, kept for the rewrite
    std::vector<Section> m_sections; // m_sections[0] holds the lines before the first header
    NameIndex m_sectionIndex; // the first section of each name
    std::deque<std::string> m_names; // names of sections and keys added by set()
    Ending m_newLineEnding = Ending::CrLf; // the file's own line ending, for lines we add
    bool m_modified = false;
};

} // namespace vexa
