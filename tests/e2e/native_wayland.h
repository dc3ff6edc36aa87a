// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/headless_compositor.h"
#include "support/program_session.h"

namespace vexa::test {

/// The program natively on `compositor` (Qt's wayland platform, no X window manager), with the
/// desktop's session bus where it has one.
inline ProgramSession::Options nativeOn(const HeadlessCompositor& compositor)
{
    ProgramSession::Options options;
    options.environment = compositor.clientEnvironment();
    options.environment.emplace_back(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    options.windowManager = false;
    options.windowOnX = false;
    return options;
}

} // namespace vexa::test
