#include "ui/main_skin.h"

#include "core/config/ini_file.h"
#include "core/macros/macro_library.h"
#include "core/skin/skin_files.h"
#include "platform/colors.h"
#include "platform/fonts.h"
#include "platform/images.h"
#include "platform/picture_batch.h"
#include "system/log_categories.h"
#include "widgets/image_slider.h"
#include "widgets/key_button.h"
#include "widgets/shaped_button.h"
#include "widgets/skinned_list.h"
#include "widgets/skinned_push_button.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

namespace vexa {

namespace {

QRect rectOf(const SkinEntry& entry)
{
    return QRect(entry.left, entry.top, entry.right - entry.left, entry.bottom - entry.top);
}

QString textOf(const SkinEntry& entry)
{
    return QString::fromStdString(entry.text);
}

/// The four pictures the push buttons of the layout file being built are cut from.
struct ScreenPictures {
    QImage main;
    QImage over;
    QImage down;
    QImage disabled;
};

/// The pictures that only the advanced and lighting pages need, in the order they are decoded.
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

class Builder {
public:
    Builder(QWidget* window, const QString& programFolder, std::vector<MainSkin::PendingCut>& pendingCuts,
        std::vector<MainSkin::PendingCut>& allCuts)
        : m_window(window)
        , m_programFolder(programFolder)
        , m_ratio(window->devicePixelRatioF())
        , m_pendingCuts(pendingCuts)
        , m_allCuts(allCuts)
    {
    }

    /// Empty for an empty name: a layout that names no picture asks for none.
    QString skinPath(const QString& name) const
    {
        if (name.isEmpty())
            return {};
        return m_programFolder + QStringLiteral("skins/") + QString::fromStdString(skinPicturePath(name.toStdString()));
    }

    ~Builder() { close(); }

    // A skin file that cannot be read gives controls without places or texts.
    static void warnWhenUnreadable(const QString& path)
    {
        if (!QFileInfo(path).isReadable())
            qCWarning(lcSkin).nospace() << "Skin file " << path << " cannot be read";
    }

    /// Opens a layout file; it is read once and every entry is looked up in memory.
    void open(const char* layoutFile)
    {
        close();
        const QString path = skinPath(QString::fromLatin1(layoutFile));
        warnWhenUnreadable(path);
        m_ini = std::make_unique<IniFile>(path.toStdString());
        m_ini->beginBatch();
    }

    void close()
    {
        if (m_ini)
            m_ini->endBatch();
        m_ini.reset();
        if (m_strings)
            m_strings->endBatch();
        m_strings.reset();
    }

    std::string value(const char* section, int key) const
    {
        return m_ini->ReadString(section, std::to_string(key), "");
    }
    SkinEntry entry(const char* section, int key) const { return parseSkinEntry(value(section, key)); }
    SkinEntry button(int key) const { return entry("BUTTONPOS", key); }
    QString screenName(const char* key) const { return QString::fromStdString(m_ini->ReadString("Screen", key, "")); }

    /// Display string `index` of skin_main.ini, from one reading of the file.
    QString skinString(int index)
    {
        if (!m_strings) {
            const QString path = skinPath(QStringLiteral("skin_main.ini"));
            warnWhenUnreadable(path);
            m_strings = std::make_unique<IniFile>(path.toStdString());
            m_strings->beginBatch();
        }
        return QString::fromStdString(m_strings->ReadString("KYE_STRING", std::to_string(index), ""));
    }

    /// Loads the four push-button pictures of the open layout file, for the window's screen.
    void loadScreenPictures()
    {
        m_laterFile.reset();
        // Decoded side by side: the window waits for the slowest picture, not for the sum.
        PictureBatch downAndOver({ skinPath(screenName("Down")), skinPath(screenName("Over")) }, m_ratio);
        PictureBatch disabled({ skinPath(screenName("Disabled")) }, m_ratio);
        downAndOver.start(nullptr);
        disabled.start(nullptr);
        m_screen.main = loadPicture(skinPath(screenName("Main")), m_ratio);
        std::vector<QImage> pictures = downAndOver.take();
        m_screen.down = pictures.at(0);
        m_screen.over = pictures.at(1);
        m_screen.disabled = disabled.take().at(0);
    }

