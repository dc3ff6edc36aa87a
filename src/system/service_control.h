#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace vexa {

/// Starts and stops the keyboard service without ever blocking the window. The systemd user unit
/// named "VexaTapdeckService" is used when one is installed that runs the service beside this
/// program (so a build folder or a second installation never starts the packaged service); when
/// there is none, or systemctl cannot start it (no user manager), the vexa-tapdeck-service
/// executable beside the program is started detached, and stopped by a signal to the process the
/// service names in its state file. What happens is logged in the category "vexa.service"
/// (warnings show by default).
class ServiceControl {
public:
    static constexpr const char* kServiceName = "VexaTapdeckService";
    static constexpr const char* kServiceExecutable = "vexa-tapdeck-service";
    /// The longest wait for one systemctl call.
    static constexpr int kCommandWaitMs = 5000;

    /// What start() brought up, and so what stop() stops.
    enum class Started {
        Nothing,
        BackgroundService, // the enabled user unit: the user's, it outlives the window
        UserUnit, // the unit, started for the window only
        Bundled, // the executable from the program folder
    };

    /// `programFolder`: where the bundled service executable lies (with or without a trailing "/").
    explicit ServiceControl(std::string programFolder);
    /// Waits for a stop still in progress (at most the systemctl wait).
    virtual ~ServiceControl();

    /// Starts the service and checks that it started. It waits for systemctl, so it must not run
    /// on the window thread (the link's start runs beside the window).
    virtual void start();
    /// Stops what start() started, without waiting: a background service is left running for
    /// the user's macro keys; the unit is stopped through systemctl on a thread of its own.
    /// Signals only a process that runs the service executable beside the program.
    virtual void stop();

    Started started() const { return m_started; }

    /// True when the user unit systemd would load for the service runs the service executable
    /// beside the program (links resolved).
    bool userUnitRunsOurService() const;

    /// The pid after `"pid":` in the state file's text, up to "," or "}"; 0 when there is none.
    static int pidInStateText(const std::string& text);

    /// True when process `pid` runs the service executable beside the program (by its /proc exe
    /// link), also after that file was replaced while it ran.
    bool runsOurService(int pid) const;

private:
    void startBundled();
    void stopBundled();

    std::string m_programFolder;
    std::atomic<Started> m_started { Started::Nothing };
    std::thread m_stopping;
};

} // namespace vexa
