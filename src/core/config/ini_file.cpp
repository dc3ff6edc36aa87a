#include "core/config/ini_file.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/config/ini_document.h"
#include "core/config/utf16_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace vexa {

namespace {

// Text reads fill a buffer of 4096 UTF-16 units, one of which is the terminator.
constexpr size_t kReadBufferUnits = 4095;

// Of the caller's names only spaces are trimmed; a tab stays and then never matches.
std::string_view trimSpaces(std::string_view text)
{
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

std::string_view unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string cutToReadBuffer(std::string_view text)
{
    // A UTF-8 byte never makes more than one UTF-16 unit, so short texts need no conversion.
    if (text.size() <= kReadBufferUnits)
        return std::string(text);
    const std::u16string wide = utf8ToUtf16(text);
    if (wide.size() <= kReadBufferUnits)
        return std::string(text);
    return utf16ToUtf8(cutUtf16(wide, kReadBufferUnits));
}

// Optional sign, then decimal digits up to the first other character, wrapped modulo 2^32.
int32_t parseInt(std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t result = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        result = result * 10u + static_cast<uint32_t>(text[i] - '0');
    if (negative)
        result = 0u - result;
    return static_cast<int32_t>(result);
}

// Two memchr scans: find_first_of would test every character against the set one by one.
bool hasLineBreak(std::string_view text)
{
    return !text.empty()
        && (std::memchr(text.data(), '\r', text.size()) || std::memchr(text.data(), '\n', text.size()));
}

bool isTabOrVt(char c)
{
    return c == '\t' || c == '\v';
}

// A name that the file could not give back (it would end a line, end the header, split the key
// line, or lose its outer tabs to trimming) is refused instead of corrupting the file.
bool isStorableName(std::string_view name, char forbidden)
{
    if (hasLineBreak(name) || name.find(forbidden) != std::string_view::npos)
        return false;
    return name.empty() || (!isTabOrVt(name.front()) && !isTabOrVt(name.back()));
}

bool isStorable(std::string_view section, std::string_view key, std::string_view value)
{
    if (!isStorableName(section, ']') || !isStorableName(key, '=') || hasLineBreak(value))
        return false;
    // Such a key line would read as a comment or a section header.
    return key.empty() || (key.front() != ';' && key.front() != '[');
}

// The value of each hexadecimal digit in either case, 0xFF for every other byte.
constexpr std::array<uint8_t, 256> kHexDigits = [] {
    std::array<uint8_t, 256> digits {};
    digits.fill(0xFF);
    for (int i = 0; i < 10; ++i)
        digits['0' + i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 6; ++i) {
        digits['A' + i] = static_cast<uint8_t>(10 + i);
        digits['a' + i] = static_cast<uint8_t>(10 + i);
    }
    return digits;
}();

// The byte of every two-digit pair (first digit in the high byte of the index), or 0x100 when
// either character is not a hexadecimal digit: one look-up per byte.
const std::array<uint16_t, 65536>& hexPairs()
{
    static const std::array<uint16_t, 65536> pairs = [] {
        std::array<uint16_t, 65536> table {};
        for (size_t i = 0; i < table.size(); ++i) {
            const uint8_t high = kHexDigits[i >> 8];
            const uint8_t low = kHexDigits[i & 0xFF];
            table[i] = (high | low) > 0xF ? 0x100 : static_cast<uint16_t>((high << 4) | low);
        }
        return table;
    }();
    return pairs;
}

#ifdef __SSE2__
// Decodes whole blocks of 16 digits into 8 bytes each, as many as fit into `count` bytes; returns
// how many bytes it decoded. Clears `valid` on any character that is not a hexadecimal digit.
size_t decodeHexBlocks(const unsigned char* digits, size_t count, uint8_t* out, bool& valid, unsigned& sum)
{
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i belowZero = _mm_set1_epi8('0' - 1);
    const __m128i aboveNine = _mm_set1_epi8('9' + 1);
    const __m128i belowA = _mm_set1_epi8('a' - 1);
    const __m128i aboveF = _mm_set1_epi8('f' + 1);
    const __m128i letterOffset = _mm_set1_epi8('a' - '0' - 10);
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    __m128i bad = _mm_setzero_si128();
    __m128i sums = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits + 2 * i));
        // Digits are compared as they stand: setting the 0x20 bit would turn bytes 0x10 to 0x19
        // into digits too. Letters are compared with it set, so both cases compare alike.
        const __m128i isDigit = _mm_and_si128(_mm_cmpgt_epi8(raw, belowZero), _mm_cmplt_epi8(raw, aboveNine));
        const __m128i text = _mm_or_si128(raw, caseBit);
        const __m128i isLetter = _mm_and_si128(_mm_cmpgt_epi8(text, belowA), _mm_cmplt_epi8(text, aboveF));
        bad = _mm_or_si128(bad, _mm_andnot_si128(_mm_or_si128(isDigit, isLetter), _mm_set1_epi8(-1)));
        const __m128i nibbles
            = _mm_sub_epi8(_mm_sub_epi8(text, _mm_set1_epi8('0')), _mm_and_si128(isLetter, letterOffset));
        // Each 16-bit lane holds the high digit in its low byte and the low digit in its high byte.
        const __m128i words
            = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(nibbles, lowByte), 4), _mm_srli_epi16(nibbles, 8));
        const __m128i packed = _mm_packus_epi16(words, words);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), packed);
        sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_unpacklo_epi64(packed, _mm_setzero_si128()), _mm_setzero_si128()));
    }
    valid = _mm_movemask_epi8(bad) == 0;
    sum += static_cast<unsigned>(_mm_cvtsi128_si32(sums));
    return i;
}
#endif