    /// The four push-button pictures of the open layout file come later: their paths go into
    /// `paths` from `first` on (Main, Down, Over, Disabled) and the buttons made until the next
    /// file are cut when they arrive.
    void deferScreenPictures(SkinFile file, std::vector<QString>& paths, int first)
    {
        m_laterFile = file;
        m_screen = {};
        const char* keys[] = { "Main", "Down", "Over", "Disabled" };
        for (int i = 0; i < 4; ++i)
            paths[static_cast<size_t>(first + i)] = skinPath(screenName(keys[i]));
    }

    SkinnedPushButton* standardButton(const SkinEntry& entry) const { return cutButton(entry, false); }

    /// An image label: every state shows the Main area under it.
    SkinnedPushButton* imageLabel(const SkinEntry& entry) const { return cutButton(entry, true); }

    SkinnedPushButton* cutButton(const SkinEntry& entry, bool label) const
    {
        auto* button = new SkinnedPushButton(m_window);
        button->setGeometry(rectOf(entry));
        const QRect area(entry.left, entry.top, entry.right - entry.left, entry.bottom - entry.top);
        if (m_laterFile)
            m_pendingCuts.push_back({ button, *m_laterFile, area, label });
        else
            cutStateImages(button, m_screen, area, label);
        m_allCuts.push_back({ button, m_laterFile.value_or(SkinFile::Main), area, label });
        return button;
    }

    QLineEdit* edit(const SkinEntry& entry, int id, int digitsLimit) const
    {
        auto* box = new QLineEdit(m_window);
        box->setGeometry(rectOf(entry));
        box->setProperty("controlId", id);
        box->setFrame(false);
        // Edit fields are drawn white on black, with the window's background brush.
        box->setStyleSheet(QStringLiteral("QLineEdit { background: black; color: white; border: none; }"));
        if (digitsLimit > 0) {
            box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
            box->setAlignment(Qt::AlignCenter);
            box->setText(QStringLiteral("0"));
            box->setMaxLength(digitsLimit);
        }
        return box;
    }

    SkinnedList* list(const SkinEntry& entry, int id) const
    {
        auto* list = new SkinnedList(m_window, id);
        list->setGeometry(rectOf(entry));
        list->setColors(fromColorRef(0xC8C8C8), fromColorRef(0xFFFFFF), fromColorRef(0x0000C8), Qt::black);
        list->setRightClickReport(true);
        list->setSelectionStyle(true);
        return list;
    }

    ShapedButton* regionButton(const SkinEntry& entry, const char* normal, const char* hover) const
    {
        auto* button = new ShapedButton(m_window);
        const QString n = skinPath(QString::fromLatin1(normal));
        const QString h = skinPath(QString::fromLatin1(hover));
        button->setImages(n, h, h, n);
        button->move(entry.left, entry.top);
        return button;
    }

