#include "core/device/apm_statistics.h"

#include "core/config/key_codes.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vexa {

namespace {

/// Reads a decimal integer at `text[i]` the way "%d" does (leading white space, a sign);
/// advances `i` past it. Nothing when no digit follows or the value leaves 32 bits.
std::optional<int32_t> readInteger(std::string_view text, size_t& i)
{
    size_t at = i;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    const size_t digits = at;
    int64_t value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        value = value * 10 + (text[at] - '0');
        if (value > int64_t { INT32_MAX } + 1)
            return std::nullopt;
        ++at;
    }
    if (at == digits)
        return std::nullopt;
    value = negative ? -value : value;
    if (value > INT32_MAX)
        return std::nullopt;
    i = at;
    return static_cast<int32_t>(value);
}

/// Reads one group "[a,b,...]" into `numbers` as a scanf format would: each number that is read
/// is stored, and reading stops at the first mismatch, leaving the rest as they were.
void readGroup(std::string_view group, std::span<int32_t> numbers)
{
    size_t i = 0;
    if (group.empty() || group[i++] != '[')
        return;
    for (size_t n = 0; n < numbers.size(); ++n) {
        if (n > 0) {
            if (i >= group.size() || group[i] != ',')
                return;
            ++i;
        }
        const std::optional<int32_t> value = readInteger(group, i);
        if (!value)
            return;
        numbers[n] = *value;
    }
}

/// The text after `key`, cut before the first of `ends` (the rest when none follows); empty when
/// the key is absent.
std::string_view valueAfter(std::string_view text, std::string_view key, std::string_view ends)
{
    const size_t found = text.find(key);
    if (found == std::string_view::npos)
        return {};
    const std::string_view value = text.substr(found + key.size());
    return value.substr(0, value.find_first_of(ends));
}

/// Calls `each` with every inner array "[...]" inside the outer brackets (the first "[" and the
/// last "]") of `text`, in order.
template <typename Each> void forEachGroup(std::string_view text, Each each)
{
    const size_t first = text.find('[');
    const size_t last = text.rfind(']');
    if (first == std::string_view::npos || last == std::string_view::npos || last <= first)
        return;
    const std::string_view inside = text.substr(first + 1, last - first - 1);
    size_t at = 0;
    for (;;) {
        const size_t open = inside.find('[', at);
        if (open == std::string_view::npos)
            return;
        const size_t close = inside.find(']', open);
        if (close == std::string_view::npos)
            return;
        each(inside.substr(open, close - open + 1));
        at = close + 1;
    }
}

/// The key position (0..103) whose key has virtual-key code `virtualKey`; -1 when none has.
int positionOfVirtualKey(int32_t virtualKey)
{
    if (virtualKey <= 0)
        return -1;
    for (int p = 0; p < kKeyCount; ++p) {
        if (virtualKeyOfCode(codeOfPosition(p)) == static_cast<uint32_t>(virtualKey))
            return p;
    }
    return -1;
}

} // namespace

StatisticsAnswer parseStatisticsAnswer(std::string_view text, ApmStatistics& statistics)
{
    StatisticsAnswer answer;
    constexpr std::string_view apmKey = "\"apm\":";
    const size_t apmAt = text.find(apmKey);
    if (apmAt != std::string_view::npos) {
        std::string_view value = text.substr(apmAt + apmKey.size());
        const size_t end = value.find_first_of(",}");
        value = end == std::string_view::npos ? std::string_view {} : value.substr(0, end);
        size_t i = 0;
        if (const std::optional<int32_t> apm = readInteger(value, i))
            statistics.apm = *apm;
        statistics.apmMax = std::max(statistics.apmMax, statistics.apm);
        answer.kind = StatisticsAnswer::Kind::Realtime;
        answer.currentApmText = std::string(value);
        return answer;
    }
    if (text.find("\"apm_history\":") == std::string_view::npos)
        return answer;
    answer.kind = StatisticsAnswer::Kind::History;

    const std::string_view strikeText = valueAfter(text, "\"strikes_of_keys\":", "\"}");
    const std::string_view historyText = valueAfter(text, "\"apm_history\":", "\"}");
    if (strikeText.size() > 7) {
        std::array<int32_t, 2> group {}; // k, n; a group that cannot be read keeps the previous one's
        forEachGroup(strikeText, [&](std::string_view text) {
            readGroup(text, group);
            statistics.maxStrikes = std::max(statistics.maxStrikes, group[1]);
            const int position = positionOfVirtualKey(group[0]);
            if (position >= 0)
                statistics.strikes[static_cast<size_t>(position)] = group[1];
        });
    }
    if (historyText.size() > 7) {
        std::array<int32_t, 3> group {}; // t, s, v
        std::vector<int32_t> values;
        forEachGroup(historyText, [&](std::string_view text) {
            readGroup(text, group);
            values.push_back(group[2]);
            // Wraps like the 32-bit sum it is rather than overflowing.
            statistics.historySpan
                = static_cast<int32_t>(static_cast<uint32_t>(group[0]) + static_cast<uint32_t>(group[1]));
        });
        // The first 627 values fill the window from its start; with more, the newest 627 stay,
        // oldest first (places this answer does not reach keep their values).
        auto& history = statistics.apmHistory;
        const size_t keep = std::min(values.size(), history.size());
        std::copy(values.end() - static_cast<std::ptrdiff_t>(keep), values.end(), history.begin());
    }
    return answer;
}

} // namespace vexa
