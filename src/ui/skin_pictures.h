#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class QWidget;

namespace vexa {

class MainSkin;
class PictureBatch;
class SkinnedPushButton;

/// The four pictures the push buttons of one layout file are cut from.
struct ScreenPictures {
    QImage main;
    QImage over;
    QImage down;
    QImage disabled;
};

/// The main skin's pictures after the window is built: the statistics and lighting pages' ones,
/// decoded on a worker thread once the window shows (or on their first use), and every picture
/// again when the window moves to a screen that takes the other set (@2x above a device pixel
/// ratio of 1, the plain ones at 1). What arrives is put into the skin's pictures and controls on
/// the window's thread.
class SkinPictures {
public:
    /// The pictures a push button is cut from: skin_main's (also the macro editor's), the
    /// statistics page's or the lighting page's.
    enum class Screen { Main, Statistics, Lighting };

    SkinPictures(MainSkin& skin, qreal ratio);
    ~SkinPictures();

    /// The picture files of `screen`, in the order Main, Down, Over, Disabled.
    void setScreenFiles(Screen screen, const std::array<QString, 4>& files);
    /// The present pictures of the main screen; buttons cut from it are cut at once.
    void useMainScreen(const ScreenPictures& pictures);
    void setBackgroundFiles(const QString& keyboardOverlay, const QString& perKey, const QString& effect);
    void setThumbFiles(const QString& horizontal, const QString& vertical);
    /// `button` shows `area` of `screen`'s pictures (the Main one in every state for a `label`).
    void addCut(SkinnedPushButton* button, Screen screen, const QRect& area, bool label);
    /// Starts decoding the later pictures as soon as `window` first shows.
    void decodeWhenShown(QWidget* window);

    /// See MainSkin::finishPagePictures and its neighbours.
    void finishPagePictures();
    bool pagePicturesFinished() const { return !m_laterPictures; }
    qreal ratio() const { return m_ratio; }
    bool followDevicePixelRatio(qreal ratio, std::function<void()> onReloaded);
    bool reloadPending() const { return m_reload != nullptr; }

private:
    struct Cut {
        SkinnedPushButton* button;
        Screen screen;
        QRect area;
        bool label;
    };

    /// Gives the statistics and lighting pages `pictures` (in LaterPicture order) and cuts `cuts`
    /// of those pages from them.
    void usePagePictures(std::vector<QImage> pictures, const std::vector<Cut>& cuts);
    /// Puts the pictures of a reload (in ReloadedPicture order) into every control.
    void useReloadedPictures(std::vector<QImage> pictures);

    MainSkin& m_skin;
    qreal m_ratio;
    ScreenPictures m_mainScreen;
    std::vector<Cut> m_pendingCuts;
    std::vector<Cut> m_allCuts;
    // The picture files a screen of another ratio decodes again, in ReloadedPicture order; the
    // later ones among them are decoded first after the window shows.
    std::vector<QString> m_reloadPaths;
    // Declared before the batches: their workers are joined before these go.
    std::unique_ptr<QObject> m_showWatcher;
    std::unique_ptr<QObject> m_reloadContext;
    std::unique_ptr<PictureBatch> m_laterPictures;
    std::unique_ptr<PictureBatch> m_reload;
};

} // namespace vexa
