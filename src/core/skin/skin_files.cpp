#include "core/skin/skin_files.h"

#include "core/config/ini_file.h"
#include "core/config/utf16_text.h"

#include <algorithm>
#include <array>
#include <climits>

namespace vexa {

namespace {

constexpr size_t kNameUnits = 39;
constexpr size_t kTextUnits = 99;

std::string cutToUnits(std::string_view text, size_t units)
{
    const std::u16string wide = utf8ToUtf16(text);
    if (wide.size() <= units)
        return std::string(text);
    return utf16ToUtf8(cutUtf16(wide, units));
}

bool isScanfSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One "%d" conversion as scanf does it: blanks skipped, optional sign, at least one digit.
// The value is taken as a long (saturating) and then narrowed to 32 bits.
bool scanInt(std::string_view text, size_t& pos, int32_t& out)
{
    size_t i = pos;
    while (i < text.size() && isScanfSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const size_t digitsStart = i;
    long long value = 0;
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value > (LLONG_MAX - (text[i] - '0')) / 10)
            saturated = true;
        else
            value = value * 10 + (text[i] - '0');
    }
    if (i == digitsStart)
        return false;
    if (saturated)
        value = negative ? LLONG_MIN : LLONG_MAX;
    else if (negative)
        value = -value;
    out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
    pos = i;
    return true;
}

// "%d,%d,%d,%d": stops at the first mismatch, leaving the rest untouched.
void scanFourInts(std::string_view text, std::array<int32_t*, 4> out)
{
    size_t pos = 0;
    for (size_t n = 0; n < out.size(); ++n) {
        if (n > 0) {
            if (pos >= text.size() || text[pos] != ',')
                return;
            ++pos;
        }
        if (!scanInt(text, pos, *out[n]))
            return;
    }
}

int32_t wrappingAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

} // namespace

std::string readSkinValue(const std::string& file, std::string_view section, std::string_view key)
{
    return IniFile(file).readString(section, key, "");
}

SkinEntry parseSkinEntry(std::string_view value)
{
    SkinEntry entry;
    // Without a comma there is no name and the whole value is the rest.
    const size_t c1 = value.find(',');
    const std::string_view rest = c1 == std::string_view::npos ? value : value.substr(c1 + 1);
    if (c1 != std::string_view::npos)
        entry.name = cutToUnits(value.substr(0, c1), kNameUnits);
    scanFourInts(rest, { &entry.left, &entry.top, &entry.right, &entry.bottom });
    entry.checked = rest.find("TRUE") != std::string_view::npos;
    // The text stands between the last two commas of the rest.
    const size_t c2 = rest.rfind(',');
    const std::string_view beforeLast = rest.substr(0, c2 == std::string_view::npos ? 0 : c2);
    const size_t c3 = beforeLast.rfind(',');
    entry.text = cutToUnits(c3 == std::string_view::npos ? beforeLast : beforeLast.substr(c3 + 1), kTextUnits);
    entry.right = wrappingAdd(entry.left, entry.right);
    entry.bottom = wrappingAdd(entry.top, entry.bottom);
    return entry;
}

std::string skinPicturePath(std::string_view name)
{
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string getSkinString(const std::string& programFolder, int32_t index)
{
    return readSkinValue(programFolder + "skins/skin_main.ini", "KYE_STRING", std::to_string(index));
}

std::string skinFace(const std::string& programFolder)
{
    return readSkinValue(programFolder + "skins/skin_main.ini", "Screen", "Face");
}

} // namespace vexa
