#include "platform/activation_token.h"

#include "xdg-activation-v1-client-protocol.h"

#include <QtGlobal>

#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <poll.h>

namespace vexa {

namespace {

struct TokenRequest {
    xdg_activation_v1* activation = nullptr;
    QString token;
    bool done = false;
};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* request = static_cast<TokenRequest*>(data);
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && !request->activation)
        request->activation
            = static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

void onGlobalRemove(void*, wl_registry*, uint32_t) { }

void onDone(void* data, xdg_activation_token_v1*, const char* token)
{
    auto* request = static_cast<TokenRequest*>(data);
    request->token = QString::fromUtf8(token);
    request->done = true;
}

/// Reads and handles the display's events until `done` holds or `deadline` passes; false on a
/// broken connection or the deadline.
bool dispatchUntil(wl_display* display, const bool& done, std::chrono::steady_clock::time_point deadline)
{
    while (!done) {
        if (wl_display_dispatch_pending(display) < 0)
            return false;
        if (done)
            break;
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                return false;
        }
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            wl_display_cancel_read(display);
            return false;
        }
        pollfd readable { wl_display_get_fd(display), POLLIN, 0 };
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready <= 0) {
            wl_display_cancel_read(display);
            if (ready < 0 && errno == EINTR)
                continue;
            return false;
        }
        if (wl_display_read_events(display) < 0)
            return false;
    }
    return true;
}

} // namespace

QString requestActivationToken(const QString& appId, std::chrono::milliseconds deadline)
{
    // Without WAYLAND_DISPLAY libwayland would try a default socket: on an X11 session, none.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    const auto end = std::chrono::steady_clock::now() + deadline;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return {};
    TokenRequest request;
    static const wl_registry_listener registryListener { &onGlobal, &onGlobalRemove };
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &request);
    // A sync's answer comes after every global has been announced.
    bool announced = false;
    wl_callback* sync = wl_display_sync(display);
    static const wl_callback_listener syncListener { [](void* data, wl_callback*, uint32_t) {
        *static_cast<bool*>(data) = true;
    } };
    wl_callback_add_listener(sync, &syncListener, &announced);
    if (dispatchUntil(display, announced, end) && request.activation) {
        xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(request.activation);
        static const xdg_activation_token_v1_listener tokenListener { &onDone };
        xdg_activation_token_v1_add_listener(token, &tokenListener, &request);
        if (!appId.isEmpty())
            xdg_activation_token_v1_set_app_id(token, appId.toUtf8().constData());
        xdg_activation_token_v1_commit(token);
        dispatchUntil(display, request.done, end);
        xdg_activation_token_v1_destroy(token);
    }
    wl_callback_destroy(sync);
    if (request.activation)
        xdg_activation_v1_destroy(request.activation);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return request.token;
}

} // namespace vexa
