#pragma once

#include <vector>

class QWidget;

namespace vexa {

/// What the main window's controls ask for.
enum class Command {
    SaveAndClose, // the system's close request: save, apply, end
    OpenWebSite,
    Minimize,
    CloseWithoutSaving,
    ShowKeys,
    ShowStatistics,
    ShowLighting,
    ImportProfile,
    ExportProfile,
    ResetProfile,
    ToggleOsd,
    ToggleStatistics,
    FilterMacros,
    ToggleMacroPicker,
    ModifyEntry,
    DeleteEntry,
    MoveEntryDown,
    MoveEntryUp,
    InsertEntry,
    AddMacro,
    DeleteMacro,
    ChooseDelayOption, // argument: the delay type 0, 1 or 2
    ShowMacroFileMenu,
    ClearAllKeys,
    StopRecording,
    ShowEffectMenu,
    ShowDirectionMenu,
    BrightnessUp,
    BrightnessDown,
    SpeedUp,
    SpeedDown,
    NumberDown, // argument: the colour part of the number box, 0 red, 1 green, 2 blue
    NumberUp, // argument: the colour part of the number box, 0 red, 1 green, 2 blue
    ChooseEffect,
    ApplyLighting,
    RevertLighting,
    LightingDefaults,
    ClearSelectedColors,
    ToggleExtraPosition, // argument: the position switch, 0 or 1 (positions 104 and 105)
    ChoosePreset, // argument: the preset 0..6
    ChooseProfile, // argument: the profile slot 0..2
    BindApplication,
    ToggleTray,
};

/// Whether a command leaves the keys selected on the lighting page.
enum class ClearsSelection { No, Yes };

/// One row of the command table: the control that asks for the command (null for none).
struct CommandRow {
    QWidget* control = nullptr;
    Command command = Command::SaveAndClose;
    ClearsSelection clearsSelection = ClearsSelection::No;
    int argument = 0;
};

/// The commands in dispatch order: a control that appears in two rows runs the first.
using CommandTable = std::vector<CommandRow>;

} // namespace vexa
