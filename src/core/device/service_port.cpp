#include "core/device/service_port.h"

#include <cctype>
#include <cstdint>

namespace vexa {

std::optional<int> parseServicePort(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    constexpr std::string_view key = "\"service_port\":";
    const size_t found = text.find(key);
    if (found == std::string_view::npos)
        return std::nullopt;
    std::string_view value = text.substr(found + key.size());
    const size_t end = value.find_first_of(",}");
    if (end == std::string_view::npos)
        return std::nullopt;
    value = value.substr(0, end);

    size_t i = 0;
    while (i < value.size() && std::isspace(static_cast<unsigned char>(value[i])))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    const size_t digitsStart = i;
    int64_t number = 0;
    while (i < value.size() && std::isdigit(static_cast<unsigned char>(value[i]))) {
        number = number * 10 + (value[i] - '0');
        if (number > 65535)
            return std::nullopt; // also keeps the sum from overflowing
        ++i;
    }
    if (i == digitsStart || negative || number < 1)
        return std::nullopt;
    return static_cast<int>(number);
}

} // namespace vexa
