#pragma once

#include <QString>

namespace vexa {

/// The application: one copy per user session, one window whose life is the program's life.
class Application {
public:
    /// Runs the program and returns its exit code; a second copy returns 0 at once, silently.
    /// When the single-instance lock cannot be made at all, it says so (on stderr, and in a
    /// message box when there is a display) and returns 1.
    int run(int& argc, char** argv);

    /// The folder of the program file, with a trailing "/" (needs the application object).
    static QString programFolder();
};

} // namespace vexa
