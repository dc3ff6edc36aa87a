#pragma once

#include <QString>

#include <chrono>

namespace vexa {

/// Asks the Wayland compositor of $WAYLAND_DISPLAY for an activation token for the application
/// `appId` (xdg-activation), as a launcher does for the program it starts: a later start that was
/// given none passes this one on, so that the running copy may come to the front. Empty when there
/// is no Wayland compositor, it offers no activation, or it gives no token within `deadline`.
QString requestActivationToken(const QString& appId, std::chrono::milliseconds deadline);

} // namespace vexa
