#pragma once

#include <optional>

namespace vexa {

/// What the command line asks of the program before any window or display exists.
struct CommandLineRequest {
    /// Set when the program ends here: 0 after --help or --version, 2 for an unknown option
    /// or an argument the program does not take (the message is then on stderr).
    std::optional<int> exitCode;
    /// Whether a Qt platform was chosen with -platform (the toolkit then finds its display).
    bool platformChosen = false;
};

/// Reads the command line. --help and --version print to stdout; a bad option prints a message
/// and a hint to stderr. The toolkit's own options (-platform, -style, ...) are accepted and left
/// for the application object to take.
CommandLineRequest readCommandLine(int argc, char** argv);

} // namespace vexa
