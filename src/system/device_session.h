#pragma once

#include "core/config/config_model.h"
#include "core/config/config_store.h"
#include "core/config/file_error.h"
#include "core/device/apm_statistics.h"
#include "system/lighting_preview_worker.h"
#include "core/device/lighting_requests.h"
#include "system/service_connection.h"

#include <QObject>
#include <QTimer>

#include <chrono>

#include <memory>
#include <string>
#include <string_view>

namespace vexa {

class ServiceControl;

/// Everything the program does with the keyboard, without a window: the two configuration copies,
/// the link to the keyboard service, the keyboard's presence, the key upload, the lighting
/// requests and the typing statistics. The main window owns one, calls it and repaints what its
/// signals report. It lives on the user-interface thread; every function is called there.
class DeviceSession : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kStatisticsPeriod { 3000 };

    /// `dataFolder`: where config.ini and Macros/ live (with its trailing "/"). `control` starts
    /// and stops the keyboard service; it must outlive the session (null: never started).
    DeviceSession(std::string dataFolder, ServiceControl* control, QObject* parent = nullptr);
    ~DeviceSession() override; // shutdown() when it has not run

    ConfigData& workingConfig() { return *m_working; }
    const ConfigData& workingConfig() const { return *m_working; }
    ConfigData& appliedConfig() { return *m_applied; }
    const ConfigData& appliedConfig() const { return *m_applied; }
    ServiceConnection& link() { return m_link; }
    /// The data folder's config.ini, where the session saves.
    std::string configPath() const;

    /// Starts the keyboard service and the link (whose frames come to onServiceData). Callable
    /// from any thread. `options` may
    /// replace how the service is found (tests); its startService is filled from the control.
    bool start(ServiceConnection::StartOptions options = {});
    /// Detach, ask the link to stop, stop the service, pause 500 ms, wait for the link's thread.
    /// Returns within about the link's longest pass; safe to call twice.
    void shutdown();

    /// The handling of one received frame: device events (4), the answer to kCmdAttach (1) and
    /// statistics (6); anything else is ignored.
    void onServiceData(const ServiceFrame& frame);

    bool deviceConnected() const { return m_deviceConnected; }
    bool settingsPushed() const { return m_settingsPushed; }

    /// Asks the keyboard service to play the macro keys again (kCmdAttach); its answer pushes
    /// the settings when they have not been pushed since the keyboard came.
    void attach();
    /// Asks the keyboard service to stop playing the macro keys (kCmdDetach), as while a macro is
    /// recorded.
    void detach();

    /// Sends the current profile's macro keys: copies the key assignments to AppliedConfig,
    /// compiles every macro key, saves config.ini and sends one kKmIoConfigFilter frame (after
    /// kCmdAttach when the settings have not been pushed yet).
    void pushKeys();
    /// Re-reads the macro of every macro key of WorkingConfig; nothing is sent.
    void refreshMacroKeys();
    /// Pushes the whole current profile: with Commit::Yes WorkingConfig is saved first; then the
    /// profile moves to AppliedConfig, the lighting and the keys are sent.
    void applyProfile(Commit commit);
    /// The close that saves: WorkingConfig is saved as `how` says (with the groups of other
    /// profiles, or in place of a config.ini held back), then applied as applyProfile(Commit::Yes)
    /// applies it. Its failed saves are not signalled: the first one is returned to the caller,
    /// who asks the user. Nothing is saved into a file held back unless `how` replaces it.
    FileError applyForClose(const ConfigSave& how);
    /// Saves the App of `profile` into its group, and TrayEnabled, as the profile row and the tray
    /// switch change them; a failure is signalled like any save of config.ini. Nothing while the
    /// file is held back (a close that replaces it writes them).
    void saveApplicationBinding(int profile);
    void saveTraySetting();
    /// The profiles other than the current one whose edits only WorkingConfig holds (hasKeptEdits).
    std::array<bool, kProfileCount> profilesWithKeptEdits() const;

    /// config.ini exists but could not be read at start (`why`): from now on nothing is saved into
    /// it, so that what it holds stays, until a close replaces it.
    void holdBackConfigFile(const FileError& why);
    bool isConfigFileHeldBack() const { return m_heldBack.failed(); }
    /// Why config.ini is held back.
    const FileError& heldBackReason() const { return m_heldBack; }
    /// Sends the two lighting requests of WorkingConfig's current profile on this thread; with
    /// Commit::Yes the lighting also moves to AppliedConfig and config.ini.
    void pushLighting(Commit commit);
    /// The profile a switch has just made current, on the keyboard: its lighting (not committed),
    /// then its keys as pushKeys() sends them, config.ini saved before the key frame. Without the
    /// pause of pushLighting(), which alone would take a switch's whole budget of 100 ms.
    void pushSwitchedProfile();
    /// A preview of WorkingConfig's lighting, sent by the preview worker from a copy taken now.
    void previewLighting();
    LightingPreviewWorker& previewWorker() { return m_previews; }

    void startStatistics();
    void stopStatistics();
    void requestRealtime();
    /// Reads one statistics answer; emits statisticsChanged when it was one.
    void onStatistics(std::string_view text);
    const ApmStatistics& statistics() const { return m_statistics; }
    const std::string& currentApmLabel() const { return m_currentApmLabel; }
    const std::string& highestApmLabel() const { return m_highestApmLabel; }
    bool statisticsRunning() const;

Q_SIGNALS:
    /// The keyboard appeared (true) or went away (false).
    void presenceChanged(bool connected);
    /// WorkingConfig's key assignments changed (a macro key lost its macro): redraw the keys.
    void keyButtonsRefresh();
    /// The APM labels or the graph and heat map changed.
    void statisticsChanged();
    /// A save of config.ini at `path` failed for `why`: the file is as it was, both copies keep
    /// what they hold.
    void configFileNotSaved(const std::string& path, const vexa::FileError& why);

private:
    std::string macroFolder() const;
    void saveApplied();
    /// Saves `config` to config.ini as `how` says; a failed save is logged in the store category
    /// and signalled (or, during a close, kept for its caller). Nothing while the file is held back.
    void saveConfigFile(const ConfigData& config, const ConfigSave& how = {});
    void reportFailedSave(const std::string& path, const FileError& why);

    std::string m_dataFolder;
    ServiceControl* m_control;
    std::unique_ptr<ConfigData> m_working;
    std::unique_ptr<ConfigData> m_applied;
    ServiceConnection m_link;
    LightingPreviewWorker m_previews { m_link };
    bool m_deviceConnected = false;
    bool m_settingsPushed = false;
    bool m_shutDown = false;
    FileError m_heldBack; // why config.ini could not be read at start; nothing then
    bool m_closing = false; // a close is saving: its failures go to m_closeFailure, not out
    FileError m_closeFailure;
    uint32_t m_eventConnection = 0; // the link's event connection the presence flags belong to

    ApmStatistics m_statistics;
    std::string m_currentApmLabel;
    std::string m_highestApmLabel;
    QTimer m_statisticsPoll; // asks for the real-time statistics while the statistics run
};

} // namespace vexa
