#include "ui/main_skin.h"

#include "core/config/ini_file.h"
#include "core/macros/macro_library.h"
#include "core/skin/skin_files.h"
#include "platform/colors.h"
#include "platform/fonts.h"
#include "platform/images.h"
#include "platform/picture_batch.h"
#include "system/log_categories.h"
#include "ui/skin_pictures.h"
#include "widgets/image_slider.h"
#include "widgets/key_button.h"
#include "widgets/shaped_button.h"
#include "widgets/skinned_list.h"
#include "widgets/skinned_push_button.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <optional>
#include <string>
#include <utility>

namespace vexa {

namespace {

// skin_main [BUTTONPOS] keys of the optional profile controls: slots 1..3, the application bound
// to the current profile, the tray switch.
constexpr int kFirstSlotKey = 21;
constexpr int kApplicationKey = 24;
constexpr int kTraySwitchKey = 25;

QRect rectOf(const SkinEntry& entry)
{
    return QRect(entry.left, entry.top, entry.right - entry.left, entry.bottom - entry.top);
}

QString textOf(const SkinEntry& entry)
{
    return QString::fromStdString(entry.text);
}

void setCaption(SkinnedPushButton* button, const SkinEntry& entry, QRect textRect, uint32_t normal, uint32_t hot,
    uint32_t pressed, int fontHeight)
{
    button->setChecked(entry.checked);
    button->setCaptionRect(textRect);
    button->setCaptionColors(fromColorRef(normal), fromColorRef(hot), fromColorRef(pressed));
    button->setFontPixelHeight(fontHeight);
    button->setCaption(textOf(entry));
}

/// A skin file that cannot be read gives controls without places or texts.
void warnWhenUnreadable(const QString& path)
{
    if (!QFileInfo(path).isReadable())
        qCWarning(lcSkin).nospace() << "Skin file " << path << " cannot be read";
}

} // namespace

/// Reads the layout files one after the other and makes their controls, page by page. The
/// numbers of the layout files' entries are known here and nowhere else.
class SkinBuilder {
public:
    SkinBuilder(QWidget* window, const QString& programFolder, MainSkin& skin)
        : m_window(window)
        , m_programFolder(programFolder)
        , m_ratio(window->devicePixelRatioF())
        , m_skin(skin)
    {
        skin.m_pictures = std::make_unique<SkinPictures>(skin, m_ratio);
    }

    ~SkinBuilder() { close(); }

    void build()
    {
        // skin_main: the window picture, the key pictures and the controls shown on every page.
        open("skin_main.ini");
        loadMainPictures();
        buildTitleBar();
        buildProfileRow();
        buildPositionSwitches();
        buildKeys();
        // skin_macro: the macro library and editor, cut from skin_main's pictures.
        open("skin_macro.ini");
        buildMacroEditor();
        // skin_advance: the statistics page.
        open("skin_advance.ini");
        deferScreenPictures(SkinPictures::Screen::Statistics);
        buildStatisticsPage();
        // skin_color: the lighting page.
        open("skin_color.ini");
        deferScreenPictures(SkinPictures::Screen::Lighting);
        buildLightingPage();
        close();

        m_skin.windowRegion = regionFromBitmap(m_skin.mask);
        m_skin.m_pictures->decodeWhenShown(m_window);
    }

private:
    /// Empty for an empty name: a layout that names no picture asks for none.
    QString skinPath(const QString& name) const
    {
        if (name.isEmpty())
            return {};
        return m_programFolder + QStringLiteral("skins/") + QString::fromStdString(skinPicturePath(name.toStdString()));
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
        return m_ini->readString(section, std::to_string(key), "");
    }
    SkinEntry entry(const char* section, int key) const { return parseSkinEntry(value(section, key)); }
    SkinEntry button(int key) const { return entry("BUTTONPOS", key); }
    bool places(int key) const { return !value("BUTTONPOS", key).empty(); }
    QString screenName(const char* key) const { return QString::fromStdString(m_ini->readString("Screen", key, "")); }

