#include "ui/skin_pictures.h"

#include "platform/images.h"
#include "platform/picture_batch.h"
#include "ui/main_skin.h"
#include "widgets/image_slider.h"
#include "widgets/key_button.h"
#include "widgets/shaped_button.h"
#include "widgets/skinned_push_button.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace vexa {

namespace {

/// The pictures that only the statistics and lighting pages need, in the order they are decoded.
enum LaterPicture {
    AdvanceMain,
    AdvanceDown,
    AdvanceOver,
    AdvanceDisabled,
    ColorMain,
    ColorDown,
    ColorOver,
    ColorDisabled,
    KeyboardOverlay,
    PerKeyBackground,
    EffectBackground,
    LaterPictureCount
};

/// The pictures a screen of another ratio decodes again: the keys page's four, the later ones,
/// then the slider thumbs.
enum ReloadedPicture {
    MainMain,
    MainDown,
    MainOver,
    MainDisabled,
    FirstLater,
    HorizontalThumb = FirstLater + LaterPictureCount,
    VerticalThumb,
    ReloadedPictureCount
};

/// Where later picture `picture` is among the reloaded ones.
int reloadedAt(LaterPicture picture)
{
    return static_cast<int>(FirstLater) + static_cast<int>(picture);
}

/// Whether a screen of `ratio` takes the @2x pictures.
bool takesFinePictures(qreal ratio)
{
    return ratio > 1.0;
}

void cutStateImages(SkinnedPushButton* button, const ScreenPictures& screen, const QRect& area, bool label)
{
    if (label)
        button->setStateImages(screen.main, screen.main, screen.main, screen.main, area);
    else
        button->setStateImages(screen.main, screen.over, screen.down, screen.disabled, area);
}

/// Runs a call once, when the window is first shown.
class FirstShowWatcher : public QObject {
public:
    FirstShowWatcher(QWidget* window, std::function<void()> onFirstShow)
        : m_window(window)
        , m_onFirstShow(std::move(onFirstShow))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show && m_onFirstShow) {
            m_window->removeEventFilter(this);
            std::exchange(m_onFirstShow, nullptr)();
        }
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_onFirstShow;
};

} // namespace

SkinPictures::SkinPictures(MainSkin& skin, qreal ratio)
    : m_skin(skin)
    , m_ratio(ratio)
    , m_reloadPaths(ReloadedPictureCount)
{
}

SkinPictures::~SkinPictures()
{
    // The workers may still be decoding; they must end before anything they report to goes.
    m_laterPictures.reset();
    m_reload.reset();
    m_showWatcher.reset();
    m_reloadContext.reset();
}

void SkinPictures::setScreenFiles(Screen screen, const std::array<QString, 4>& files)
{
    const int first = screen == Screen::Main ? static_cast<int>(MainMain)
        : screen == Screen::Statistics       ? reloadedAt(AdvanceMain)
                                             : reloadedAt(ColorMain);
    std::copy(files.begin(), files.end(), m_reloadPaths.begin() + first);
}

void SkinPictures::useMainScreen(const ScreenPictures& pictures)
{
    m_mainScreen = pictures;
}

void SkinPictures::setBackgroundFiles(const QString& keyboardOverlay, const QString& perKey, const QString& effect)
{
    m_reloadPaths[static_cast<size_t>(reloadedAt(KeyboardOverlay))] = keyboardOverlay;
    m_reloadPaths[static_cast<size_t>(reloadedAt(PerKeyBackground))] = perKey;
    m_reloadPaths[static_cast<size_t>(reloadedAt(EffectBackground))] = effect;
}

void SkinPictures::setThumbFiles(const QString& horizontal, const QString& vertical)
{
    m_reloadPaths[HorizontalThumb] = horizontal;
    m_reloadPaths[VerticalThumb] = vertical;
}

void SkinPictures::addCut(SkinnedPushButton* button, Screen screen, const QRect& area, bool label)
{
    if (screen == Screen::Main)
        cutStateImages(button, m_mainScreen, area, label);
    else
        m_pendingCuts.push_back({ button, screen, area, label });
    m_allCuts.push_back({ button, screen, area, label });
}

