// SPDX-License-Identifier: GPL-3.0-or-later
// vexa-tapdeck-service: the keyboard service the configurator talks to, and the control
// commands that talk to a running one.

#include "control_client.h"
#include "core/config/data_folders.h"
#include "core/file_descriptor.h"
#include "device_backend_factory.h"
#include "kept_settings.h"
#include "request_handler.h"
#include "service_log.h"
#include "service_options.h"
#include "service_state_file.h"
#include "small_file.h"
#include "tapdeck_server.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

using namespace vexa;

namespace {

std::string folderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

/// Leaves the terminal: the caller's process waits until the service is ready (or has failed)
/// and exits with 0 or 1; the service runs on in a grandchild without a controlling terminal.
/// Returns the write end of the pipe through which the service reports that it is ready.
FileDescriptor detach()
{
    std::optional<Pipe> ready = Pipe::open(O_CLOEXEC);
    if (!ready) {
        ServiceLog::error("cannot create a pipe");
        std::exit(1);
    }
    const pid_t child = fork();
    if (child < 0) {
        ServiceLog::error("cannot fork");
        std::exit(1);
    }
    if (child > 0) {
        ready->writeEnd.reset();
        char byte = 0;
        ssize_t got;
        do
            got = read(ready->readEnd.get(), &byte, 1);
        while (got < 0 && errno == EINTR);
        waitpid(child, nullptr, 0);
        std::_Exit(got == 1 && byte == '1' ? 0 : 1);
    }
    ready->readEnd.reset();
    setsid();
    const pid_t grandchild = fork();
    if (grandchild < 0)
        std::_Exit(1);
    if (grandchild > 0)
        std::_Exit(0);
    if (chdir("/") != 0)
        ServiceLog::warning("cannot change to /");
    const FileDescriptor null(open("/dev/null", O_RDWR | O_CLOEXEC));
    if (null.isValid()) {
        dup2(null.get(), STDIN_FILENO);
        dup2(null.get(), STDOUT_FILENO);
    }
    return std::move(ready->writeEnd);
}

/// Gives the handler what the service kept from an earlier run, then keeps what it takes from now on.
/// A kept file that cannot be taken again is named in one warning and left out: the service
/// starts without it.
void restoreAndKeep(RequestHandler& handler, const KeptSettings& kept)
{
    if (!kept.isEnabled())
        return;
    std::string error;
    if (!kept.prepare(error))
        ServiceLog::warning("nothing is kept across restarts: " + error);
    std::vector<KeptSettings::Problem> problems;
    for (const KeptSettings::Setting& setting : kept.load(problems)) {
        const std::string answer = handler.handle(setting.cmd, setting.data).answer;
        if (!answer.starts_with("{\"status\":\"ok\"")) {
            const nlohmann::json refusal = nlohmann::json::parse(answer, nullptr, false);
            const std::string why = refusal.is_object() ? refusal.value("message", answer) : answer;
            problems.push_back({ setting.path, "holds what the service does not take: " + why });
        }
    }
    for (const KeptSettings::Problem& problem : problems)
        ServiceLog::warning("started without the kept settings in " + problem.path + ": it " + problem.why);
    handler.onSettingTaken = [&kept](uint16_t cmd, std::span<const uint8_t> data) {
        std::string error;
        if (!kept.save(cmd, data, error))
            ServiceLog::warning(error);
    };
}

int serve(const ServiceOptions& options)
{
    ServiceLog::setVerbose(options.verbose);
    const std::string statePath = serviceStateFilePath();
    const std::string folder = folderOf(statePath);
    std::string error;
    if (!preparePrivateFolder(folder, error)) {
        ServiceLog::error(error);
        return 1;
    }
    FileDescriptor lock;
    switch (takeInstanceLock(folder + "/service.lock", lock, error)) {
    case LockResult::HeldElsewhere:
        ServiceLog::info("another service of this user is running");
        return 0;
    case LockResult::Failed:
        ServiceLog::error(error);
        return 1;
    case LockResult::Taken:
        break;
    }

    // Before any thread starts (the linux keyboard has one): the detach forks, which keeps only
    // the calling thread, and the stop signals must be blocked in every thread to arrive on the
    // signalfd rather than end the process.
    FileDescriptor ready = options.foreground ? FileDescriptor() : detach();
    signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    const FileDescriptor stopSignal(signalfd(-1, &stopSignals, SFD_CLOEXEC));
    if (!stopSignal.isValid()) {
        ServiceLog::error("cannot watch the stop signals");
        return 1;
    }

    std::string warning;
    const std::unique_ptr<DeviceBackend> backend = makeDeviceBackend(options, TapdeckServer::nowMs(), warning);
    if (!warning.empty())
        ServiceLog::warning(warning);
    DeviceBackend& device = *backend;
    RequestHandler handler(device, &TapdeckServer::nowMs);
    const KeptSettings kept(KeptSettings::folderFromEnvironment(), KeptSettings::earlierFolderFromEnvironment());
    restoreAndKeep(handler, kept);
    TapdeckServer server(device, handler, TapdeckServer::Limits {});
    if (!server.listen(options.port, error)) {
        ServiceLog::error(error);
        return 1;
    }

    if (!writeServiceStateFile(statePath, server.port(), static_cast<int>(getpid()), error)) {
        ServiceLog::error(error);
        return 1;
    }
    ServiceLog::info(
        "listening on 127.0.0.1:" + std::to_string(server.port()) + " with the " + device.name() + " keyboard");
    if (ready.isValid()) {
        [[maybe_unused]] ssize_t written = write(ready.get(), "1", 1);
        ready.reset();
    }
    // Under systemd (Type=notify) the start completes here; elsewhere this does nothing.
    sd_notify(0, "READY=1");

    const int code = server.run(stopSignal.get());
    unlink(statePath.c_str());
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const std::optional<ServiceOptions> options
        = ServiceOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "vexa-tapdeck-service: %s\n%s", error.c_str(), ServiceOptions::usage());
        return 2;
    }
    ServiceOptions chosen = *options;
    if (chosen.action == ServiceOptions::Action::Serve) {
        // The user's own file, which may well be a link into a folder of dotfiles; still only a
        // small regular file is read, so the service always comes to listen.
        const std::string configPath = ServiceOptions::configFilePath();
        const SmallFile file = configPath.empty() ? SmallFile {} : readSmallFile(configPath, 64 * 1024, Links::Follow);
        if (file.outcome == SmallFile::Outcome::Refused)
            ServiceLog::warning("ignored " + configPath + ": it " + file.why);
        if (file.outcome == SmallFile::Outcome::Read) {
            std::string warnings;
            chosen.applyConfigFile(file.bytes, warnings);
            if (!warnings.empty())
                ServiceLog::warning(configPath + ": " + warnings);
        }
    }
    switch (chosen.action) {
    case ServiceOptions::Action::Help:
        std::printf("%s", ServiceOptions::usage());
        return 0;
    case ServiceOptions::Action::Version:
        std::printf("vexa-tapdeck-service %s\n", VEXA_VERSION);
        return 0;
    case ServiceOptions::Action::Serve:
        return serve(chosen);
    default:
        return runControlCommand(chosen);
    }
}
