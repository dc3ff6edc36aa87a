#pragma once

#include <optional>
#include <string_view>

namespace vexa {

/// The port in the text of the service-state file: the text up to its first zero byte, after the
/// first `"service_port":`, cut before the first "," or "}", read as a decimal integer (leading
/// white space skipped). Nothing when the key is missing, neither end follows, no number is
/// read, or the number is not a TCP port 1..65535.
std::optional<int> parseServicePort(std::string_view text);

} // namespace vexa
