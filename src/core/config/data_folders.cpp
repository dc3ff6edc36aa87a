#include "core/config/data_folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace vexa {

namespace {

std::string withSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

/// The home folder of the user's account; empty when the account database does not say.
std::string accountHome()
{
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

} // namespace

std::string dataFolderOf(const HomeFolders& homes, const std::string& programFolder)
{
    const auto usable = [](const std::string& folder) { return !folder.empty() && folder.front() == '/'; };
    std::string base;
    if (usable(homes.xdgConfigHome))
        base = homes.xdgConfigHome;
    else if (usable(homes.home))
        base = withSlash(homes.home) + ".config";
    else if (usable(homes.accountHome))
        base = withSlash(homes.accountHome) + ".config";
    else
        return withSlash(programFolder);
    return withSlash(base) + "Orvane Vexa/";
}

std::string userDataFolder(const std::string& programFolder)
{
    HomeFolders homes;
    homes.xdgConfigHome = environment("XDG_CONFIG_HOME");
    homes.home = environment("HOME");
    homes.accountHome = accountHome();
    return dataFolderOf(homes, programFolder);
}

std::string macroFolderOf(const std::string& dataFolder)
{
    return withSlash(dataFolder) + "Macros/";
}

std::string runtimeFolder()
{
    std::string base = environment("XDG_RUNTIME_DIR");
    if (base.empty())
        base = "/tmp/vexa-" + std::to_string(getuid());
    return withSlash(base);
}

std::string serviceStateFilePath()
{
    return runtimeFolder() + "VexaTapdeck/service-state";
}

} // namespace vexa
