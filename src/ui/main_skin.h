#pragma once

#include "ui/keys_controls.h"
#include "ui/lighting_controls.h"
#include "ui/macro_controls.h"
#include "ui/page.h"
#include "ui/profile_controls.h"
#include "ui/statistics_controls.h"
#include "ui/title_bar_controls.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace vexa {

class SkinPictures;

/// Everything the main window is built from: the pictures, the key shapes and every control of
/// the four layout files, created once as children of the window and named by page.
class MainSkin {
public:
    /// Builds the whole interface from `programFolder` + "skins/" as children of `window` and sizes
    /// the window to the main picture. Missing entries give controls with empty rectangles and
    /// missing pictures empty images, so the window is always built.
    /// Only the keys page's pictures are decoded here; the other pages' pictures are decoded on a
    /// worker thread as soon as the window shows, or on their first use (see finishPagePictures).
    /// On a screen whose device pixel ratio is above 1 the skin's @2x pictures are used where it
    /// has them; shapes (the window's and the keys') always come from the plain pictures.
    static std::unique_ptr<MainSkin> buildSkin(QWidget* window, const QString& programFolder);
    ~MainSkin();

    /// Gives the statistics and lighting pages their pictures, waiting for their decoding if it is
    /// still running. Called before either page shows; does nothing once done.
    void finishPagePictures();
    /// True once every page has its pictures.
    bool pagePicturesFinished() const;

    /// The device pixel ratio the pictures were chosen for.
    qreal pictureRatio() const;
    /// Follows the window to a screen of `ratio`. When that screen takes other pictures than the
    /// present ones (the @2x ones above 1, the plain ones at 1), they are decoded on a worker
    /// thread while the window goes on showing the present ones scaled, and cut into every
    /// control on the window's thread when done; `onReloaded` then runs there. Returns whether a
    /// reload started.
    bool followDevicePixelRatio(qreal ratio, std::function<void()> onReloaded = {});
    /// True while pictures for a new ratio are being decoded.
    bool reloadPending() const;

    /// Highlights the tab of `page` and no other.
    void checkTabs(Page page);
    /// Shows the page's controls and sets the tab states; the title bar and the profile row stay
    /// as they are.
    void showPageGroups(Page page);
    /// The window of lighting position q (0..105): a key button, or one of the two position
    /// switches; null when absent.
    QWidget* positionWindow(int q) const;
    /// The rectangle of lighting position q in window client coordinates; empty when absent.
    QRect positionRect(int q) const;

    // Pictures, decoded once (the statistics and lighting pages' ones by finishPagePictures).
    QImage mask;
    QImage mainScreen;
    QImage advanceScreen;
    QImage lightingScreen;
    QImage lightingBackground;
    QImage keyboardOverlay;
    QImage perKeyBackground;
    QImage effectBackground;
    QRegion windowRegion;

    // The controls, by page; the title bar and the profile row show on every page.
    TitleBarControls titleBar;
    ProfileControls profiles;
    KeysControls keys;
    MacroControls macro;
    StatisticsControls statistics;
    LightingControls lighting;

private:
    friend class SkinBuilder;
    MainSkin() = default;

    // The controls each page shows and hides, beside the title bar and the profile row.
    std::array<std::vector<QWidget*>, 3> m_pageControls;
    std::unique_ptr<SkinPictures> m_pictures;
};

} // namespace vexa
