// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/program_session.h"

#include <string>

namespace vexa::test {

/// Profile 1: Reactive (effect 4) and no macro keys. Profile 2: Spectrum Cycle (effect 6) and key
/// 17 plays "demo"; bound to `application` (a window class) when one is given.
inline void seedTwoProfiles(ProgramSession& session, const std::string& application = {})
{
    session.seedMacro("demo", { { 1, 4 }, { 0, 4 } });
    session.seedConfigValue("GROUP0", "LedStyle", "4");
    session.seedConfigValue("GROUP1", "LedStyle", "6");
    session.seedConfigValue("GROUP1", "ButtonFunc17", "17");
    session.seedConfigValue("GROUP1", "MacroName17", "demo");
    if (!application.empty())
        session.seedConfigValue("GROUP1", "App", application);
}

} // namespace vexa::test