    /// Display string `index` of skin_main.ini, from one reading of the file.
    QString skinString(int index)
    {
        if (!m_strings) {
            const QString path = skinPath(QStringLiteral("skin_main.ini"));
            warnWhenUnreadable(path);
            m_strings = std::make_unique<IniFile>(path.toStdString());
            m_strings->beginBatch();
        }
        return QString::fromStdString(m_strings->readString("KYE_STRING", std::to_string(index), ""));
    }

    /// The open layout file's four push-button pictures, in the order Main, Down, Over, Disabled.
    std::array<QString, 4> screenFiles() const
    {
        return { skinPath(screenName("Main")), skinPath(screenName("Down")), skinPath(screenName("Over")),
            skinPath(screenName("Disabled")) };
    }

    /// The window's shape, skin_main's push-button pictures for the window's screen, and the files
    /// of the pictures decoded later. The window's shape and the keys' shapes come from plain
    /// pictures at any screen scale.
    void loadMainPictures()
    {
        loadPictureFile(skinPath(screenName("Mask")), m_skin.mask);
        const std::array<QString, 4> files = screenFiles();
        m_skin.m_pictures->setScreenFiles(SkinPictures::Screen::Main, files);
        // Decoded side by side: the window waits for the slowest picture, not for the sum.
        PictureBatch downAndOver({ files[1], files[2] }, m_ratio);
        PictureBatch disabled({ files[3] }, m_ratio);
        downAndOver.start(nullptr);
        disabled.start(nullptr);
        ScreenPictures screen;
        screen.main = loadPicture(files[0], m_ratio);
        std::vector<QImage> pictures = downAndOver.take();
        screen.down = pictures.at(0);
        screen.over = pictures.at(1);
        screen.disabled = disabled.take().at(0);
        m_skin.m_pictures->useMainScreen(screen);
        m_skin.m_pictures->setBackgroundFiles(skinPath(QStringLiteral("Key.png")),
            skinPath(QStringLiteral("color_bg2.jpg")), skinPath(QStringLiteral("color_bg3.jpg")));
        m_skin.mainScreen = screen.main;
        m_window->move(0, 0);
        m_window->setFixedSize(logicalSize(m_skin.mainScreen));
    }

    /// The push buttons made from now on until the next file are cut from `screen`'s pictures
    /// when they arrive.
    void deferScreenPictures(SkinPictures::Screen screen)
    {
        m_screen = screen;
        m_skin.m_pictures->setScreenFiles(screen, screenFiles());
    }

    SkinnedPushButton* standardButton(const SkinEntry& entry) const { return cutButton(entry, false); }

    /// An image label: every state shows the Main area under it.
    SkinnedPushButton* imageLabel(const SkinEntry& entry) const { return cutButton(entry, true); }

    SkinnedPushButton* cutButton(const SkinEntry& entry, bool label) const
    {
        auto* button = new SkinnedPushButton(m_window);
        button->setGeometry(rectOf(entry));
        m_skin.m_pictures->addCut(button, m_screen, rectOf(entry), label);
        return button;
    }

