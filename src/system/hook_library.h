#pragma once

#include "core/macros/hook_calls.h"

#include <array>
#include <memory>
#include <string>

class QObject;
struct KBHookTarget;

namespace vexa {

/// The hook library beside the program, loaded once. Its six exports are looked up by name and
/// each may be missing; a call to a missing one (or to any, when the library did not load) does
/// nothing, so recording stays silent. What the library reports is posted to the receiver as
/// WM_HOOK_KEY / WM_HOOK_MOUSE on the receiver's thread.
class HookLibrary : public HookCalls {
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

    /// `receiver` (a MessageReceiver) gets the hook messages; it must outlive this object.
    explicit HookLibrary(QObject* receiver);
    /// Removes both hooks (so the library's thread stops posting) and unloads the library.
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

private:
    static void post(void* context, unsigned int message, unsigned long wParam, long lParam);
    void unload();

    QObject* m_receiver;
    std::unique_ptr<KBHookTarget> m_target; // handed to the install calls; lives as long as this
    void* m_handle = nullptr;
    std::array<void*, ExportCount> m_exports {};
};

} // namespace vexa
