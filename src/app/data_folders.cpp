#include "app/data_folders.h"

#include <cstdlib>
#include <unistd.h>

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

} // namespace

std::string DataFolder()
{
    std::string base = environment("XDG_CONFIG_HOME");
    if (base.empty())
        base = environment("HOME") + "/.config";
    return withSlash(base) + "Orvane Vexa/";
}

std::string MacroFolder(const std::string& dataFolder)
{
    return withSlash(dataFolder) + "Macros/";
}

std::string RuntimeFolder()
{
    std::string base = environment("XDG_RUNTIME_DIR");
    if (base.empty())
        base = "/tmp/vexa-" + std::to_string(getuid());
    return withSlash(base);
}

std::string ServiceStateFilePath()
{
    return RuntimeFolder() + "VexaTapdeck/service-state";
}

} // namespace vexa
