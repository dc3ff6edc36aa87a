#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vexa {

/// UTF-8 to UTF-16. Invalid UTF-8 bytes become U+FFFD, so the result is always well formed.
std::u16string utf8ToUtf16(std::string_view text);

/// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

/// The longest prefix of `text` of at most `maxUnits` UTF-16 units that does not end in the
/// middle of a surrogate pair.
std::u16string_view cutUtf16(std::u16string_view text, size_t maxUnits);

/// Copies UTF-8 `text` into a zero-terminated fixed UTF-16 field: at most field.size() - 1
/// units are kept (never half a surrogate pair) and the rest of the field is zeroed.
void copyToField(std::string_view text, std::span<char16_t> field);

/// The text of a zero-terminated fixed UTF-16 field (up to its first zero) as UTF-8.
std::string fieldText(std::span<const char16_t> field);

} // namespace vexa
