#pragma once

#include <QLoggingCategory>

namespace vexa {

// The program's logging categories, all of them; warnings are on, debug is off, and both can be
// switched with QT_LOGGING_RULES (for example "vexa.skin.warning=false").

/// Files the program saves (config.ini, macro and profile files) that could not be written.
Q_DECLARE_LOGGING_CATEGORY(lcStore)
/// Skin pictures and skin files that could not be loaded.
Q_DECLARE_LOGGING_CATEGORY(lcSkin)
/// The desktop: how the program learns which window is in front (said once at start, info
/// level), and show requests of later starts.
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
/// The connection to the keyboard service: its traces (debug), in the formats the program has
/// always written.
Q_DECLARE_LOGGING_CATEGORY(lcLink)
/// Starting and stopping the keyboard service: what was started and why another way was taken.
Q_DECLARE_LOGGING_CATEGORY(lcServiceControl)

} // namespace vexa
