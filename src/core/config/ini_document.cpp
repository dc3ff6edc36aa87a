#include "core/config/ini_document.h"

#include "core/config/safe_file.h"
#include "core/config/utf16_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vexa {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v';
}

std::string_view trimBlanks(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

char foldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

struct LineInfo {
    enum class Kind { Other, Header, Key } kind = Kind::Other;
    std::string_view name;
    std::string_view value;
};

// What one line of the file is. Comments (";" first), blank lines and lines without "=" are
// Other: they are never found.
LineInfo classify(std::string_view line)
{
    size_t start = 0;
    while (start < line.size() && isBlank(line[start]))
        ++start;
    if (start == line.size() || line[start] == ';')
        return {};
    if (line[start] == '[') {
        std::string_view name = line.substr(start + 1);
        const size_t close = name.find(']');
        if (close != std::string_view::npos)
            name = name.substr(0, close);
        return { LineInfo::Kind::Header, trimBlanks(name), {} };
    }
    const size_t equals = line.find('=', start);
    if (equals == std::string_view::npos)
        return {};
    return { LineInfo::Kind::Key, trimBlanks(line.substr(start, equals - start)), trimBlanks(line.substr(equals + 1)) };
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string decodeUtf16Le(std::string_view bytes)
{
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(
            static_cast<unsigned char>(bytes[2 * i]) | (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return utf16ToUtf8(units);
}

void appendUtf16Le(std::string& out, std::string_view text)
{
    const std::u16string units = utf8ToUtf16(text);
    const size_t start = out.size();
    out.resize(start + 2 * units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        out[start + 2 * i] = static_cast<char>(units[i] & 0xFF);
        out[start + 2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
}

} // namespace

size_t IniDocument::NameHash::operator()(std::string_view name) const
{
    size_t hash = 14695981039346656037ull;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(foldCase(c))) * 1099511628211ull;
    return hash;
}

bool IniDocument::NameEqual::operator()(std::string_view a, std::string_view b) const
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    }
    return true;
}

IniDocument::IniDocument(std::string bytes)
{
    decode(std::move(bytes));
}

void IniDocument::decode(std::string bytes)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        m_encoding = Encoding::Utf16Le;
        const std::string_view units = std::string_view(bytes).substr(2);
        if (units.size() % 2 != 0)
            m_oddByte = units.back();
        m_text = decodeUtf16Le(units);
    } else if (bytes.starts_with(kUtf8Bom)) {
        m_encoding = Encoding::Utf8Bom;
        m_text = bytes.substr(kUtf8Bom.size());
    } else {
        m_text = std::move(bytes);
    }
    // The lines point into m_text, which is not touched again until the next decode().
    parse();
}

IniDocument::LoadResult IniDocument::load(const std::string& path, FileError* why)
{
    std::string bytes;
    const FileError error = readRegularFile(path, bytes);
    const LoadResult result
        = !error.failed() ? LoadResult::Loaded : (isMissingFile(error) ? LoadResult::Missing : LoadResult::Unreadable);
    if (why)
        *why = result == LoadResult::Unreadable ? error : FileError {};
    m_sections.clear();
    m_sectionIndex.clear();
    m_names.clear();
    m_oddByte.reset();
    m_encoding = Encoding::Utf8;
    m_newLineEnding = Ending::CrLf;
    m_modified = false;
    m_text.clear();
    decode(std::move(bytes));
    return result;
}

void IniDocument::parse()
{
    m_sections.emplace_back(); // the lines before the first header
    const std::string_view text = m_text;
    const char* const data = text.data();
    const size_t size = text.size();
    bool endingSeen = false;
    // The next CR and LF are each searched once with memchr and remembered, so the split is one
    // fast pass even for megabyte-long lines.
    size_t nextCr = 0;
    size_t nextLf = 0;
    bool crValid = false;
    bool lfValid = false;
    size_t pos = 0;
    while (pos < size) {
        if (!crValid || nextCr < pos) {
            const void* found = std::memchr(data + pos, '\r', size - pos);
            nextCr = found ? static_cast<size_t>(static_cast<const char*>(found) - data) : size;
            crValid = true;
        }
        if (!lfValid || nextLf < pos) {
            const void* found = std::memchr(data + pos, '\n', size - pos);
            nextLf = found ? static_cast<size_t>(static_cast<const char*>(found) - data) : size;
            lfValid = true;
        }
        const size_t end = std::min(nextCr, nextLf);
        Ending ending = Ending::None;
        size_t next = end;
        if (end < size) {
            if (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') {
                ending = Ending::CrLf;
                next = end + 2;
            } else {
                ending = data[end] == '\r' ? Ending::Cr : Ending::Lf;
                next = end + 1;
            }
            if (!endingSeen) {
                m_newLineEnding = ending;
                endingSeen = true;
            }
        }
        addLine(text.substr(pos, end - pos), ending);
        pos = next;
    }
}

