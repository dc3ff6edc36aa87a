#include "core/config/first_run.h"

#include "core/config/config_store.h"
#include "core/config/data_folders.h"
#include "core/config/safe_file.h"

#include <filesystem>

namespace vexa {

namespace fs = std::filesystem;

namespace {

void copyIfMissing(const fs::path& from, const fs::path& to)
{
    std::error_code ignored;
    fs::copy_file(from, to, fs::copy_options::skip_existing, ignored);
}

} // namespace

void installDefaultsOnFirstRun(const std::string& programFolder, const std::string& dataFolder)
{
    std::error_code ignored;
    if (fs::exists(configFileOf(dataFolder), ignored))
        return;
    fs::create_directories(macroFolderOf(dataFolder), ignored);
    copyIfMissing(programFolder + "config.ini", configFileOf(dataFolder));
    copyIfMissing(programFolder + "macrolist.ini", dataFolder + "macrolist.ini");
}

void removeInterruptedSaves(const std::string& dataFolder, std::chrono::system_clock::time_point startedAt)
{
    removeStaleTemporaryFiles(dataFolder, startedAt);
    removeStaleTemporaryFiles(macroFolderOf(dataFolder), startedAt);
}

} // namespace vexa
