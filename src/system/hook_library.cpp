#include "system/hook_library.h"

#include "platform/window_message.h"
#include "platform/window_messages.h"

#include "kbhook.h"

#include <dlfcn.h>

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

} // namespace

HookLibrary::HookLibrary(QObject* receiver)
    : m_receiver(receiver)
    , m_target(std::make_unique<KBHookTarget>(KBHookTarget { this, &HookLibrary::post }))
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

void HookLibrary::post(void* context, unsigned int message, unsigned long wParam, long lParam)
{
    // Called on the library's thread; the message reaches the receiver on its own thread.
    if (message != WM_HOOK_KEY && message != WM_HOOK_MOUSE)
        return;
    auto* self = static_cast<HookLibrary*>(context);
    postMessage(self->m_receiver, message, static_cast<intptr_t>(wParam), static_cast<intptr_t>(lParam));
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