    QWidget* m_window;
    QString m_programFolder;
    qreal m_ratio;
    std::vector<MainSkin::PendingCut>& m_pendingCuts;
    std::vector<MainSkin::PendingCut>& m_allCuts;
    std::optional<SkinFile> m_laterFile;
    std::unique_ptr<IniFile> m_ini;
    std::unique_ptr<IniFile> m_strings;
    ScreenPictures m_screen;
};

void setCaption(SkinnedPushButton* button, const SkinEntry& entry, QRect textRect, uint32_t normal, uint32_t hot,
    uint32_t pressed, int fontHeight)
{
    button->setChecked(entry.checked);
    button->setCaptionRect(textRect);
    button->setCaptionColors(fromColorRef(normal), fromColorRef(hot), fromColorRef(pressed));
    button->setFontPixelHeight(fontHeight);
    button->setCaption(textOf(entry));
}

} // namespace

std::unique_ptr<MainSkin> MainSkin::buildSkin(QWidget* window, const QString& programFolder)
{
    std::unique_ptr<MainSkin> skin(new MainSkin);
    // Every caption the window draws in the face of the skin's own labels, where the skin names it.
    useSkinFace(QString::fromStdString(skinFace(programFolder.toStdString())));
    Builder b(window, programFolder, skin->m_pendingCuts, skin->m_allCuts);
    skin->m_pictureRatio = b.m_ratio;
    skin->m_reloadPaths.resize(ReloadedPictureCount);
    std::vector<QString> later(LaterPictureCount);

    // skin_main: the window picture, the key pictures and the title-bar controls. The window's
    // shape and the keys' shapes come from plain pictures at any screen scale.
    b.open("skin_main.ini");
    loadPictureFile(b.skinPath(b.screenName("Mask")), skin->mask);
    b.loadScreenPictures();
    {
        const char* keys[] = { "Main", "Down", "Over", "Disabled" };
        for (int i = 0; i < 4; ++i)
            skin->m_reloadPaths[static_cast<size_t>(MainMain + i)] = b.skinPath(b.screenName(keys[i]));
    }
    later[KeyboardOverlay] = b.skinPath(QStringLiteral("Key.png"));
    later[PerKeyBackground] = b.skinPath(QStringLiteral("color_bg2.jpg"));
    later[EffectBackground] = b.skinPath(QStringLiteral("color_bg3.jpg"));
    skin->MainScreen = b.m_screen.main;
    window->move(0, 0);
    window->setFixedSize(logicalSize(skin->MainScreen));

    for (int key : { 14, 15 }) {
        const SkinEntry e = b.button(key);
        auto* button = b.standardButton(e);
        setCaption(
            button, e, QRect(0, 0, rectOf(e).width() - 30, rectOf(e).height()), 0xA1A1A1, 0xFFFFFF, 0x0000FF, 13);
        skin->add(SkinFile::Main, key, button);
    }
    {
        const SkinEntry e = b.button(16);
        auto* button = b.standardButton(e);
        // The same colours as import and export: the three profile buttons are one kind of control.
        setCaption(button, e, QRect(QPoint(0, 0), rectOf(e).size()), 0xA1A1A1, 0xFFFFFF, 0x0000FF, 14);
        skin->add(SkinFile::Main, 16, button);
    }
    for (int key : { 10, 11, 12 }) {
        const SkinEntry e = b.button(key);
        auto* button = b.standardButton(e);
        button->setToggle(true);
        setCaption(button, e, QRect(QPoint(0, 0), rectOf(e).size()), 0xA1A1A1, 0xFFFFFF, 0x0000FF, 16);
        // The tab of the advanced page stays hidden for the window's whole life.
        if (key == 11)
            button->hide();
        skin->add(SkinFile::Main, key, button);
    }
    for (int key : { 4, 5 }) {
        auto* button = b.standardButton(b.button(key));
        button->setToggle(true);
        skin->add(SkinFile::Main, key, button);
        skin->lighting.positionSwitches[static_cast<size_t>(key - 4)] = button;
    }
    for (int key : { 17, 18, 19 })
        skin->add(SkinFile::Main, key, b.standardButton(b.button(key)));
    // Optional controls: the profile slots, the application bound to the profile and the tray
    // switch. A skin that does not place them gets none, and simply has no such switch.
    for (int key : { SLOT_KEY_FIRST, SLOT_KEY_FIRST + 1, SLOT_KEY_FIRST + 2, TRAY_SWITCH_KEY }) {
        if (b.value("BUTTONPOS", key).empty())
            continue;
        auto* button = b.standardButton(b.button(key));
        button->setToggle(true);
        skin->add(SkinFile::Main, key, button);
    }
    if (!b.value("BUTTONPOS", APP_BINDING_KEY).empty()) {
        const SkinEntry e = b.button(APP_BINDING_KEY);
        auto* binding = b.standardButton(e);
        setCaption(
            binding, e, QRect(8, 0, rectOf(e).width() - 40, rectOf(e).height()), 0xC8C8C8, 0xFFFFFF, 0xFFFFFF, 13);
        skin->add(SkinFile::Main, APP_BINDING_KEY, binding);
    }

    for (int p = 0; p < KEY_COUNT; ++p) {
        const std::string value = b.value("KEYPOS", p + 20);
        if (value.empty())
            continue;
        const SkinEntry e = parseSkinEntry(value);
        const QRect rect = rectOf(e).translated(2, -17);
        auto* key = new KeyButton(window);
        key->setGeometry(rect);
        key->setStateImages(skin->MainScreen, skin->MainScreen, skin->MainScreen, skin->MainScreen, rect);
        // The key with index 96 neither starts drags nor takes drops.
        if (p != 96) {
            key->setDropRange(0, 2000);
            key->setDragSource(true);
            key->setDropValue(p);
        }
        skin->KeyButtons[p] = key;
        const QImage shape = loadPicture(b.skinPath(QStringLiteral("Keys/") + textOf(e) + QStringLiteral(".png")));
        skin->KeyRegions[p] = regionFromKeyImage(shape).translated(rect.left(), rect.top() + 1);
    }

    // skin_macro: the macro editor, cut from skin_main's pictures.
    b.open("skin_macro.ini");
    for (int key : { 1, 2, 3, 4, 5, 6, 7, 8 })
        skin->add(SkinFile::Macro, key, b.standardButton(b.button(key)));
    {
        auto* chooser = b.standardButton(b.button(9));
        chooser->setFontPixelHeight(14);
        chooser->setCaptionAlignment(Qt::AlignLeft | Qt::AlignVCenter, 5);
        chooser->setCaption(QCoreApplication::translate(kMacroLibraryTextContext, kNoMacroChosenText.data()));
        skin->add(SkinFile::Macro, 9, chooser);
    }
    skin->add(SkinFile::Macro, 10, b.edit(b.button(10), ID_MACRO_NAME_EDIT, 0));
    for (int key : { 11, 12, 13 })
        skin->add(SkinFile::Macro, key, b.standardButton(b.button(key)));
    skin->add(SkinFile::Macro, 14, b.edit(b.button(14), ID_DELAY_EDIT, 4));
    skin->recordButton = b.regionButton(b.button(15), "Record.bmp", "Record1.bmp");
    skin->add(SkinFile::Macro, 15, skin->recordButton);
    skin->add(SkinFile::Macro, 16, b.edit(b.button(16), ID_FILTER_EDIT, 0));
    for (int key : { 17, 18, 19, 20 })
        skin->add(SkinFile::Macro, key, b.standardButton(b.button(key)));
    skin->macroNameList = b.list(b.entry("MACRODISPLAY", 1), ID_MACRO_NAME_LIST);
    skin->macroNameList->setDragEnabled(true);
    skin->macroNameList->setValueBase(200);
    skin->macroNameList->setDropRange(0, 2000);
    skin->add(SkinFile::Macro, 101, skin->macroNameList);
    skin->macroEventList = b.list(b.entry("MACRODISPLAY", 2), ID_MACRO_EVENT_LIST);
    skin->add(SkinFile::Macro, 102, skin->macroEventList);

    // skin_advance: the statistics page.
    b.open("skin_advance.ini");
    b.deferScreenPictures(SkinFile::Advance, later, AdvanceMain);
    skin->add(SkinFile::Advance, 1, b.standardButton(b.button(1)));
    skin->statisticsButton = b.regionButton(b.button(2), "APMStart1.bmp", "APMStart2.bmp");
    skin->add(SkinFile::Advance, 2, skin->statisticsButton);
    {
        auto* label = b.standardButton(b.button(3));
        label->setCaptionColors(fromColorRef(0xFFFFFF), fromColorRef(0xFFFFFF), fromColorRef(0xFFFFFF));
        label->setFontPixelHeight(28);
        label->setCaption(QStringLiteral("0"));
        skin->add(SkinFile::Advance, 3, label);
        auto* maximum = b.standardButton(b.button(4));
        maximum->setCaptionColors(fromColorRef(0x0000FF), fromColorRef(0x0000FF), fromColorRef(0x0000FF));
        maximum->setFontPixelHeight(30);
        maximum->setCaption(QStringLiteral("0"));
        skin->add(SkinFile::Advance, 4, maximum);
    }
    skin->statisticsChart = rectOf(b.button(5));

    // skin_color: the lighting page.
    LightingControls& lighting = skin->lighting;
    b.open("skin_color.ini");
    b.deferScreenPictures(SkinFile::Color, later, ColorMain);
    auto button = [&](int key) {
        SkinnedPushButton* created = b.standardButton(b.button(key));
        skin->add(SkinFile::Color, key, created);
        return created;
    };
    auto menuButton = [&](int key) {
        const SkinEntry e = b.button(key);
        SkinnedPushButton* created = b.standardButton(e);
        created->setChecked(e.checked);
        skin->add(SkinFile::Color, key, created);
        return created;
    };
    lighting.effect = menuButton(1);
    lighting.direction = menuButton(2);
    skin->m_reloadPaths[HorizontalThumb] = b.skinPath(QStringLiteral("Dot.png"));
    skin->m_reloadPaths[VerticalThumb] = b.skinPath(QStringLiteral("Dot1.png"));
    const QImage dot = loadPicture(skin->m_reloadPaths[HorizontalThumb], b.m_ratio);
    auto slider = [&](Qt::Orientation orientation, int key, const QImage& thumb, int min, int max) {
        const QRect r = rectOf(b.button(key));
        // The track is cut from the lighting picture when it arrives.
        auto* slider = new ImageSlider(orientation, QImage(), thumb, window);
        slider->setGeometry(r);
        slider->setRange(min, max);
        slider->setValue(min);
        skin->add(SkinFile::Color, key, slider);
        return slider;
    };
    lighting.brightness = slider(Qt::Horizontal, 3, dot, 0, 255);
    lighting.speed = slider(Qt::Horizontal, 4, dot, 1, 5);
    lighting.brightnessUp = button(32);
    lighting.brightnessDown = button(31);
    lighting.speedUp = button(42);
    lighting.speedDown = button(41);
    for (size_t i = 0; i < lighting.presets.size(); ++i)
        lighting.presets[i] = button(5 + static_cast<int>(i));
    // Each part of the colour: its box, its up button and its down button.
    const int partKeys[3] = { 13, 16, 19 };
    const int boxIds[3] = { ID_RED_EDIT, ID_GREEN_EDIT, ID_BLUE_EDIT };
    for (size_t part = 0; part < 3; ++part) {
        const int key = partKeys[part];
        lighting.colorBoxes[part] = b.edit(b.button(key), boxIds[part], 3);
        skin->add(SkinFile::Color, key, lighting.colorBoxes[part]);
        lighting.colorUp[part] = button(key + 1);
        lighting.colorDown[part] = button(key + 2);
    }
    lighting.swatch = rectOf(b.button(22));
    lighting.picker = rectOf(b.button(23));
    lighting.colorBar = slider(Qt::Vertical, 24, loadPicture(skin->m_reloadPaths[VerticalThumb], b.m_ratio), 0, 148);
    lighting.clearColors = button(25);
    {
        auto* hex = b.standardButton(b.button(33));
        hex->setFontPixelHeight(16);
        hex->setFontWeight(700);
        hex->setCaptionColors(fromColorRef(0xFFFFFF), fromColorRef(0xFFFFFF), fromColorRef(0xFFFFFF));
        skin->add(SkinFile::Color, 33, hex);
        lighting.hexColor = hex;
    }
    lighting.effectList = b.list(b.button(26), ID_EFFECT_LIST);
    for (int j = 0; j < 8; ++j)
        lighting.effectList->addRow(b.skinString(30 + j), 0);
    skin->add(SkinFile::Color, 26, lighting.effectList);
    lighting.applyEffect = button(27);
    lighting.save = button(28);
    lighting.revert = button(29);
    lighting.defaults = button(30);
    lighting.keyboardArea = rectOf(b.button(34));
    auto caption = [&](int key) {
        SkinnedPushButton* label = b.imageLabel(b.entry("TEXTPOS", key));
        skin->add(SkinFile::ColorText, key, label);
        return label;
    };
    lighting.directionCaption = caption(1);
    for (size_t i = 0; i < 3; ++i)
        lighting.brightnessCaptions[i] = caption(2 + static_cast<int>(i));
    for (size_t i = 0; i < 3; ++i)
        lighting.speedCaptions[i] = caption(5 + static_cast<int>(i));
    for (size_t i = 0; i < 4; ++i)
        lighting.colorCaptions[i] = caption(9 + static_cast<int>(i));

    skin->windowRegion = RegionFromBitmap(skin->mask);

    // The other pages' pictures: decoded beside the window as soon as it shows, handed over on the
    // window's thread when done (or taken earlier by the first page that needs them).
    std::copy(later.begin(), later.end(), skin->m_reloadPaths.begin() + FirstLater);
    skin->m_laterPictures = std::make_unique<PictureBatch>(std::move(later), skin->m_pictureRatio);
    MainSkin* self = skin.get();
    skin->m_showWatcher = std::make_unique<FirstShowWatcher>(window, [self] {
        if (!self->m_laterPictures)
            return; // a page has already taken them
        QObject* context = self->m_showWatcher.get();
        self->m_laterPictures->start([context, self] {
            QMetaObject::invokeMethod(
                context, [self] { self->finishPagePictures(); }, Qt::QueuedConnection);
        });
    });
    return skin;
}

MainSkin::~MainSkin()
{
    // The workers may still be decoding; they must end before anything they report to goes.
    m_laterPictures.reset();
    m_reload.reset();
    m_showWatcher.reset();
    m_reloadContext.reset();
}

bool MainSkin::pagePicturesFinished() const
{
    return !m_laterPictures;
}

void MainSkin::finishPagePictures()
{
    if (!m_laterPictures)
        return;
    std::vector<QImage> pictures = m_laterPictures->take();
    m_laterPictures.reset();
    usePagePictures(std::move(pictures), m_pendingCuts);
    m_pendingCuts.clear();
}

void MainSkin::usePagePictures(std::vector<QImage> pictures, const std::vector<PendingCut>& cuts)
{
    pictures.resize(LaterPictureCount);
    const ScreenPictures advance { pictures[AdvanceMain], pictures[AdvanceOver], pictures[AdvanceDown],
        pictures[AdvanceDisabled] };
    const ScreenPictures color { pictures[ColorMain], pictures[ColorOver], pictures[ColorDown],
        pictures[ColorDisabled] };
    advanceScreen = advance.main;
    lightingScreen = color.main;
    lightingBackground = color.disabled;
    keyboardOverlay = pictures[KeyboardOverlay];
    perKeyBackground = pictures[PerKeyBackground];
    effectBackground = pictures[EffectBackground];
    for (const PendingCut& cut : cuts) {
        if (cut.file == SkinFile::Advance || cut.file == SkinFile::Color)
            cutStateImages(cut.button, cut.file == SkinFile::Advance ? advance : color, cut.area, cut.label);
    }
    auto trackUnder = [this](const QWidget* slider) {
        const QRect r = slider->geometry();
        return cloneArea(lightingScreen, r.x(), r.y(), r.width(), r.height());
    };
    for (ImageSlider* slider : { lighting.brightness, lighting.speed, lighting.colorBar }) {
        if (slider)
            slider->setTrack(trackUnder(slider));
    }
}

bool MainSkin::followDevicePixelRatio(qreal ratio, std::function<void()> onReloaded)
{
    if (takesFinePictures(ratio) == takesFinePictures(m_pictureRatio))
        return false;
    // The first pictures are still on their way: they are taken first (this happens only when the
    // screen changes within moments of the start), so the reload replaces every one of them.
    finishPagePictures();
    m_pictureRatio = ratio;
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

void MainSkin::useReloadedPictures(std::vector<QImage> pictures)
{
    pictures.resize(ReloadedPictureCount);
    MainScreen = pictures[MainMain];
    const ScreenPictures main { pictures[MainMain], pictures[MainOver], pictures[MainDown], pictures[MainDisabled] };
    for (const PendingCut& cut : m_allCuts) {
        if (cut.file == SkinFile::Main)
            cutStateImages(cut.button, main, cut.area, cut.label);
    }
    for (KeyButton* key : KeyButtons) {
        if (!key)
            continue;
        key->setStateImages(MainScreen, MainScreen, MainScreen, MainScreen, key->geometry());
    }
    usePagePictures(std::vector<QImage>(pictures.begin() + FirstLater, pictures.begin() + HorizontalThumb), m_allCuts);
    for (ImageSlider* slider : { lighting.brightness, lighting.speed })
        if (slider)
            slider->setThumbImage(pictures[HorizontalThumb]);
    if (lighting.colorBar)
        lighting.colorBar->setThumbImage(pictures[VerticalThumb]);
    for (ShapedButton* button : { recordButton, statisticsButton })
        if (button)
            button->reloadPictures();
}

void MainSkin::add(SkinFile file, int key, QWidget* control)
{
    m_controls[{ file, key }] = control;
}

QWidget* MainSkin::control(SkinFile file, int key) const
{
    const auto it = m_controls.find({ file, key });
    return it == m_controls.end() ? nullptr : it->second;
}

SkinnedPushButton* MainSkin::button(SkinFile file, int key) const
{
    return dynamic_cast<SkinnedPushButton*>(control(file, key));
}

QLineEdit* MainSkin::edit(SkinFile file, int key) const
{
    return dynamic_cast<QLineEdit*>(control(file, key));
}

void MainSkin::checkTabs(Page page)
{
    const std::array<std::pair<int, Page>, 3> tabs { { { 10, Page::Keys }, { 11, Page::Statistics },
        { 12, Page::Lighting } } };
    for (const auto& [key, tabPage] : tabs) {
        SkinnedPushButton* tab = button(SkinFile::Main, key);
        if (tab)
            tab->setChecked(page == tabPage);
    }
}

void MainSkin::showPageGroups(Page page)
{
    if (page != Page::Keys)
        finishPagePictures();
    checkTabs(page);
    for (KeyButton* key : KeyButtons) {
        if (key)
            key->setVisible(page == Page::Keys);
    }
    for (const auto& [id, widget] : m_controls) {
        switch (id.first) {
        case SkinFile::Macro:
            widget->setVisible(page == Page::Keys);
            break;
        case SkinFile::Advance:
            widget->setVisible(page == Page::Statistics);
            break;
        case SkinFile::Color:
        case SkinFile::ColorText:
            widget->setVisible(page == Page::Lighting);
            break;
        case SkinFile::Main:
            break;
        }
    }
}

QWidget* MainSkin::positionWindow(int q) const
{
    if (q >= 0 && q < KEY_COUNT)
        return KeyButtons[q];
    if (q == KEY_COUNT)
        return control(SkinFile::Main, 4);
    if (q == KEY_COUNT + 1)
        return control(SkinFile::Main, 5);
    return nullptr;
}

QRect MainSkin::positionRect(int q) const
{
    const QWidget* window = positionWindow(q);
    return window ? window->geometry() : QRect();
}

} // namespace vexa
