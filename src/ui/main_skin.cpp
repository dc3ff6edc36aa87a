#include "ui/main_skin.h"

#include "core/config/ini_file.h"
#include "widgets/skinned_push_button.h"
#include "widgets/key_button.h"
#include "widgets/horizontal_image_slider.h"
#include "widgets/vertical_image_slider.h"
#include "widgets/shaped_button.h"
#include "widgets/skinned_list.h"
#include "platform/colors.h"
#include "platform/images.h"
#include "system/log_categories.h"
#include "core/skin/skin_files.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>

#include <initializer_list>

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

class Builder {
public:
    Builder(QWidget* window, const QString& programFolder)
        : m_window(window)
        , m_programFolder(programFolder)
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

    /// Loads the four push-button pictures of the open layout file.
    void loadScreenPictures()
    {
        loadPictureFile(skinPath(screenName("Main")), m_screen.main);
        loadPictureFile(skinPath(screenName("Down")), m_screen.down);
        loadPictureFile(skinPath(screenName("Over")), m_screen.over);
        loadPictureFile(skinPath(screenName("Disabled")), m_screen.disabled);
    }

    SkinnedPushButton* standardButton(const SkinEntry& entry) const
    {
        auto* button = new SkinnedPushButton(m_window);
        button->setGeometry(rectOf(entry));
        button->setStateImages(m_screen.main, m_screen.over, m_screen.down, m_screen.disabled, entry.left, entry.top,
            entry.right, entry.bottom);
        return button;
    }

