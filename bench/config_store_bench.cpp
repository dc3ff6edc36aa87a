// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and loading a full configuration (104 macro keys of 1000 steps, about 1.7 MB of
// config.ini) against the floor of writing the same bytes once, or of reading them once and
// decoding the same struct values.
#include "core/config/config_store.h"
#include "core/config/ini_file.h"
#include "core/config/profile_group.h"
#include "support/ratio_report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace vexa;

struct Fixture {
    Fixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexa-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        path = folder + "/config.ini";
        config = std::make_unique<ConfigData>();
        setInitialValues(*config);
        config->Profile = 0;
        validateConfig(*config);
        resetProfileToDefaults(*config, 0);
        for (int k = 0; k < kKeyCount; ++k) {
            KeyAssignment& key = config->profiles[0].keys[k];
            key.ButtonFunc = kButtonFuncMacro;
            key.KeyNumber = static_cast<uint8_t>(kKeyInfoSteps);
            for (int s = 0; s < kKeyInfoSteps; ++s)
                key.KeyInfo[s] = { static_cast<uint32_t>(1 + s % 5), static_cast<uint32_t>(s * 7 + k) };
            key.MacroName[0] = u'M';
        }
        // The second configuration differs in every value a save writes, so alternating the two
        // makes every single write a real change.
        other = std::make_unique<ConfigData>(*config);
        ProfileData& changed = other->profiles[0];
        other->TrayEnabled ^= 1;
        other->OSDEnabled ^= 1;
        for (int32_t* value : { &changed.ColorIndex, &changed.LedStyle, &changed.LedDirect, &changed.LedIntensity,
                 &changed.LedSpeed, &changed.LedAlpha })
            *value ^= 1;
        changed.LedColor ^= 1;
        for (int32_t& color : changed.KeyColor)
            color ^= 1;
        for (KeyAssignment& key : changed.keys) {
            key.ButtonFunc ^= 1;
            key.KeyNumber ^= 1;
            key.MacroName[0] = u'N';
            key.KeyInfo[0].value ^= 1;
        }
        saveConfig(path, *config);
        bytes = readAll(path);
    }
    ~Fixture() { std::filesystem::remove_all(folder); }

    static std::string readAll(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary | std::ios::ate);
        std::string bytes(static_cast<size_t>(in.tellg()), '\0');
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }

    std::string folder;
    std::string path;
    std::unique_ptr<ConfigData> config;
    std::unique_ptr<ConfigData> other;
    std::string bytes;

    /// The two configurations in turn.
    const ConfigData& next()
    {
        m_flip = !m_flip;
        return m_flip ? *other : *config;
    }

private:
    bool m_flip = false;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// A save whose values are all unchanged writes nothing, so the saves alternate between two
// configurations: the file is written in full every time, as after a real change.
void BM_SaveConfig(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(saveConfig(f.path, f.next()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}
BENCHMARK(BM_SaveConfig)->Unit(benchmark::kMillisecond);

// The floor of a save: the same bytes written once, as durably (temporary file, flush, rename).
void BM_SaveFloor(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::string temp = f.path + ".floor";
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(::write(fd, f.bytes.data(), f.bytes.size()));
        ::fsync(fd);
        ::close(fd);
        std::rename(temp.c_str(), (f.path + ".copy").c_str());
    }
}
BENCHMARK(BM_SaveFloor)->Unit(benchmark::kMillisecond);

// The naive store: every one of the ~530 writes rewrites the whole file.
void BM_SaveRewritePerWrite(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        IniFile ini(f.path);
        const ConfigData& config = f.next();
        const ProfileData& profile = currentProfile(config);
        ini.writeInt("Setting", "Profile", config.Profile);
        ini.writeInt("Setting", "TrayEnabled", config.TrayEnabled);
        ini.writeInt("Setting", "OSDEnabled", config.OSDEnabled);
        writeLightingValues(ini, "GROUP0", profile);
        writeKeyColorsAndKeys(ini, "GROUP0", profile);
    }
}
BENCHMARK(BM_SaveRewritePerWrite)->Unit(benchmark::kMillisecond);

void BM_LoadConfig(benchmark::State& state)
{
    Fixture& f = fixture();
    auto config = std::make_unique<ConfigData>();
    for (auto _ : state) {
        setInitialValues(*config);
        loadConfig(f.path, *config);
        benchmark::DoNotOptimize(config->profiles[0].keys[103].KeyInfo[999].value);
    }
}
BENCHMARK(BM_LoadConfig)->Unit(benchmark::kMillisecond);

// The floor of a load: one read of the file, then the same decode of the struct values the load
// decodes (the steps of every key), found where the file has them.
void BM_LoadFloor(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<std::pair<size_t, size_t>> values; // offset and length of each KeyInfo value's text
    for (int number = 1; number <= kKeyCount; ++number) {
        const std::string line = "\nKeyInfo" + std::to_string(number) + "=";
        const size_t at = f.bytes.find(line);
        const size_t end = f.bytes.find_first_of("\r\n", at + line.size());
        if (at == std::string::npos || end == std::string::npos) {
            state.SkipWithError(("the file holds no steps of key " + std::to_string(number)).c_str());
            return;
        }
        values.emplace_back(at + line.size(), end - at - line.size());
    }
    auto config = std::make_unique<ConfigData>();
    std::string text(f.bytes.size(), '\0');
    for (auto _ : state) {
        const int fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info { };
        ::fstat(fd, &info);
        text.resize(static_cast<size_t>(info.st_size));
        benchmark::DoNotOptimize(::read(fd, text.data(), text.size()));
        ::close(fd);
        for (int k = 0; k < kKeyCount; ++k) {
            const auto [offset, length] = values[static_cast<size_t>(k)];
            KeyInfoSteps& steps = config->profiles[0].keys[k].KeyInfo;
            benchmark::DoNotOptimize(decodeStructText(std::string_view(text).substr(offset, length),
                std::span(reinterpret_cast<uint8_t*>(steps.data()), kKeyInfoBytes)));
        }
        benchmark::DoNotOptimize(config->profiles[0].keys[103].KeyInfo[999].value);
    }
}
BENCHMARK(BM_LoadFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return vexa::bench::runAndPrintRatios(argc, argv,
        {
            { "saveConfig / write the bytes once", "BM_SaveConfig", "BM_SaveFloor", 2.0 },
            { "loadConfig / read and decode once", "BM_LoadConfig", "BM_LoadFloor", 3.0 },
            { "rewrite per write / saveConfig", "BM_SaveRewritePerWrite", "BM_SaveConfig", 0.0 },
        });
}
