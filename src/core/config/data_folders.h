#pragma once

#include <string>

namespace vexa {

// Folders of the program. Every folder is returned with a trailing "/".

/// What the per-user data folder is made from: the environment and the user's account.
struct HomeFolders {
    std::string xdgConfigHome; // $XDG_CONFIG_HOME
    std::string home; // $HOME
    std::string accountHome; // the home folder of the user's account
};

/// The per-user configuration folder + "Orvane Vexa/": `xdgConfigHome` when it is an absolute path
/// (a relative one is ignored), else `home` + "/.config", else `accountHome` + "/.config" (each
/// only when absolute). With no usable home at all it is `programFolder` itself.
std::string dataFolderOf(const HomeFolders& homes, const std::string& programFolder);

/// dataFolderOf() of this process's environment and account: config.ini and Macros/ live here.
std::string userDataFolder(const std::string& programFolder);

/// userDataFolder() + "Macros/".
std::string macroFolderOf(const std::string& dataFolder);

/// `$XDG_RUNTIME_DIR` (or "/tmp/vexa-<uid>") + "/": locks and the service-state folder live here.
std::string runtimeFolder();

/// runtimeFolder() + "VexaTapdeck/service-state": the keyboard service writes its port there and
/// the program reads it. Both sides call this one function.
std::string serviceStateFilePath();

} // namespace vexa
