#pragma once

#include <cstdint>

class QObject;
class QWidget;

namespace vexa {

/// A numbered window message with its two parameters.
struct WindowMessage {
    uint32_t number = 0;
    intptr_t wParam = 0;
    intptr_t lParam = 0;
};

/// A window that takes numbered messages. Every message reaches it in this one function, on the
/// thread of the receiving object; the result goes back to a sender.
class MessageReceiver {
public:
    virtual ~MessageReceiver() = default;
    virtual intptr_t handleMessage(const WindowMessage& message) = 0;
};

/// Queues the message for `receiver` (on the receiver's thread) and returns at once. Nothing
/// happens for a null receiver, one that is not a MessageReceiver, or one destroyed before delivery.
void postMessage(QObject* receiver, uint32_t number, intptr_t wParam = 0, intptr_t lParam = 0);

/// Hands the message to `receiver` and returns its result. From another thread the caller blocks
/// until the receiver's handler has returned (the receiver's thread must run its event loop).
/// Returns 0 for a null receiver, one that is not a MessageReceiver, or one destroyed meanwhile.
intptr_t sendMessage(QObject* receiver, uint32_t number, intptr_t wParam = 0, intptr_t lParam = 0);

/// The window handle of a widget as it travels in message parameters; 0 for null.
inline intptr_t handleOf(const QWidget* widget)
{
    return reinterpret_cast<intptr_t>(widget);
}

/// Packs a point into a message parameter: x in the low 16 bits, y in the next 16.
inline intptr_t packPoint(int x, int y)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}

} // namespace vexa