    /// An image label: every state shows the Main area under it.
    SkinnedPushButton* imageLabel(const SkinEntry& entry) const
    {
        auto* button = new SkinnedPushButton(m_window);
        button->setGeometry(rectOf(entry));
        button->setStateImages(m_screen.main, m_screen.main, m_screen.main, m_screen.main, entry.left, entry.top,
            entry.right, entry.bottom);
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
        // The skin draws dark panels around the lists: a light native scroll bar would stand out.
        list->verticalScrollBar()->setStyleSheet(QStringLiteral(
            "QScrollBar:vertical { background: #141418; width: 12px; margin: 0; }"
            "QScrollBar::handle:vertical { background: #3c3c46; min-height: 24px; border-radius: 4px; margin: 2px; }"
            "QScrollBar::handle:vertical:hover { background: #5a5a66; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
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
    std::unique_ptr<IniFile> m_ini;
    std::unique_ptr<IniFile> m_strings;
    ScreenPictures m_screen;
};

void setCaption(SkinnedPushButton* button, const SkinEntry& entry, QRect textRect, uint32_t normal, uint32_t hot,
    uint32_t pressed, int fontHeight)
{
    button->m_checked = entry.checked;
    button->m_useTextRect = true;
    button->m_textRect = textRect;
    button->m_textColor = normal;
    button->m_hotTextColor = hot;
    button->m_pressedTextColor = pressed;
    button->m_fontHeight = fontHeight;
    button->setCaption(textOf(entry), 0, 1);
}

} // namespace

std::unique_ptr<MainSkin> MainSkin::buildSkin(QWidget* window, const QString& programFolder)
{
    std::unique_ptr<MainSkin> skin(new MainSkin);
    Builder b(window, programFolder);

    // skin_main: the window picture, the key pictures and the title-bar controls.
    b.open("skin_main.ini");
    loadPictureFile(b.skinPath(b.screenName("Mask")), skin->mask);
    b.loadScreenPictures();
    skin->keyboardOverlay = loadPicture(b.skinPath(QStringLiteral("Key.png")));
    skin->perKeyBackground = loadPicture(b.skinPath(QStringLiteral("color_bg2.jpg")));
    skin->effectBackground = loadPicture(b.skinPath(QStringLiteral("color_bg3.jpg")));
    skin->MainScreen = b.m_screen.main;
    window->move(0, 0);
    window->setFixedSize(skin->MainScreen.size());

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
        setCaption(button, e, QRect(QPoint(0, 0), rectOf(e).size()), 0xFFFFFF, 0xC8C8C8, 0x0000FF, 14);
        skin->add(SkinFile::Main, 16, button);
    }
    for (int key : { 10, 11, 12 }) {
        const SkinEntry e = b.button(key);
        auto* button = b.standardButton(e);
        button->m_toggle = true;
        setCaption(button, e, QRect(QPoint(0, 0), rectOf(e).size()), 0xA1A1A1, 0xFFFFFF, 0x0000FF, 16);
        // The tab of the advanced page stays hidden for the window's whole life.
        if (key == 11)
            button->hide();
        skin->add(SkinFile::Main, key, button);
    }
    for (int key : { 4, 5 }) {
        auto* button = b.standardButton(b.button(key));
        button->m_toggle = true;
        skin->add(SkinFile::Main, key, button);
    }
    for (int key : { 17, 18, 19 })
        skin->add(SkinFile::Main, key, b.standardButton(b.button(key)));

    for (int p = 0; p < KEY_COUNT; ++p) {
        const std::string value = b.value("KEYPOS", p + 20);
        if (value.empty())
            continue;
        const SkinEntry e = parseSkinEntry(value);
        const QRect rect = rectOf(e).translated(2, -17);
        auto* key = new KeyButton(window);
        key->setGeometry(rect);
        key->setStateImages(skin->MainScreen, skin->MainScreen, skin->MainScreen, skin->MainScreen, rect.left(),
            rect.top(), rect.width(), rect.height());
        // The key with index 96 neither starts drags nor takes drops.
        if (p != 96) {
            key->setDropRange(0, 2000);
            key->m_dragSource = true;
            key->m_dropValue = p;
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
        chooser->m_fontHeight = 14;
        chooser->setCaption(QStringLiteral("请选择宏"), 5, 4);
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
    b.loadScreenPictures();
    skin->advanceScreen = b.m_screen.main;
    skin->add(SkinFile::Advance, 1, b.standardButton(b.button(1)));
    skin->statisticsButton = b.regionButton(b.button(2), "APMStart1.bmp", "APMStart2.bmp");
    skin->add(SkinFile::Advance, 2, skin->statisticsButton);
    {
        auto* label = b.standardButton(b.button(3));
        label->m_textColor = label->m_hotTextColor = label->m_pressedTextColor = 0xFFFFFF;
        label->m_fontHeight = 28;
        label->setCaption(QStringLiteral("0"), 0, 1);
        skin->add(SkinFile::Advance, 3, label);
        auto* maximum = b.standardButton(b.button(4));
        maximum->m_textColor = maximum->m_hotTextColor = maximum->m_pressedTextColor = 0x0000FF;
        maximum->m_fontHeight = 30;
        maximum->setCaption(QStringLiteral("0"), 0, 1);
        skin->add(SkinFile::Advance, 4, maximum);
    }
    skin->statisticsChart = rectOf(b.button(5));

    // skin_color: the lighting page.
    b.open("skin_color.ini");
    b.loadScreenPictures();
    skin->lightingScreen = b.m_screen.main;
    skin->lightingBackground = b.m_screen.disabled;
    for (int key : { 1, 2 }) {
        const SkinEntry e = b.button(key);
        auto* button = b.standardButton(e);
        button->m_checked = e.checked;
        skin->add(SkinFile::Color, key, button);
    }
    const QImage dot = loadPicture(b.skinPath(QStringLiteral("Dot.png")));
    auto hSlider = [&](int key, int id, int min, int max) {
        const QRect r = rectOf(b.button(key));
        auto* slider = new HorizontalImageSlider(
            window, id, r, cloneArea(skin->lightingScreen, r.x(), r.y(), r.width(), r.height()), dot);
        slider->setRange(min, max);
        skin->add(SkinFile::Color, key, slider);
        return slider;
    };
    skin->brightnessSlider = hSlider(3, ID_BRIGHTNESS_SLIDER, 0, 255);
    skin->speedSlider = hSlider(4, ID_SPEED_SLIDER, 1, 5);
    for (int key : { 32, 31, 42, 41, 5, 6, 7, 8, 9, 10, 11 })
        skin->add(SkinFile::Color, key, b.standardButton(b.button(key)));
    skin->add(SkinFile::Color, 13, b.edit(b.button(13), ID_RED_EDIT, 3));
    for (int key : { 14, 15 })
        skin->add(SkinFile::Color, key, b.standardButton(b.button(key)));
    skin->add(SkinFile::Color, 16, b.edit(b.button(16), ID_GREEN_EDIT, 3));
    for (int key : { 17, 18 })
        skin->add(SkinFile::Color, key, b.standardButton(b.button(key)));
    skin->add(SkinFile::Color, 19, b.edit(b.button(19), ID_BLUE_EDIT, 3));
    for (int key : { 20, 21 })
        skin->add(SkinFile::Color, key, b.standardButton(b.button(key)));
    skin->colorSwatch = rectOf(b.button(22));
    skin->colorPicker = rectOf(b.button(23));
    {
        const QRect r = rectOf(b.button(24));
        skin->alphaSlider
            = new VerticalImageSlider(window, r, cloneArea(skin->lightingScreen, r.x(), r.y(), r.width(), r.height()),
                loadPicture(b.skinPath(QStringLiteral("Dot1.png"))));
        skin->alphaSlider->setRange(0, 148);
        skin->add(SkinFile::Color, 24, skin->alphaSlider);
    }
    skin->add(SkinFile::Color, 25, b.standardButton(b.button(25)));
    {
        auto* hex = b.standardButton(b.button(33));
        hex->m_fontHeight = 16;
        hex->m_fontWeight = 700;
        hex->m_textColor = hex->m_hotTextColor = hex->m_pressedTextColor = 0xFFFFFF;
        skin->add(SkinFile::Color, 33, hex);
    }
    skin->effectList = b.list(b.button(26), ID_EFFECT_LIST);
    for (int j = 0; j < 8; ++j)
        skin->effectList->addRow(b.skinString(30 + j), 0);
    skin->add(SkinFile::Color, 26, skin->effectList);
    for (int key : { 27, 28, 29, 30 })
        skin->add(SkinFile::Color, key, b.standardButton(b.button(key)));
    skin->keyboardArea = rectOf(b.button(34));
    for (int key : { 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12 })
        skin->add(SkinFile::ColorText, key, b.imageLabel(b.entry("TEXTPOS", key)));

    skin->windowRegion = RegionFromBitmap(skin->mask);
    return skin;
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

void MainSkin::checkTabs(int page)
{
    const std::array<std::pair<int, int>, 3> tabs { { { 10, PAGE_KEYS }, { 11, PAGE_ADVANCED },
        { 12, PAGE_LIGHTING } } };
    for (const auto& [key, tabPage] : tabs) {
        SkinnedPushButton* tab = button(SkinFile::Main, key);
        if (tab && tab->m_checked != (page == tabPage)) {
            tab->m_checked = page == tabPage;
            tab->update();
        }
    }
}

void MainSkin::showPageGroups(int page)
{
    checkTabs(page);
    for (KeyButton* key : KeyButtons) {
        if (key)
            key->setVisible(page == PAGE_KEYS);
    }
    for (const auto& [id, widget] : m_controls) {
        switch (id.first) {
        case SkinFile::Macro:
            widget->setVisible(page == PAGE_KEYS);
            break;
        case SkinFile::Advance:
            widget->setVisible(page == PAGE_ADVANCED);
            break;
        case SkinFile::Color:
        case SkinFile::ColorText:
            widget->setVisible(page == PAGE_LIGHTING);
            break;
        case SkinFile::Main:
            break;
        }
    }
}

void MainSkin::setGroupVisible(LightingGroup group, bool visible)
{
    auto show = [&](SkinFile file, std::initializer_list<int> keys) {
        for (int key : keys) {
            if (QWidget* widget = control(file, key))
                widget->setVisible(visible);
        }
    };
    switch (group) {
    case LightingGroup::A:
        show(SkinFile::Color, { 2 });
        show(SkinFile::ColorText, { 1 });
        break;
    case LightingGroup::B:
        show(SkinFile::Color, { 32, 31, 3 });
        show(SkinFile::ColorText, { 2, 3, 4 });
        break;
    case LightingGroup::C:
        show(SkinFile::Color, { 42, 41, 4 });
        show(SkinFile::ColorText, { 5, 6, 7 });
        break;
    case LightingGroup::D:
        show(SkinFile::Color, { 14, 15, 17, 18, 20, 21, 33, 25, 24, 13, 16, 19 });
        show(SkinFile::ColorText, { 9, 10, 11, 12 });
        break;
    case LightingGroup::E:
        show(SkinFile::Main, { 4, 5 });
        break;
    case LightingGroup::F:
        show(SkinFile::Color, { 5, 6, 7, 8, 9, 10, 11 });
        break;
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
