#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexa {

/// One setting of a systemd unit file, its key and value without the blanks around them.
struct UnitSetting {
    std::string key;
    std::string value;
};

/// The settings of the section `section` (such as "Service") of the unit file text `text`, in
/// the order they stand: a line ending in a backslash goes on in the next one, and comment lines
/// ("#", ";") and lines without "=" are left out. A key may stand more than once; what an empty
/// value means (for most keys: forget the ones before) is for the reader to say.
std::vector<UnitSetting> unitFileSection(std::string_view text, std::string_view section);

} // namespace vexa
