// SPDX-License-Identifier: GPL-3.0-or-later
// Compiling the macros of all 104 keys (1000 entries each) from their files, against the floor of
// reading the same 104 files once. Each compile should cost one read and one struct decode.
#include "core/config/config_model.h"
#include "core/macros/macro_compile.h"
#include "core/macros/macro_file.h"
#include "core/macros/macro_path.h"
#include "support/ratio_report.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace vexa;

struct Fixture {
    Fixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexa-bench-XXXXXX").string();
        root = mkdtemp(pattern.data());
        macroFolder = root + "/Macros/";
        std::filesystem::create_directory(macroFolder);
        for (int k = 0; k < kKeyCount; ++k) {
            CurrentMacro macro;
            macro.name = "Macro " + std::to_string(k + 1);
            // Press, delay, release of ever other keys and buttons, 1000 entries.
            for (int i = 0; i + 3 <= kMacroEvents; i += 3) {
                const uint32_t code = i % 30 == 0 ? 240 + (i / 30) % 5 : 16 + (i + k) % 144;
                macro.appendEvent({ 1, code });
                macro.appendEvent({ 10 + i, kMacroDelayCode });
                macro.appendEvent({ 0, code });
            }
            macro.appendEvent({ 25, kMacroDelayCode });
            const std::string path = *macroPath(macroFolder, macro.name);
            writeMacroFile(path, macro);
            names.push_back(macro.name);
            paths.push_back(path);
        }
        working = std::make_unique<ConfigData>();
        applied = std::make_unique<ConfigData>();
        working->Profile = applied->Profile = 0;
    }
    ~Fixture() { std::filesystem::remove_all(root); }

    std::string root;
    std::string macroFolder;
    std::vector<std::string> names;
    std::vector<std::string> paths;
    std::unique_ptr<ConfigData> working;
    std::unique_ptr<ConfigData> applied;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void BM_CompileAllMacroKeys(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        int32_t total = 0;
        for (int k = 0; k < kKeyCount; ++k)
            total += compileMacroForKey(f.macroFolder, f.names[k], k, *f.working, *f.applied);
        benchmark::DoNotOptimize(total);
        if (total != kKeyCount * kMacroEvents)
            state.SkipWithError("a macro did not compile fully");
    }
}
BENCHMARK(BM_CompileAllMacroKeys)->Unit(benchmark::kMillisecond);

// The floor: every file opened, read whole into memory and closed once.
void BM_ReadAllMacroFiles(benchmark::State& state)
{
    Fixture& f = fixture();
    std::string buffer;
    for (auto _ : state) {
        size_t total = 0;
        for (const std::string& path : f.paths) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat info { };
            if (fd < 0 || ::fstat(fd, &info) != 0) {
                state.SkipWithError("cannot read a macro file");
                break;
            }
            buffer.resize(static_cast<size_t>(info.st_size));
            total += static_cast<size_t>(::read(fd, buffer.data(), buffer.size()));
            ::close(fd);
            benchmark::DoNotOptimize(buffer.data());
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadAllMacroFiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return vexa::bench::runAndPrintRatios(argc, argv,
        { { "compile 104 macro keys / read 104 files", "BM_CompileAllMacroKeys", "BM_ReadAllMacroFiles", 2.0 } });
}
