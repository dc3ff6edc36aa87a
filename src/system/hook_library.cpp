#include "system/hook_library.h"

#include "kbhook.h"

#include <dlfcn.h>

#include <optional>

namespace vexa {

namespace {

constexpr const char* kExportNames[]
    = { "installhook", "installmousehook", "enablehook", "enablemousehook", "removehook", "removemousehook" };
static_assert(std::size(kExportNames) == HookLibrary::ExportCount);

using InstallFunction = void (*)(const KBHookTarget* target);
using EnableFunction = void (*)(int on);
using RemoveFunction = void (*)();

template <typename Function> Function as(void* symbol)
{
    return reinterpret_cast<Function>(symbol);
}

/// A key report: the virtual-key and its flags, of which there are only the released and the
/// extended flag. Any other flag names no key event.
std::optional<HookKeyEvent> keyEventOf(unsigned long virtualKey, long flags)
{
    if ((flags & ~long { KBHOOK_KEY_RELEASED | KBHOOK_KEY_EXTENDED }) != 0)
        return std::nullopt;
    return HookKeyEvent { static_cast<uint32_t>(virtualKey), (flags & KBHOOK_KEY_RELEASED) != 0,
        (flags & KBHOOK_KEY_EXTENDED) != 0 };
}

/// A mouse report: the button's mouse message, and for an extra button its number.
std::optional<HookMouseEvent> mouseEventOf(unsigned long message, long extraButton)
{
    switch (message) {
    case KBHOOK_WM_LBUTTONDOWN:
    case KBHOOK_WM_LBUTTONUP:
        return HookMouseEvent { HookMouseButton::Left, message == KBHOOK_WM_LBUTTONUP };
    case KBHOOK_WM_RBUTTONDOWN:
    case KBHOOK_WM_RBUTTONUP:
        return HookMouseEvent { HookMouseButton::Right, message == KBHOOK_WM_RBUTTONUP };
    case KBHOOK_WM_MBUTTONDOWN:
    case KBHOOK_WM_MBUTTONUP:
        return HookMouseEvent { HookMouseButton::Middle, message == KBHOOK_WM_MBUTTONUP };
    case KBHOOK_WM_XBUTTONDOWN:
    case KBHOOK_WM_XBUTTONUP:
        if (extraButton == KBHOOK_XBUTTON1)
            return HookMouseEvent { HookMouseButton::Extra1, message == KBHOOK_WM_XBUTTONUP };
        if (extraButton == KBHOOK_XBUTTON2)
            return HookMouseEvent { HookMouseButton::Extra2, message == KBHOOK_WM_XBUTTONUP };
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

/// The library's report in its C form, emitted as a typed signal of the library object in
/// `context`; reports that name no key flag or no known button are dropped.
void report(void* context, unsigned int message, unsigned long wParam, long lParam)
{
    // Called on the library's thread; queued connections carry the report to the receivers' threads.
    auto* self = static_cast<HookLibrary*>(context);
    if (message == KBHOOK_WM_HOOK_KEY) {
        if (const std::optional<HookKeyEvent> event = keyEventOf(wParam, lParam))
            Q_EMIT self->keyEvent(*event);
    } else if (message == KBHOOK_WM_HOOK_MOUSE) {
        if (const std::optional<HookMouseEvent> event = mouseEventOf(wParam, lParam))
            Q_EMIT self->mouseButton(*event);
    }
}

} // namespace

HookLibrary::HookLibrary(QObject* parent)
    : QObject(parent)
    , m_target(std::make_unique<KBHookTarget>(KBHookTarget { this, &report }))
{
}

HookLibrary::~HookLibrary()
{
    unload();
}

std::string HookLibrary::libraryPath(const std::string& programFolder)
{
    return programFolder + "libKBHook.so";
}

bool HookLibrary::load(const std::string& path)
{
    unload();
    // An absolute path: the library is the one beside the program, never one found on a search path.
    if (path.empty() || path.front() != '/')
        return false;
    m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        return false;
    for (int i = 0; i < ExportCount; ++i)
        m_exports[static_cast<size_t>(i)] = ::dlsym(m_handle, kExportNames[i]);
    return true;
}

void HookLibrary::unload()
{
    if (!m_handle)
        return;
    removeHook();
    removeMouseHook();
    m_exports.fill(nullptr);
    ::dlclose(m_handle);
    m_handle = nullptr;
}

void HookLibrary::installHook()
{
    if (auto* function = m_exports[InstallHook])
        as<InstallFunction>(function)(m_target.get());
}

void HookLibrary::installMouseHook()
{
    if (auto* function = m_exports[InstallMouseHook])
        as<InstallFunction>(function)(m_target.get());
}

void HookLibrary::enableHook(int on)
{
    if (auto* function = m_exports[EnableHook])
        as<EnableFunction>(function)(on);
}

void HookLibrary::enableMouseHook(int on)
{
    if (auto* function = m_exports[EnableMouseHook])
        as<EnableFunction>(function)(on);
}

void HookLibrary::removeHook()
{
    if (auto* function = m_exports[RemoveHook])
        as<RemoveFunction>(function)();
}

void HookLibrary::removeMouseHook()
{
    if (auto* function = m_exports[RemoveMouseHook])
        as<RemoveFunction>(function)();
}

} // namespace vexa
