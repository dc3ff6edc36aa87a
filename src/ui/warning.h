#pragma once

namespace vexa {

/// The kinds of the warning dialog; the values are the kinds' numbers in the skin.
enum class Warning {
    NoMacros = 1, // there is no macro yet
    RecordingWithoutMacro = 2, // recording was asked for without a chosen macro
    ResetProfile = 3, // confirm resetting the profile
    DeleteMacro = 4, // confirm deleting a macro
    RevertLighting = 5, // confirm going back to the applied lighting
};

} // namespace vexa
