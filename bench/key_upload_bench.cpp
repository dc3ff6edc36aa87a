// SPDX-License-Identifier: GPL-3.0-or-later
// A key upload of the largest configuration (104 macro keys of 1000 steps: compile, payload,
// config.ini, one kKmIoConfigFilter frame) to the running keyboard service, against the floor
// of its unavoidable work: reading the 104 macro files, reading config.ini and writing it once
// as durably as a save does, and sending 418,956 bytes over loopback to a reader that answers
// at once. Every timed upload differs from the one before, so each one saves.
#include "core/config/config_store.h"
#include "core/config/key_codes.h"
#include "core/config/utf16_text.h"
#include "core/macros/macro_file.h"
#include "system/device_session.h"
#include "core/device/service_frame.h"
#include "support/ratio_report.h"
#include "support/running_service.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace vexa;
using bench::readWhole;
using bench::RunningService;
using bench::waitFor;

/// A loopback reader that takes whole frames and answers each with one byte.
class Sink {
public:
    Sink()
    {
        const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        listen(listener, 1);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        connect(m_client, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        const int one = 1;
        setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        m_server = accept(listener, nullptr, nullptr);
        close(listener);
        m_thread = std::thread([this] {
            std::vector<uint8_t> buffer(256 * 1024);
            uint64_t total = 0;
            for (;;) {
                const ssize_t got = recv(m_server, buffer.data(), buffer.size(), 0);
                if (got <= 0)
                    return;
                total += static_cast<uint64_t>(got);
                if (total % m_frameSize == 0) {
                    const char ack = 1;
                    send(m_server, &ack, 1, MSG_NOSIGNAL);
                }
            }
        });
    }
    ~Sink()
    {
        shutdown(m_client, SHUT_RDWR);
        m_thread.join();
        close(m_client);
        close(m_server);
    }
    /// Sends one frame of `frameSize` bytes and waits for the answer.
    void roundTrip(const std::vector<uint8_t>& frame)
    {
        size_t at = 0;
        while (at < frame.size()) {
            const ssize_t sent = send(m_client, frame.data() + at, frame.size() - at, MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            at += static_cast<size_t>(sent);
        }
        char ack;
        recv(m_client, &ack, 1, 0);
    }
    uint64_t m_frameSize = 16 + kMaxKeyFilterPayload;

private:
    int m_client = -1;
    int m_server = -1;
    std::thread m_thread;
};

struct Fixture {
    Fixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexa-bench-XXXXXX").string();
        folder = std::string(mkdtemp(pattern.data())) + "/";
        std::filesystem::create_directories(folder + "data/Macros");
        std::filesystem::create_directories(folder + "runtime");
        dataFolder = folder + "data/";
        for (int k = 0; k < kKeyCount; ++k) {
            CurrentMacro macro;
            macro.name = "macro" + std::to_string(k);
            for (int s = 0; s < kMacroEvents; ++s) {
                // The delays differ from macro to macro, so that keys trading macros change steps.
                macro.events[static_cast<size_t>(s)] = s % 3 == 2
                    ? MacroEvent { 10 + s + k, kMacroDelayCode }
                    : MacroEvent { s % 3 == 0 ? 1 : 0, codeOfVirtualKey(0x41 + static_cast<uint32_t>(s / 3 % 26)) };
            }
            macro.count = kMacroEvents;
            writeMacroFile(dataFolder + "Macros/" + macro.name + ".ini", macro);
            macroFiles.push_back(dataFolder + "Macros/" + macro.name + ".ini");
        }
    }
    ~Fixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string folder;
    std::string dataFolder;
    std::vector<std::string> macroFiles;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_KeyUploadLargest(benchmark::State& state)
{
    RunningService service(fixture().folder + "runtime");
    DeviceSession session(fixture().dataFolder, nullptr);
    for (int k = 0; k < kKeyCount; ++k) {
        KeyAssignment& key = currentProfile(session.workingConfig()).keys[static_cast<size_t>(k)];
        key.ButtonFunc = kButtonFuncMacro;
        copyToField("macro" + std::to_string(k), key.MacroName);
    }
    if (!session.start(service.connectionOptions()) || !waitFor([&] { return session.settingsPushed(); })) {
        state.SkipWithError("the keyboard service did not take the first push");
        return;
    }
    KeyAssignment* keys = currentProfile(session.workingConfig()).keys.data();
    for (auto _ : state) {
        // The first two keys trade their macros: the steps sent and config.ini change, as after
        // a user's change (an unchanged upload saves nothing).
        std::swap(keys[0].MacroName, keys[1].MacroName);
        session.pushKeys();
        state.PauseTiming();
        QCoreApplication::processEvents(); // the answers are handled between uploads
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (16 + kMaxKeyFilterPayload));
    session.shutdown();
}
BENCHMARK(BM_KeyUploadLargest)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_KeyUploadFloor(benchmark::State& state)
{
    // config.ini as the uploads left it.
    const std::string configPath = configFileOf(fixture().dataFolder);
    const std::string configText = readWhole(configPath);
    if (configText.empty()) {
        state.SkipWithError("no config.ini: the upload benchmark runs first");
        return;
    }
    const std::string floorCopy = fixture().folder + "floor-config.ini";
    const std::string floorTemp = floorCopy + ".tmp";
    std::vector<uint8_t> frame(16 + kMaxKeyFilterPayload, 0);
    Sink sink;
    std::vector<char> buffer(std::max<size_t>(64 * 1024, configText.size()));
    for (auto _ : state) {
        for (const std::string& path : fixture().macroFiles) {
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            while (read(fd, buffer.data(), buffer.size()) > 0) { }
            close(fd);
        }
        const int in = open(configPath.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(read(in, buffer.data(), buffer.size()));
        close(in);
        const int out = open(floorTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        benchmark::DoNotOptimize(write(out, configText.data(), configText.size()));
        fsync(out);
        close(out);
        std::rename(floorTemp.c_str(), floorCopy.c_str());
        sink.roundTrip(frame);
    }
}
BENCHMARK(BM_KeyUploadFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return vexa::bench::runAndPrintRatios(argc, argv,
        { { "key upload, 104 x 1000 steps, to the service", "BM_KeyUploadLargest/min_time:2.000/real_time",
            "BM_KeyUploadFloor/min_time:2.000/real_time", 2.0 } });
}