void SkinPictures::decodeWhenShown(QWidget* window)
{
    // Decoded beside the window as soon as it shows, handed over on the window's thread when done
    // (or taken earlier by the first page that needs them).
    std::vector<QString> later(m_reloadPaths.begin() + FirstLater, m_reloadPaths.begin() + HorizontalThumb);
    m_laterPictures = std::make_unique<PictureBatch>(std::move(later), m_ratio);
    m_showWatcher = std::make_unique<FirstShowWatcher>(window, [this] {
        if (!m_laterPictures)
            return; // a page has already taken them
        QObject* context = m_showWatcher.get();
        m_laterPictures->start([context, this] {
            QMetaObject::invokeMethod(
                context, [this] { finishPagePictures(); }, Qt::QueuedConnection);
        });
    });
}

void SkinPictures::finishPagePictures()
{
    if (!m_laterPictures)
        return;
    std::vector<QImage> pictures = m_laterPictures->take();
    m_laterPictures.reset();
    usePagePictures(std::move(pictures), m_pendingCuts);
    m_pendingCuts.clear();
}

void SkinPictures::usePagePictures(std::vector<QImage> pictures, const std::vector<Cut>& cuts)
{
    pictures.resize(LaterPictureCount);
    const ScreenPictures advance { pictures[AdvanceMain], pictures[AdvanceOver], pictures[AdvanceDown],
        pictures[AdvanceDisabled] };
    const ScreenPictures color { pictures[ColorMain], pictures[ColorOver], pictures[ColorDown],
        pictures[ColorDisabled] };
    m_skin.advanceScreen = advance.main;
    m_skin.lightingScreen = color.main;
    m_skin.lightingBackground = color.disabled;
    m_skin.keyboardOverlay = pictures[KeyboardOverlay];
    m_skin.perKeyBackground = pictures[PerKeyBackground];
    m_skin.effectBackground = pictures[EffectBackground];
    for (const Cut& cut : cuts) {
        if (cut.screen != Screen::Main)
            cutStateImages(cut.button, cut.screen == Screen::Statistics ? advance : color, cut.area, cut.label);
    }
    const LightingControls& lighting = m_skin.lighting;
    for (ImageSlider* slider : { lighting.brightness, lighting.speed, lighting.colorBar }) {
        if (!slider)
            continue;
        const QRect r = slider->geometry();
        slider->setTrack(cloneArea(m_skin.lightingScreen, r.x(), r.y(), r.width(), r.height()));
    }
}

bool SkinPictures::followDevicePixelRatio(qreal ratio, std::function<void()> onReloaded)
{
    if (takesFinePictures(ratio) == takesFinePictures(m_ratio))
        return false;
    // The first pictures are still on their way: they are taken first (this happens only when the
    // screen changes within moments of the start), so the reload replaces every one of them.
    finishPagePictures();
    m_ratio = ratio;
    // A reload for the screen the window has just left ends, and its report goes with its context.
    m_reload.reset();
    m_reloadContext = std::make_unique<QObject>();
    m_reload = std::make_unique<PictureBatch>(m_reloadPaths, ratio);
    QObject* context = m_reloadContext.get();
    m_reload->start([this, context, onReloaded = std::move(onReloaded)] {
        QMetaObject::invokeMethod(
            context,
            [this, onReloaded] {
                std::vector<QImage> pictures = m_reload->take();
                m_reload.reset();
                useReloadedPictures(std::move(pictures));
                if (onReloaded)
                    onReloaded();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void SkinPictures::useReloadedPictures(std::vector<QImage> pictures)
{
    pictures.resize(ReloadedPictureCount);
    m_skin.mainScreen = pictures[MainMain];
    m_mainScreen = { pictures[MainMain], pictures[MainOver], pictures[MainDown], pictures[MainDisabled] };
    for (const Cut& cut : m_allCuts) {
        if (cut.screen == Screen::Main)
            cutStateImages(cut.button, m_mainScreen, cut.area, cut.label);
    }
    const QImage& main = m_skin.mainScreen;
    for (KeyButton* key : m_skin.keys.keyButtons) {
        if (!key)
            continue;
        key->setStateImages(main, main, main, main, key->geometry());
    }
    usePagePictures(std::vector<QImage>(pictures.begin() + FirstLater, pictures.begin() + HorizontalThumb), m_allCuts);
    for (ImageSlider* slider : { m_skin.lighting.brightness, m_skin.lighting.speed })
        if (slider)
            slider->setThumbImage(pictures[HorizontalThumb]);
    if (m_skin.lighting.colorBar)
        m_skin.lighting.colorBar->setThumbImage(pictures[VerticalThumb]);
    for (ShapedButton* button : { m_skin.macro.record, m_skin.statistics.startStop })
        if (button)
            button->reloadPictures();
}

} // namespace vexa