    QLineEdit* edit(const SkinEntry& entry, int digitsLimit) const
    {
        auto* box = new QLineEdit(m_window);
        box->setGeometry(rectOf(entry));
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

    SkinnedList* list(const SkinEntry& entry) const
    {
        auto* list = new SkinnedList(m_window);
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

    /// `control` shows with `page` and hides with the others.
    template <typename Control> Control* onPage(Page page, Control* control)
    {
        m_skin.m_pageControls[static_cast<size_t>(page)].push_back(control);
        return control;
    }

    /// The page tabs and the window's buttons.
    void buildTitleBar()
    {
        TitleBarControls& bar = m_skin.titleBar;
        auto tab = [this](int key) {
            const SkinEntry e = button(key);
            auto* created = standardButton(e);
            created->setToggle(true);
            setCaption(created, e, QRect(QPoint(0, 0), rectOf(e).size()), 0xA1A1A1, 0xFFFFFF, 0x0000FF, 16);
            return created;
        };
        bar.keysTab = tab(10);
        bar.statisticsTab = tab(11);
        // The tab of the statistics page stays hidden unless the settings ask for it.
        bar.statisticsTab->hide();
        bar.lightingTab = tab(12);
        bar.website = standardButton(button(17));
        bar.minimize = standardButton(button(18));
        bar.close = standardButton(button(19));
    }

    /// Import, export and reset, and the optional controls: the profile slots, the application
    /// bound to the profile and the tray switch. A skin that does not place an optional control
    /// gets none, and simply has no such switch.
    void buildProfileRow()
    {
        ProfileControls& row = m_skin.profiles;
        for (auto [key, field] : { std::pair { 14, &row.importProfile }, std::pair { 15, &row.exportProfile } }) {
            const SkinEntry e = button(key);
            *field = standardButton(e);
            setCaption(
                *field, e, QRect(0, 0, rectOf(e).width() - 30, rectOf(e).height()), 0xA1A1A1, 0xFFFFFF, 0x0000FF, 13);
        }
        {
            const SkinEntry e = button(16);
            row.reset = standardButton(e);
            // The same colours as import and export: the three profile buttons are one kind of control.
            setCaption(row.reset, e, QRect(QPoint(0, 0), rectOf(e).size()), 0xA1A1A1, 0xFFFFFF, 0x0000FF, 14);
        }
        auto toggle = [this](int key) -> SkinnedPushButton* {
            if (!places(key))
                return nullptr;
            auto* created = standardButton(button(key));
            created->setToggle(true);
            return created;
        };
        for (size_t p = 0; p < row.profileSlots.size(); ++p)
            row.profileSlots[p] = toggle(kFirstSlotKey + static_cast<int>(p));
        row.traySwitch = toggle(kTraySwitchKey);
        if (places(kApplicationKey)) {
            const SkinEntry e = button(kApplicationKey);
            row.application = standardButton(e);
            setCaption(row.application, e, QRect(8, 0, rectOf(e).width() - 40, rectOf(e).height()), 0xC8C8C8, 0xFFFFFF,
                0xFFFFFF, 13);
        }
    }

    /// The switches of the two lighting positions without a key, shown on every page.
    void buildPositionSwitches()
    {
        for (int key : { 4, 5 }) {
            auto* created = standardButton(button(key));
            created->setToggle(true);
            m_skin.lighting.positionSwitches[static_cast<size_t>(key - 4)] = created;
        }
    }

    /// A button per key the skin places, with the key's shape.
    void buildKeys()
    {
        KeysControls& keys = m_skin.keys;
        const QImage& main = m_skin.mainScreen;
        for (int p = 0; p < kKeyCount; ++p) {
            const std::string placed = value("KEYPOS", p + 20);
            if (placed.empty())
                continue;
            const SkinEntry e = parseSkinEntry(placed);
            const QRect rect = rectOf(e).translated(2, -17);
            auto* key = onPage(Page::Keys, new KeyButton(m_window));
            key->setGeometry(rect);
            key->setStateImages(main, main, main, main, rect);
            // The key with index 96 neither starts drags nor takes drops.
            if (p != 96) {
                key->setDropRange(0, 2000);
                key->setDragSource(true);
                key->setDropValue(p);
            }
            keys.keyButtons[p] = key;
            const QImage shape = loadPicture(skinPath(QStringLiteral("Keys/") + textOf(e) + QStringLiteral(".png")));
            keys.keyRegions[p] = regionFromKeyImage(shape).translated(rect.left(), rect.top() + 1);
        }
    }

    void buildMacroEditor()
    {
        MacroControls& macro = m_skin.macro;
        auto push = [this](int key) { return onPage(Page::Keys, standardButton(button(key))); };
        macro.modifyEntry = push(1);
        macro.deleteEntry = push(2);
        macro.moveEntryDown = push(3);
        macro.moveEntryUp = push(4);
        macro.insertEntry = push(5);
        macro.addMacro = push(6);
        macro.deleteMacro = push(7);
        macro.fileMenu = push(8);
        macro.chooser = push(9);
        macro.chooser->setFontPixelHeight(14);
        macro.chooser->setCaptionAlignment(Qt::AlignLeft | Qt::AlignVCenter, 5);
        macro.chooser->setCaption(QCoreApplication::translate(kMacroLibraryTextContext, kNoMacroChosenText.data()));
        macro.nameBox = onPage(Page::Keys, edit(button(10), 0));
        for (size_t t = 0; t < macro.delayOptions.size(); ++t)
            macro.delayOptions[t] = push(11 + static_cast<int>(t));
        macro.delayBox = onPage(Page::Keys, edit(button(14), 4));
        macro.record = onPage(Page::Keys, regionButton(button(15), "Record.bmp", "Record1.bmp"));
        macro.filterBox = onPage(Page::Keys, edit(button(16), 0));
        macro.filter = push(17);
        macro.spares = { push(18), push(19) };
        macro.clearAllKeys = push(20);
        macro.nameList = onPage(Page::Keys, list(entry("MACRODISPLAY", 1)));
        macro.nameList->setDragEnabled(true);
        macro.nameList->setValueBase(200);
        macro.nameList->setDropRange(0, 2000);
        macro.eventList = onPage(Page::Keys, list(entry("MACRODISPLAY", 2)));
    }

    void buildStatisticsPage()
    {
        StatisticsControls& page = m_skin.statistics;
        page.osdSwitch = onPage(Page::Statistics, standardButton(button(1)));
        page.startStop = onPage(Page::Statistics, regionButton(button(2), "APMStart1.bmp", "APMStart2.bmp"));
        auto readout = [this](int key, uint32_t color, int fontHeight) {
            auto* label = onPage(Page::Statistics, standardButton(button(key)));
            label->setCaptionColors(fromColorRef(color), fromColorRef(color), fromColorRef(color));
            label->setFontPixelHeight(fontHeight);
            label->setCaption(QStringLiteral("0"));
            return label;
        };
        page.current = readout(3, 0xFFFFFF, 28);
        page.highest = readout(4, 0x0000FF, 30);
        page.chart = rectOf(button(5));
    }

    void buildLightingPage()
    {
        LightingControls& lighting = m_skin.lighting;
        auto push = [this](int key) { return onPage(Page::Lighting, standardButton(button(key))); };
        auto menuButton = [&](int key) {
            const SkinEntry e = button(key);
            SkinnedPushButton* created = onPage(Page::Lighting, standardButton(e));
            created->setChecked(e.checked);
            return created;
        };
        lighting.effect = menuButton(1);
        lighting.direction = menuButton(2);
        const QString horizontalThumb = skinPath(QStringLiteral("Dot.png"));
        const QString verticalThumb = skinPath(QStringLiteral("Dot1.png"));
        m_skin.m_pictures->setThumbFiles(horizontalThumb, verticalThumb);
        const QImage dot = loadPicture(horizontalThumb, m_ratio);
        auto slider = [&](Qt::Orientation orientation, int key, const QImage& thumb, int min, int max) {
            // The track is cut from the lighting picture when it arrives.
            auto* created = onPage(Page::Lighting, new ImageSlider(orientation, QImage(), thumb, m_window));
            created->setGeometry(rectOf(button(key)));
            created->setRange(min, max);
            created->setValue(min);
            return created;
        };
        lighting.brightness = slider(Qt::Horizontal, 3, dot, 0, 255);
        lighting.speed = slider(Qt::Horizontal, 4, dot, 1, 5);
        lighting.brightnessUp = push(32);
        lighting.brightnessDown = push(31);
        lighting.speedUp = push(42);
        lighting.speedDown = push(41);
        for (size_t i = 0; i < lighting.presets.size(); ++i)
            lighting.presets[i] = push(5 + static_cast<int>(i));
        // Each part of the colour: its box, its up button and its down button.
        const int partKeys[3] = { 13, 16, 19 };
        for (size_t part = 0; part < 3; ++part) {
            const int key = partKeys[part];
            lighting.colorBoxes[part] = onPage(Page::Lighting, edit(button(key), 3));
            lighting.colorUp[part] = push(key + 1);
            lighting.colorDown[part] = push(key + 2);
        }
        lighting.swatch = rectOf(button(22));
        lighting.picker = rectOf(button(23));
        lighting.colorBar = slider(Qt::Vertical, 24, loadPicture(verticalThumb, m_ratio), 0, 148);
        lighting.clearColors = push(25);
        lighting.hexColor = push(33);
        lighting.hexColor->setFontPixelHeight(16);
        lighting.hexColor->setFontWeight(700);
        lighting.hexColor->setCaptionColors(fromColorRef(0xFFFFFF), fromColorRef(0xFFFFFF), fromColorRef(0xFFFFFF));
        lighting.effectList = onPage(Page::Lighting, list(button(26)));
        for (int j = 0; j < 8; ++j)
            lighting.effectList->addRow(skinString(30 + j), 0);
        lighting.applyEffect = push(27);
        lighting.save = push(28);
        lighting.revert = push(29);
        lighting.defaults = push(30);
        lighting.keyboardArea = rectOf(button(34));
        auto caption = [this](int key) { return onPage(Page::Lighting, imageLabel(entry("TEXTPOS", key))); };
        lighting.directionCaption = caption(1);
        for (size_t i = 0; i < 3; ++i)
            lighting.brightnessCaptions[i] = caption(2 + static_cast<int>(i));
        for (size_t i = 0; i < 3; ++i)
            lighting.speedCaptions[i] = caption(5 + static_cast<int>(i));
        for (size_t i = 0; i < 4; ++i)
            lighting.colorCaptions[i] = caption(9 + static_cast<int>(i));
    }

    QWidget* m_window;
    QString m_programFolder;
    qreal m_ratio;
    MainSkin& m_skin;
    SkinPictures::Screen m_screen = SkinPictures::Screen::Main;
    std::unique_ptr<IniFile> m_ini;
    std::unique_ptr<IniFile> m_strings;
};

std::unique_ptr<MainSkin> MainSkin::buildSkin(QWidget* window, const QString& programFolder)
{
    std::unique_ptr<MainSkin> skin(new MainSkin);
    // Every caption the window draws in the face of the skin's own labels, where the skin names it.
    useSkinFace(QString::fromStdString(skinFace(programFolder.toStdString())));
    SkinBuilder(window, programFolder, *skin).build();
    return skin;
}

MainSkin::~MainSkin() = default;

bool MainSkin::pagePicturesFinished() const
{
    return m_pictures->pagePicturesFinished();
}

void MainSkin::finishPagePictures()
{
    m_pictures->finishPagePictures();
}

qreal MainSkin::pictureRatio() const
{
    return m_pictures->ratio();
}

bool MainSkin::followDevicePixelRatio(qreal ratio, std::function<void()> onReloaded)
{
    return m_pictures->followDevicePixelRatio(ratio, std::move(onReloaded));
}

bool MainSkin::reloadPending() const
{
    return m_pictures->reloadPending();
}

void MainSkin::checkTabs(Page page)
{
    const std::array<std::pair<SkinnedPushButton*, Page>, 3> tabs { { { titleBar.keysTab, Page::Keys },
        { titleBar.statisticsTab, Page::Statistics }, { titleBar.lightingTab, Page::Lighting } } };
    for (const auto& [tab, tabPage] : tabs) {
        if (tab)
            tab->setChecked(page == tabPage);
    }
}

void MainSkin::showPageGroups(Page page)
{
    if (page != Page::Keys)
        finishPagePictures();
    checkTabs(page);
    for (size_t p = 0; p < m_pageControls.size(); ++p) {
        for (QWidget* control : m_pageControls[p])
            control->setVisible(static_cast<Page>(p) == page);
    }
}

QWidget* MainSkin::positionWindow(int q) const
{
    if (q >= 0 && q < kKeyCount)
        return keys.keyButtons[q];
    if (q == kKeyCount || q == kKeyCount + 1)
        return lighting.positionSwitches[static_cast<size_t>(q - kKeyCount)];
    return nullptr;
}

QRect MainSkin::positionRect(int q) const
{
    const QWidget* window = positionWindow(q);
    return window ? window->geometry() : QRect();
}

} // namespace vexa
