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

/// A key report: the virtual-key and the flag 0/1 (pressed) or 128/129 (released); bit 0 marks
/// an extended key. Any other flag names no key event.
std::optional<HookKeyEvent> keyEventOf(unsigned long virtualKey, long flag)
{
    if (flag != 0 && flag != 1 && flag != 128 && flag != 129)
        return std::nullopt;
    return HookKeyEvent { static_cast<uint32_t>(virtualKey), (flag & 128) != 0, (flag & 1) != 0 };
}

/// A mouse report: the mouse message (0x201/0x202 left down/up, 0x204/0x205 right, 0x207/0x208
/// middle, 0x20B/0x20C an extra button, whose number 1 or 2 comes as the second value).
std::optional<HookMouseEvent> mouseEventOf(unsigned long message, long extraButton)
{
    switch (message) {
    case 0x201:
    case 0x202:
        return HookMouseEvent { HookMouseButton::Left, message == 0x202 };
    case 0x204:
    case 0x205:
        return HookMouseEvent { HookMouseButton::Right, message == 0x205 };
    case 0x207:
    case 0x208:
        return HookMouseEvent { HookMouseButton::Middle, message == 0x208 };
    case 0x20B:
    case 0x20C:
        if (extraButton != 1 && extraButton != 2)
            return std::nullopt;
        return HookMouseEvent { extraButton == 1 ? HookMouseButton::Extra1 : HookMouseButton::Extra2, message == 0x20C };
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
