#pragma once

#include <cstdint>
#include <string_view>

namespace vexa {

/// The decimal conversion of dragged and typed numbers: leading blanks and one sign are accepted,
/// reading stops at the first non-digit, no digits give 0. Values beyond the 32-bit range are
/// held at its ends instead of wrapping.
int32_t parseLeadingDecimal(std::u16string_view text);

} // namespace vexa