// Decodes struct text (two digits per byte, then the checksum byte) into `out`; false, with
// `out` untouched, on a wrong length, a character that is not a digit or a wrong checksum.
bool decodeStruct(std::string_view text, std::span<uint8_t> out)
{
    if (text.size() != 2 * out.size() + 2)
        return false;
    // Decoded into a scratch buffer first, in one branch-free pass, so that `out` is only
    // written when the whole text is good.
    // A macro or a key's steps (8000 bytes) fit the stack buffer; larger structs take the heap.
    std::array<uint8_t, 8192> local;
    std::vector<uint8_t> large;
    std::span<uint8_t> bytes(local.data(), out.size() + 1);
    if (out.size() + 1 > local.size()) {
        large.resize(out.size() + 1);
        bytes = large;
    }
    const auto* digits = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    bool valid = true;
    unsigned sum = 0;
#ifdef __SSE2__
    i = decodeHexBlocks(digits, bytes.size(), bytes.data(), valid, sum);
#endif
    const std::array<uint16_t, 65536>& pairs = hexPairs();
    uint16_t invalid = valid ? 0 : 0x100;
    for (; i < bytes.size(); ++i) {
        const uint16_t byte = pairs[(digits[2 * i] << 8) | digits[2 * i + 1]];
        invalid |= byte;
        bytes[i] = static_cast<uint8_t>(byte);
        sum += static_cast<uint8_t>(byte);
    }
    // The loop added the checksum byte to the sum as well; take it off again.
    if ((invalid & 0x100) != 0 || static_cast<uint8_t>(sum - bytes.back()) != bytes.back())
        return false;
    std::copy(bytes.begin(), bytes.end() - 1, out.begin());
    return true;
}

// Text that a UTF-16 file cannot hold unchanged (invalid UTF-8) would be found under another name
// or read back differently, so it is refused like a line break.
bool setIn(IniDocument& document, std::string_view section, std::string_view key, std::string_view value)
{
    if (!document.canEncode(section) || !document.canEncode(key) || !document.canEncode(value))
        return false;
    document.set(section, key, value);
    return true;
}

// Runs `use` on the value of section/key (nothing when missing): from the open batch, or from
// the file as it is now.
template <typename Use>
auto withValue(
    const IniDocument* batch, const std::string& path, std::string_view section, std::string_view key, Use&& use)
{
    section = trimSpaces(section);
    key = trimSpaces(key);
    if (batch)
        return use(batch->find(section, key));
    IniDocument document;
    document.load(path);
    return use(document.find(section, key));
}

} // namespace

bool decodeStructText(std::string_view text, std::span<uint8_t> out)
{
    return decodeStruct(text, out);
}

