#pragma once

namespace vexa {

/// Makes the queued calls and queued signals of the application's thread reach their receivers
/// before the mouse or key input that follows them, as the program's windows expect: a click on a
/// list row is handled before an immediate click on a button. Installs one event filter on the
/// application; later calls, calls from another thread and calls without an application do nothing.
void keepQueuedCallsBeforeInput();

/// Whether the ordering is installed on the running application.
bool isQueuedBeforeInputInstalled();

} // namespace vexa
