// The keyboard service started on a state folder whose kept files are damaged in every way a
// folder can be: each damaged file is named in one warning and left out, the service listens
// at once with little memory, and the files that are sound are taken again.
#include "core/config/config_model.h"
#include "core/device/service_frame.h"
#include "faults/fault_counts.h"
#include "tapdeck/service_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* kEffect
    = "{\"mode\":3,\"direction\":3,\"speed\":3,\"duration\":0,\"color\":255,\"custom_keys\":[]}";
constexpr const char* kKeyColors = "{\"profile_id\":1,\"mode\":1,\"keys\":[0,0],\"colors\":[65536,0]}";

// How soon the service must listen and how much memory it may take, whatever the folder holds.
// The sanitizers start slower and count their own bookkeeping as resident memory.
constexpr int64_t kListenWithinMs = kSanitized ? 4000 : 1000;
constexpr int64_t kMemoryBoundKb = 16 * 1024;

void writeFile(const fs::path& path, std::span<const uint8_t> bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const fs::path& path, std::string_view text)
{
    writeFile(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

/// The lines of `log` that contain `text`.
std::vector<std::string> linesWith(const std::string& log, const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < log.size()) {
        const size_t end = std::min(log.find('\n', start), log.size());
        const std::string line = log.substr(start, end - start);
        if (line.find(text) != std::string::npos)
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

enum class Kept { MacroKeys, Effect, KeyColors };

const char* fileName(Kept kept)
{
    switch (kept) {
    case Kept::MacroKeys:
        return "macro-keys";
    case Kept::Effect:
        return "light-effect.json";
    default:
        return "light-keys.json";
    }
}

struct Case {
    const char* what;
    Kept damaged;
    std::function<void(const fs::path& file, const fs::path& outside)> damage;
};

class FaultServiceState : public ::testing::TestWithParam<Case> { };

// The sound kept files of every case; the case then damages one of them.
void writeSoundFiles(const fs::path& folder)
{
    writeFile(folder / fileName(Kept::MacroKeys), keyFilterPayload(2, 3));
    writeFile(folder / fileName(Kept::Effect), kEffect);
    writeFile(folder / fileName(Kept::KeyColors), kKeyColors);
}

TEST_P(FaultServiceState, DamagedFileIsNamedOnceAndTheServiceListensAtOnceWithLittleMemory)
{
    const Case& c = GetParam();
    TemporaryRuntime runtime;
    const fs::path state = fs::path(runtime.folder()) / "state";
    const fs::path outside = fs::path(runtime.folder()) / "outside";
    ASSERT_TRUE(fs::create_directory(state));
    ASSERT_TRUE(fs::create_directory(outside));
    writeSoundFiles(state);
    const fs::path damagedPath = state / fileName(c.damaged);
    fs::remove(damagedPath);
    c.damage(damagedPath, outside);

    const int64_t startedAt = nowMs();
    ServiceProcess service(runtime.folder(), { "--connect-delay", "0" }, { "STATE_DIRECTORY=" + state.string() });
    ASSERT_TRUE(service.waitUntilReady()) << readFile(runtime.logPath());
    const int64_t listenedAfter = nowMs() - startedAt;
    const CommandResult status = runService(runtime.folder(), { "status" });
    const int64_t peakKb = service.peakResidentKb();
    ASSERT_EQ(status.exitCode, 0);
    ASSERT_EQ(service.stop(SIGTERM), 0);

    std::printf("[ measured ] %s: listening after %lld ms, peak %lld KiB\n", c.what,
        static_cast<long long>(listenedAfter), static_cast<long long>(peakKb));
    EXPECT_LE(listenedAfter, kListenWithinMs);
    if (!kSanitized) { // their shadow memory and bookkeeping are resident too
        EXPECT_LT(peakKb, kMemoryBoundKb);
    }

    const std::string log = readFile(runtime.logPath());
    const std::vector<std::string> naming = linesWith(log, damagedPath.string());
    ASSERT_EQ(naming.size(), 1u) << log;
    EXPECT_NE(naming[0].find("warning: "), std::string::npos) << naming[0];
    EXPECT_EQ(linesWith(log, "warning: ").size(), 1u) << "only the damaged file is warned of:\n" << log;

    // The service started without the damaged file's state and with the others.
    const Json taken = Json::parse(status.output, nullptr, false);
    ASSERT_TRUE(taken.is_object()) << status.output;
    EXPECT_EQ(taken["macro_keys"].size(), c.damaged == Kept::MacroKeys ? 0u : 2u);
    EXPECT_EQ(taken["effect"], c.damaged == Kept::Effect ? Json() : Json::parse(kEffect));
    EXPECT_EQ(taken["keys"], c.damaged == Kept::KeyColors ? Json() : Json::parse(kKeyColors));
}

std::vector<Case> damagedFiles()
{
    return {
        { "a folder", Kept::MacroKeys, [](const fs::path& file, const fs::path&) { fs::create_directory(file); } },
        { "a FIFO", Kept::MacroKeys, [](const fs::path& file, const fs::path&) { mkfifo(file.c_str(), 0600); } },
        { "a link to /dev/zero", Kept::KeyColors,
            [](const fs::path& file, const fs::path&) { fs::create_symlink("/dev/zero", file); } },
        { "a link to a sound file outside the folder", Kept::MacroKeys,
            [](const fs::path& file, const fs::path& outside) {
                writeFile(outside / "payload", keyFilterPayload(2, 3));
                fs::create_symlink(outside / "payload", file);
            } },
        { "a file of 1 GB", Kept::Effect,
            [](const fs::path& file, const fs::path&) {
                writeFile(file, kEffect);
                fs::resize_file(file, 1024ull * 1024 * 1024); // sparse: made at once, still 1 GB to read
            } },
        { "one byte more than the largest request", Kept::MacroKeys,
            [](const fs::path& file, const fs::path&) {
                std::vector<uint8_t> payload = keyFilterPayload(kKeyCount, kKeyInfoSteps);
                payload.push_back(0);
                writeFile(file, payload);
            } },
        { "a payload cut short", Kept::MacroKeys,
            [](const fs::path& file, const fs::path&) {
                const std::vector<uint8_t> payload = keyFilterPayload(2, 3);
                writeFile(file, std::span<const uint8_t>(payload).first(payload.size() - 1));
            } },
        { "an empty file", Kept::MacroKeys, [](const fs::path& file, const fs::path&) { writeFile(file, ""); } },
        { "JSON cut short", Kept::Effect,
            [](const fs::path& file, const fs::path&) { writeFile(file, std::string(kEffect).substr(0, 20)); } },
        { "JSON of the wrong shape", Kept::KeyColors,
            [](const fs::path& file, const fs::path&) { writeFile(file, "{\"keys\":[1,2],\"colors\":[3]}"); } },
        { "binary bytes", Kept::Effect,
            [](const fs::path& file, const fs::path&) { writeFile(file, std::string("\0\xff\x93\x5d", 4)); } },
    };
}

INSTANTIATE_TEST_SUITE_P(EveryDamage, FaultServiceState, ::testing::ValuesIn(damagedFiles()),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// The largest state the service can be given is taken again whole: the bound on the files'
// size leaves out nothing the service could have kept.
TEST(FaultServiceStateBound, TheLargestPayloadIsTakenAgain)
{
    TemporaryRuntime runtime;
    const fs::path state = fs::path(runtime.folder()) / "state";
    ASSERT_TRUE(fs::create_directory(state));
    const std::vector<uint8_t> payload = keyFilterPayload(kKeyCount, kKeyInfoSteps);
    ASSERT_EQ(payload.size(), kMaxKeyFilterPayload);
    writeFile(state / "macro-keys", payload);
    ServiceProcess service(runtime.folder(), { "--connect-delay", "0" }, { "STATE_DIRECTORY=" + state.string() });
    ASSERT_TRUE(service.waitUntilReady());
    const Json taken = Json::parse(runService(runtime.folder(), { "status" }).output, nullptr, false);
    ASSERT_TRUE(taken.is_object());
    EXPECT_EQ(taken["macro_keys"].size(), static_cast<size_t>(kKeyCount));
    EXPECT_EQ(service.stop(SIGTERM), 0);
    EXPECT_EQ(linesWith(readFile(runtime.logPath()), "warning: ").size(), 0u);
}

} // namespace
} // namespace vexa::test