IniFile::IniFile(std::string path)
    : m_path(std::move(path))
{
}

IniFile::~IniFile()
{
    if (m_batch && !m_batchUnreadable && m_batch->isModified())
        m_batch->save(m_path);
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    return withValue(m_batch.get(), m_path, section, key,
        [&](std::optional<std::string_view> value) { return cutToReadBuffer(value ? unquote(*value) : defaultValue); });
}

bool IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    return write(section, key, value);
}

int32_t IniFile::readInt(std::string_view section, std::string_view key, int32_t defaultValue) const
{
    return withValue(m_batch.get(), m_path, section, key, [&](std::optional<std::string_view> value) {
        if (!value || unquote(*value).empty())
            return defaultValue;
        return parseInt(unquote(*value));
    });
}

bool IniFile::writeInt(std::string_view section, std::string_view key, int32_t value)
{
    return write(section, key, std::to_string(value));
}

bool IniFile::readStruct(std::string_view section, std::string_view key, std::span<uint8_t> out) const
{
    return withValue(m_batch.get(), m_path, section, key, [&](std::optional<std::string_view> value) {
        if (!value)
            return false;
        return decodeStruct(unquote(*value), out);
    });
}

bool IniFile::writeStruct(std::string_view section, std::string_view key, std::span<const uint8_t> data)
{
    // The two uppercase digits of every byte value, written as one pair.
    static constexpr std::array<std::array<char, 2>, 256> kPairs = [] {
        constexpr char digits[] = "0123456789ABCDEF";
        std::array<std::array<char, 2>, 256> pairs {};
        for (size_t i = 0; i < pairs.size(); ++i)
            pairs[i] = { digits[i >> 4], digits[i & 0xF] };
        return pairs;
    }();
    std::string text(2 * data.size() + 2, '0');
    char* out = text.data();
    uint8_t sum = 0;
    for (const uint8_t byte : data) {
        std::memcpy(out, kPairs[byte].data(), 2);
        out += 2;
        sum = static_cast<uint8_t>(sum + byte);
    }
    std::memcpy(out, kPairs[sum].data(), 2);
    return write(section, key, text);
}

bool IniFile::write(std::string_view section, std::string_view key, std::string_view value)
{
    section = trimSpaces(section);
    key = trimSpaces(key);
    if (m_batchUnreadable) {
        m_batchFailed = true;
        return false;
    }
    if (!isStorable(section, key, value)) {
        if (m_batchDepth > 0)
            m_batchFailed = true;
        m_error = FileError::of(FileError::Kind::UnstorableText);
        return false;
    }
    if (m_batch) {
        if (setIn(*m_batch, section, key, value))
            return true;
        m_batchFailed = true;
        m_error = FileError::of(FileError::Kind::UnstorableText);
        return false;
    }
    IniDocument document;
    // An existing file that cannot be read must not be replaced by one holding only this key.
    if (document.load(m_path, &m_error) == IniDocument::LoadResult::Unreadable)
        return false;
    if (!setIn(document, section, key, value)) {
        m_error = FileError::of(FileError::Kind::UnstorableText);
        return false;
    }
    return document.save(m_path, &m_error);
}

void IniFile::beginBatch(BatchStart start)
{
    if (m_batchDepth++ > 0)
        return;
    m_batch = std::make_unique<IniDocument>();
    m_batchFailed = false;
    m_batchUnreadable = false;
    if (start == BatchStart::Empty)
        return;
    FileError why;
    m_batchUnreadable = m_batch->load(m_path, &why) == IniDocument::LoadResult::Unreadable;
    if (m_batchUnreadable)
        m_error = why;
}

bool IniFile::endBatch()
{
    if (m_batchDepth == 0)
        return false;
    if (--m_batchDepth > 0)
        return true;
    const std::unique_ptr<IniDocument> document = std::move(m_batch);
    bool ok = !m_batchFailed && !m_batchUnreadable;
    if (!m_batchUnreadable && document->isModified()) {
        FileError why;
        if (!document->save(m_path, &why)) {
            ok = false;
            m_error = why;
        }
    }
    m_batchFailed = false;
    m_batchUnreadable = false;
    return ok;
}

} // namespace vexa
