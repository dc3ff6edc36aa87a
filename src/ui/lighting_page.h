#pragma once

#include "ui/lighting_controls.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace vexa {

class DeviceSession;
class KeySelection;
class MainSkin;
struct ProfileData;

/// The two sliders that show their setting inverted (the colour bar shows its own).
enum class LightingSlider { Brightness, Speed };

/// The lighting page: what its controls do to the current profile's lighting, what they show of
/// it, the colour boxes' poll, the colour picker and the rubber band that selects keys for the
/// per-key effect. Every change of a lighting value asks for a preview (previewRequested). The
/// window routes the page's commands, its mouse input on the page and the page switches to it.
class LightingPage : public QObject {
    Q_OBJECT

public:
    /// The colour-bar marker position of each preset button.
    static constexpr int kPresetMarkers[7] = { 389, 418, 450, 480, 510, 542, 0 };
    static constexpr int kColorPollMs = 300;

    /// The colour of the window's painted picture at a point of it; none outside the picture.
    using ColorUnder = std::function<std::optional<QColor>(QPoint)>;

    /// `window` is the window the controls are children of, `skin` where key positions are found.
    LightingPage(QWidget* window, const MainSkin& skin, DeviceSession& session, KeySelection& selection,
        std::string programFolder, ColorUnder colorUnder);

    /// The page shows or hides: while it shows, the colour boxes are polled and the controls of
    /// the current effect shown.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    /// Stops the colour poll for good (the window closes).
    void stopColorPoll() { m_colorPoll.stop(); }

    /// Shows the current profile's lighting in every control of the page; changes nothing.
    void showProfile();
    /// The profile changed under the page (a slot, the tray, the application in front, a reset):
    /// the page shows it with no key selected. The keys selected for the profile before keep
    /// their colours in the new one; only a colour the user chooses paints keys.
    void followProfile();
    /// Gives the selected keys the current colour, in the per-key effect only.
    void applyColorToSelection();

    // The page's commands.
    void stepSlider(LightingSlider slider, int delta);
    /// Steps the box of colour part `part` (0 red, 1 green, 2 blue) within 0..255.
    void stepColorPart(int part, int delta);
    void choosePreset(int index);
    /// Takes the effect chosen in the list, with the colour index and alpha a list choice sets.
    void takeListedEffect();
    /// An item of the effect menu was chosen.
    void chooseEffect(int item);
    /// An item of the direction menu was chosen.
    void chooseDirection(int item);
    /// Whether the current effect has directions to choose from.
    bool offersDirections() const;
    /// Keeps the lighting: the keyboard shows it and config.ini holds it.
    void save();
    /// Goes back to the lighting last saved; the selection is cleared.
    void revert();
    void restoreDefaults();
    void clearSelectedColors();
    /// Flips what the switch of lighting position `index` (0 or 1 of positionSwitches) stores.
    void togglePositionSwitch(int index);

    // A left press, a pointer move and a release on the window, in its client coordinates.
    /// Picks a colour, selects keys or starts a rubber band; true when the press is the page's,
    /// so that it does not also move the window. `additive` keeps the present selection (Ctrl).
    bool pressAt(QPoint point, bool additive);
    void pointerMovedTo(QPoint point);
    void releaseAt(QPoint point);

    /// One tick of the colour poll: a new colour typed into the boxes becomes LedColor.
    void pollColorBoxes();
    /// The colour the three boxes hold: each read as decimal (0 when not a number), at most 255.
    uint32_t editedColor() const;
    /// Asks for a preview of the lighting as it will be when the request is handled.
    void postPreview();

    // Inspection.
    const QTimer& colorPoll() const { return m_colorPoll; }
    int markerX() const { return m_markerX; }

Q_SIGNALS:
    /// The lighting changed and the keyboard should show it, uncommitted. The owner connects it
    /// queued, so that a burst of changes in one event is previewed once it is over.
    void previewRequested();
    /// The colour bar asks for the colour at `point` of the picker; handled queued, once the
    /// bar's own input has been delivered, as a click there would be.
    void colorBarPicked(QPoint point);

private:
    ProfileData& profile();
    const ProfileData& profile() const;
    void onSliderChosen(LightingSlider slider, int position);
    void onColorBarChosen(int position);
    void pickFromColorBar(QPoint point);
    /// Takes the colour under `point` of the picker for the selected keys.
    void pickColorAt(QPoint point);
    /// Gives the selected keys `color`; false, changing nothing, outside the per-key effect.
    bool colorSelectedKeys(int32_t color);
    /// The colour changed: the selected keys take it and the page shows it.
    void takeNewColor();
    void showColor();
    void showSliders();
    void showNames();
    void showDirectionName();
    void showGroups();
    void markPresets(uint32_t color);
    void setHexLabel(uint32_t color);

    QWidget* m_window;
    const MainSkin& m_skin;
    LightingControls m_controls;
    DeviceSession& m_session;
    KeySelection& m_selection;
    std::string m_programFolder;
    ColorUnder m_colorUnder;
    QTimer m_colorPoll; // reads the colour boxes while the page shows
    bool m_shown = false;
    int m_markerX = 0;
    int m_pickerX = 0; // where the colour bar picks: the column of the last pick in the picker
};

} // namespace vexa
