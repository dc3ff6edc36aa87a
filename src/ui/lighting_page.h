#pragma once

#include "ui/page.h"

#include <QObject>

#include <cstdint>
#include <string>

class QWidget;

namespace vexa {

class KeySelection;
class MainSkin;
struct ConfigData;
struct ProfileData;

/// The lighting page: keeps its controls in step with the current profile's lighting, polls the
/// colour edit boxes, and shows the visibility groups of the chosen effect. Every change of a
/// lighting value asks for a preview (previewRequested).
class LightingPage : public QObject {
    Q_OBJECT

public:
    /// The colour-bar marker position of each preset button.
    static constexpr int kPresetMarkers[7] = { 389, 418, 450, 480, 510, 542, 0 };

    enum class Caller { Window, colorPoll };

    /// `currentPage` is the window's page member, read whenever the groups are shown.
    LightingPage(QWidget* window, MainSkin& skin, ConfigData& working, KeySelection& selection,
        std::string programFolder, const Page& currentPage);

    /// Brings the page's controls in line with the settings; the colour poll keeps the sliders
    /// and names as they are.
    void refreshLightingPage(Caller caller);
    /// One tick of the 300 ms colour poll: a new colour typed into the boxes becomes LedColor.
    void colorPoll();
    /// The colour the three boxes hold: each read as decimal (0 when not a number), at most 255.
    uint32_t editedColor() const;
    /// Shows and hides the groups A to F for LedStyle and marks the preset of ColorIndex.
    void showGroups();
    /// The effect and direction names on their buttons.
    void showNames();
    int markerX() const { return m_markerX; }
    /// Asks for a preview of the lighting as it will be when the request is handled.
    void postPreview();

Q_SIGNALS:
    /// The lighting changed and the keyboard should show it, uncommitted. The owner connects it
    /// queued, so that a burst of changes in one event is previewed once it is over.
    void previewRequested();

private:
    ProfileData& profile();
    void markPresets(uint32_t color);
    void setHexLabel(uint32_t color);

    QWidget* m_window;
    MainSkin& m_skin;
    ConfigData& m_working;
    KeySelection& m_selection;
    std::string m_programFolder;
    const Page& m_currentPage;
    int m_markerX = 0;
};

} // namespace vexa
