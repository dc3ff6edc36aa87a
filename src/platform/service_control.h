#pragma once

#include <string>

namespace vexa {

/// Starts and stops the keyboard service without waiting and without showing anything. A systemd
/// user unit named "VexaTapdeckService" is used when one is installed; otherwise the
/// vexa-tapdeck-service executable beside the program is started detached, and stopped by a
/// signal to the process the service names in its state file.
class ServiceControl {
public:
    static constexpr const char* SERVICE_NAME = "VexaTapdeckService";
    static constexpr const char* SERVICE_EXECUTABLE = "vexa-tapdeck-service";

    /// `programFolder`: where the bundled service executable lies (with or without a trailing "/").
    explicit ServiceControl(std::string programFolder);
    virtual ~ServiceControl() = default;

    /// "net start": returns at once; a failure shows only in the link's connection attempts.
    virtual void start();
    /// "net stop": returns at once. Signals only a process that runs the service executable.
    virtual void stop();

    /// True when a user unit file of the service is found in the systemd user unit folders.
    static bool hasUserUnit();

    /// The pid after `"pid":` in the state file's text, up to "," or "}"; 0 when there is none.
    static int pidInStateText(const std::string& text);

    /// True when process `pid` runs the service executable (by its /proc exe link).
    static bool runsServiceExecutable(int pid);

private:
    std::string m_programFolder;
};

} // namespace vexa