void IniDocument::addLine(std::string_view text, Ending ending)
{
    const LineInfo info = classify(text);
    if (info.kind == LineInfo::Kind::Header) {
        m_sections.emplace_back();
        m_sections.back().searched = m_sectionIndex.try_emplace(info.name, m_sections.size() - 1).second;
    }
    Section& section = m_sections.back();
    section.lines.push_back(Line { text, ending, nullptr });
    if (info.kind != LineInfo::Kind::Key || m_sections.size() == 1)
        return;
    section.lastKey = section.lines.size() - 1;
    if (section.searched)
        section.keys.try_emplace(info.name, section.lastKey);
}

std::optional<std::string_view> IniDocument::find(std::string_view section, std::string_view key) const
{
    const auto found = m_sectionIndex.find(section);
    if (found == m_sectionIndex.end())
        return std::nullopt;
    const Section& block = m_sections[found->second];
    const auto line = block.keys.find(key);
    if (line == block.keys.end())
        return std::nullopt;
    return classify(block.lines[line->second].text).value;
}

bool IniDocument::canEncode(std::string_view text) const
{
    return m_encoding != Encoding::Utf16Le || utf16ToUtf8(utf8ToUtf16(text)) == text;
}

std::string_view IniDocument::keepName(std::string_view name)
{
    return m_names.emplace_back(name);
}

void IniDocument::endLastLine()
{
    for (auto section = m_sections.rbegin(); section != m_sections.rend(); ++section) {
        if (section->lines.empty())
            continue;
        Line& last = section->lines.back();
        if (last.ending == Ending::None)
            last.ending = m_newLineEnding;
        return;
    }
}

IniDocument::Line IniDocument::ownedLine(std::string text, Ending ending)
{
    Line line;
    line.owned = std::make_unique<std::string>(std::move(text));
    line.text = *line.owned;
    line.ending = ending;
    return line;
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value)
{
    auto found = m_sectionIndex.find(section);
    if (found == m_sectionIndex.end()) {
        // A new section goes at the end, right after the last line (given a line end if it has none).
        endLastLine();
        const std::string_view name = keepName(section);
        m_sections.emplace_back().searched = true;
        found = m_sectionIndex.emplace(name, m_sections.size() - 1).first;
        std::string header;
        header.reserve(name.size() + 2);
        header.append("[").append(name).append("]");
        m_sections.back().lines.push_back(ownedLine(std::move(header), m_newLineEnding));
        m_modified = true;
    }
    Section& block = m_sections[found->second];
    const auto existing = block.keys.find(key);
    std::string text;
    if (existing != block.keys.end()) {
        // The key keeps the file's own spelling; the rest of the line is rewritten.
        Line& line = block.lines[existing->second];
        text.reserve(existing->first.size() + 1 + value.size());
        text.append(existing->first).append("=").append(value);
        if (text == line.text)
            return;
        const Ending ending = line.ending;
        line = ownedLine(std::move(text), ending);
        m_modified = true;
        return;
    }
    // A new key goes right after the last key line, above comments and blank lines that follow it.
    Line& previous = block.lines[block.lastKey];
    if (previous.ending == Ending::None)
        previous.ending = m_newLineEnding;
    const std::string_view name = keepName(key);
    text.reserve(name.size() + 1 + value.size());
    text.append(name).append("=").append(value);
    const auto position = block.lines.begin() + static_cast<std::ptrdiff_t>(block.lastKey + 1);
    block.lines.insert(position, ownedLine(std::move(text), m_newLineEnding));
    ++block.lastKey;
    block.keys.emplace(name, block.lastKey);
    m_modified = true;
}

std::string_view IniDocument::endingText(Ending ending)
{
    switch (ending) {
    case Ending::CrLf:
        return "\r\n";
    case Ending::Lf:
        return "\n";
    case Ending::Cr:
        return "\r";
    case Ending::None:
        break;
    }
    return {};
}

int IniDocument::writeTo(int fd) const
{
    if (m_encoding == Encoding::Utf16Le)
        return writeFully(fd, bytes());
    // The lines go out straight from where they are kept, without gathering a copy of the file.
    std::vector<std::string_view> parts;
    if (m_encoding == Encoding::Utf8Bom)
        parts.push_back(kUtf8Bom);
    for (const Section& section : m_sections) {
        for (const Line& line : section.lines) {
            parts.push_back(line.text);
            parts.push_back(endingText(line.ending));
        }
    }
    return writeFully(fd, parts);
}

std::string IniDocument::bytes() const
{
    std::string text;
    size_t size = 0;
    for (const Section& section : m_sections) {
        for (const Line& line : section.lines)
            size += line.text.size() + 2;
    }
    text.reserve(size + kUtf8Bom.size());
    if (m_encoding == Encoding::Utf8Bom)
        text.append(kUtf8Bom);
    for (const Section& section : m_sections) {
        for (const Line& line : section.lines)
            text.append(line.text).append(endingText(line.ending));
    }
    if (m_encoding != Encoding::Utf16Le)
        return text;
    std::string out = "\xFF\xFE";
    out.reserve(2 + 2 * text.size() + 1);
    appendUtf16Le(out, text);
    if (m_oddByte)
        out.push_back(*m_oddByte);
    return out;
}

bool IniDocument::save(const std::string& path, FileError* why) const
{
    const FileError error = replaceFile(path, [this](int fd) { return writeTo(fd); });
    if (why)
        *why = error;
    return !error.failed();
}

} // namespace vexa
