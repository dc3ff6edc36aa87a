#pragma once

#include <string>

namespace vexa {

// Folders of the program. Every folder is returned with a trailing "/".

/// `$XDG_CONFIG_HOME` (or `$HOME/.config`) + "/Orvane Vexa/": config.ini and Macros/ live here.
std::string DataFolder();

/// DataFolder() + "Macros/".
std::string MacroFolder(const std::string& dataFolder);

/// `$XDG_RUNTIME_DIR` (or "/tmp/vexa-<uid>") + "/": locks and the service-state folder live here.
std::string RuntimeFolder();

/// RuntimeFolder() + "VexaTapdeck/service-state": the keyboard service writes its port there and
/// the program reads it. Both sides call this one function.
std::string ServiceStateFilePath();

} // namespace vexa
