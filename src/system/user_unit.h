#pragma once

#include <string>
#include <string_view>

namespace vexa {

// What the systemd user manager would run for a unit, read from the unit files the way systemd
// finds them, without asking the manager (there may be none).

/// The file systemd loads for the user unit `unitName` (for example "Name.service"): the first of
/// the user unit folders, in systemd's order of precedence, that holds it. Empty when none does,
/// and when that first one is masked (an empty file or a link to /dev/null).
std::string findUserUnitFile(const std::string& unitName);

/// The program that the last ExecStart= of the [Service] section of `unitText` runs, without
/// systemd's prefixes ("-", "@", ":", "+", "!"), with %h (`home`) and %% expanded and a bare name
/// looked up in systemd's fixed search path. Empty when there is none or it uses another
/// specifier.
std::string unitExecStartProgram(std::string_view unitText, const std::string& home);

/// The file `path` names with every link resolved; empty when it does not exist.
std::string resolvedPath(const std::string& path);

} // namespace vexa
