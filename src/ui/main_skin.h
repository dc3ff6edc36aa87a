#pragma once

#include "core/config/config_model.h"
#include "ui/lighting_controls.h"
#include "ui/page.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QObject;
class QWidget;

namespace vexa {

class SkinnedPushButton;
class KeyButton;
class SkinnedList;
class ImageSlider;
class ShapedButton;
class PictureBatch;

constexpr int ID_EFFECT_LIST = 4116;
constexpr int ID_RED_EDIT = 20001;
constexpr int ID_GREEN_EDIT = 20002;
constexpr int ID_BLUE_EDIT = 20003;
constexpr int ID_DELAY_EDIT = 20004;
constexpr int ID_MACRO_NAME_EDIT = 20005;
constexpr int ID_FILTER_EDIT = 20006;

// skin_main [BUTTONPOS] keys of the optional profile controls: slots 1..3, the application bound
// to the current profile, the tray switch.
constexpr int SLOT_KEY_FIRST = 21;
constexpr int APP_BINDING_KEY = 24;
constexpr int TRAY_SWITCH_KEY = 25;

/// The layout file (and section) a control of the main window comes from.
enum class SkinFile { Main, Macro, Advance, Color, ColorText };

/// Everything the main window is built from: the pictures, the key shapes and every control of
/// the four layout files, created once as children of the window and named by (file, key).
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

    /// Gives the advanced and lighting pages their pictures, waiting for their decoding if it is
    /// still running. Called before either page shows; does nothing once done.
    void finishPagePictures();
    /// True once every page has its pictures.
    bool pagePicturesFinished() const;

    /// The device pixel ratio the pictures were chosen for.
    qreal pictureRatio() const { return m_pictureRatio; }
    /// Follows the window to a screen of `ratio`. When that screen takes other pictures than the
    /// present ones (the @2x ones above 1, the plain ones at 1), they are decoded on a worker
    /// thread while the window goes on showing the present ones scaled, and cut into every
    /// control on the window's thread when done; `onReloaded` then runs there. Returns whether a
    /// reload started.
    bool followDevicePixelRatio(qreal ratio, std::function<void()> onReloaded = {});
    /// True while pictures for a new ratio are being decoded.
    bool reloadPending() const { return m_reload != nullptr; }

    /// The control of a layout entry; null when the entry makes none (rectangles only, or unknown).
    QWidget* control(SkinFile file, int key) const;
    SkinnedPushButton* button(SkinFile file, int key) const;
    QLineEdit* edit(SkinFile file, int key) const;

    /// Highlights the tab of `page` and no other.
    void checkTabs(Page page);
    /// Shows the page's control groups and sets the tab states; skin_main's controls stay as they are.
    void showPageGroups(Page page);
    /// The window of lighting position q (0..105): a key button, or skin_main 4 / 5; null when absent.
    QWidget* positionWindow(int q) const;
    /// The rectangle of lighting position q in window client coordinates; empty when absent.
    QRect positionRect(int q) const;

    // Pictures, decoded once (the advanced and lighting pages' ones by finishPagePictures).
    QImage mask;
    QImage MainScreen;
    QImage advanceScreen;
    QImage lightingScreen;
    QImage lightingBackground;
    QImage keyboardOverlay;
    QImage perKeyBackground;
    QImage effectBackground;
    QRegion windowRegion;

    std::array<KeyButton*, KEY_COUNT> KeyButtons {};
    std::array<QRegion, KEY_COUNT> KeyRegions;

    // Rectangles that make no control.
    QRect statisticsChart;

    // Controls with a role of their own beyond a push button.
    SkinnedList* macroNameList = nullptr;
    SkinnedList* macroEventList = nullptr;
    ShapedButton* recordButton = nullptr;
    ShapedButton* statisticsButton = nullptr;
    /// The lighting page's controls and areas, by name.
    LightingControls lighting;

    /// A push button and the area it is cut from; `file` names the page pictures it is cut from
    /// (Main, Advance or Color).
    struct PendingCut {
        SkinnedPushButton* button;
        SkinFile file;
        QRect area;
        bool label; // every state shows the Main area
    };

private:
    MainSkin() = default;
    void add(SkinFile file, int key, QWidget* control);
    /// Gives the advanced and lighting pages the pictures of `pictures` (in LaterPicture order)
    /// and cuts `cuts` of those pages from them.
    void usePagePictures(std::vector<QImage> pictures, const std::vector<PendingCut>& cuts);
    /// Puts the pictures of a reload (in ReloadedPicture order) into every control.
    void useReloadedPictures(std::vector<QImage> pictures);

    std::map<std::pair<SkinFile, int>, QWidget*> m_controls;
    std::vector<PendingCut> m_pendingCuts;
    std::vector<PendingCut> m_allCuts;
    // The picture files a screen of another ratio decodes again, in ReloadedPicture order.
    std::vector<QString> m_reloadPaths;
    qreal m_pictureRatio = 1.0;
    // Declared before the batches: their workers are joined before these go.
    std::unique_ptr<QObject> m_showWatcher;
    std::unique_ptr<QObject> m_reloadContext;
    std::unique_ptr<PictureBatch> m_laterPictures;
    std::unique_ptr<PictureBatch> m_reload;
};

} // namespace vexa
