#pragma once

#include "core/macros/hook_calls.h"
#include "core/macros/hook_events.h"

#include <QObject>

#include <array>
#include <memory>
#include <string>

struct KBHookTarget;

namespace vexa {

/// The hook library beside the program, loaded once. Its six exports are looked up by name and
/// each may be missing; a call to a missing one (or to any, when the library did not load) does
/// nothing, so recording stays silent. What the library reports is emitted as keyEvent and
/// mouseButton on the library's own thread: receivers connect with Qt::QueuedConnection, so
/// that each report reaches them on their thread after the library's call has returned.
class HookLibrary : public QObject, public HookCalls {
    Q_OBJECT
public:
    enum Export {
        InstallHook,
        InstallMouseHook,
        EnableHook,
        EnableMouseHook,
        RemoveHook,
        RemoveMouseHook,
        ExportCount
    };

    explicit HookLibrary(QObject* parent = nullptr);
    /// Removes both hooks (so the library's thread stops reporting) and unloads the library.
    ~HookLibrary() override;
    HookLibrary(const HookLibrary&) = delete;
    HookLibrary& operator=(const HookLibrary&) = delete;

    /// `programFolder` (with its trailing "/") + "libKBHook.so".
    static std::string libraryPath(const std::string& programFolder);

    /// Loads the library at `path` and looks up the exports; false when it cannot be loaded.
    bool load(const std::string& path);
    bool isLoaded() const { return m_handle != nullptr; }
    bool hasExport(Export which) const { return m_exports[which] != nullptr; }

    // HookCalls:
    void installHook() override;
    void installMouseHook() override;
    void enableHook(int on) override;
    void enableMouseHook(int on) override;
    void removeHook() override;
    void removeMouseHook() override;

Q_SIGNALS:
    /// A key went down or up (emitted on the library's thread).
    void keyEvent(const vexa::HookKeyEvent& event);
    /// A mouse button went down or up (emitted on the library's thread).
    void mouseButton(const vexa::HookMouseEvent& event);

private:
    void unload();

    std::unique_ptr<KBHookTarget> m_target; // handed to the install calls; lives as long as this
    void* m_handle = nullptr;
    std::array<void*, ExportCount> m_exports {};
};

} // namespace vexa
