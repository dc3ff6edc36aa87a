// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the default skin and writes its layout files into the folder given as the only argument.
// Runs at build time without a display.

#include "skin_layout.h"
#include "skin_painter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

using namespace vexa::skin;

namespace {

class IniText {
public:
    void section(const std::string& name)
    {
        if (!m_text.empty())
            m_text += "\n";
        m_text += "[" + name + "]\n";
    }
    void value(const std::string& key, const std::string& value) { m_text += key + "=" + value + "\n"; }
    bool save(const QString& path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        return file.write(m_text.data(), qint64(m_text.size())) == qint64(m_text.size());
    }

private:
    std::string m_text;
};

std::string layoutValue(const std::string& name, const Rect& r, const std::string& text, bool checked)
{
    return name + "," + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + ","
        + std::to_string(r.h) + "," + text + "," + (checked ? "TRUE" : "FALSE");
}

const char* sectionName(Section s)
{
    switch (s) {
    case Section::ButtonPos:
        return "BUTTONPOS";
    case Section::KeyPos:
        return "KEYPOS";
    case Section::MacroDisplay:
        return "MACRODISPLAY";
    case Section::TextPos:
        return "TEXTPOS";
    }
    return "";
}

// The controls of one file, section by section, each sorted by key.
void writeControls(IniText& ini, File file)
{
    for (Section s : { Section::ButtonPos, Section::MacroDisplay, Section::TextPos }) {
        std::vector<const Control*> list;
        for (const Control& c : controls())
            if (c.file == file && c.section == s)
                list.push_back(&c);
        if (list.empty())
            continue;
        std::sort(list.begin(), list.end(), [](const Control* a, const Control* b) { return a->key < b->key; });
        ini.section(sectionName(s));
        for (const Control* c : list)
            ini.value(std::to_string(c->key), layoutValue(c->name, c->rect, c->text, c->checked));
    }
}

class Writer {
public:
    explicit Writer(QString folder)
        : m_folder(std::move(folder))
    {
    }
    bool image(const QString& name, const QImage& img, int quality = -1)
    {
        QImageWriter writer(m_folder + "/" + name);
        if (quality >= 0)
            writer.setQuality(quality);
        if (!writer.write(img)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(name), qPrintable(writer.errorString()));
            m_ok = false;
        }
        return m_ok;
    }
    void ini(const QString& name, const IniText& text)
    {
        if (!text.save(m_folder + "/" + name)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            m_ok = false;
        }
    }
    bool ok() const { return m_ok; }

private:
    QString m_folder;
    bool m_ok = true;
};

// The [Screen] pictures of a page in the four states, as 24-bit PNG files (small in the package),
// each also drawn twice as fine for screens that scale the window (Qt's @2x naming).
void writeScreens(Writer& out, IniText& ini, File page, const QString& stem)
{
    ini.section("Screen");
    ini.value("Mask", "window_mask.png");
    const struct {
        const char* key;
        const char* suffix;
        State state;
    } states[] = { { "Main", "", State::Normal }, { "Down", "_down", State::Down }, { "Over", "_over", State::Over },
        { "Disabled", "_disabled", State::Disabled } };
    for (const auto& s : states) {
        const QString name = stem + s.suffix + ".png";
        const LightingBackground background = page == File::Color && s.state == State::Disabled
            ? LightingBackground::Effects
            : LightingBackground::None;
        out.image(name, renderPage(page, s.state, background).convertToFormat(QImage::Format_RGB888));
        out.image(stem + s.suffix + "@2x.png",
            renderPage(page, s.state, background, 2).convertToFormat(QImage::Format_RGB888));
        ini.value(s.key, name.toStdString());
    }
}

void writeDialog(Writer& out, File file, const QString& stem, int messages)
{
    IniText ini;
    ini.section("Screen");
    ini.value("Mask", "dialog_mask.png");
    for (int m = 0; m < messages; ++m) {
        const QString name = stem + (m == 0 ? QString() : QString::number(m)) + ".png";
        out.image(name, renderDialog(file, m, State::Normal).convertToFormat(QImage::Format_RGB888));
        out.image(stem + (m == 0 ? QString() : QString::number(m)) + "@2x.png",
            renderDialog(file, m, State::Normal, 2).convertToFormat(QImage::Format_RGB888));
        ini.value(m == 0 ? "Main" : "Main" + std::to_string(m), name.toStdString());
    }
    const struct {
        const char* suffix;
        State state;
    } states[] = { { "_down", State::Down }, { "_over", State::Over }, { "_disabled", State::Disabled } };
    for (const auto& s : states) {
        const QString name = stem + s.suffix + ".png";
        out.image(name, renderDialog(file, -1, s.state).convertToFormat(QImage::Format_RGB888));
        out.image(
            stem + s.suffix + "@2x.png", renderDialog(file, -1, s.state, 2).convertToFormat(QImage::Format_RGB888));
        if (s.state == State::Down)
            ini.value("Down", name.toStdString());
        if (s.state == State::Over)
            ini.value("Over", name.toStdString());
        if (s.state == State::Disabled) {
            ini.value("Disable", name.toStdString());
            ini.value("Disabled", name.toStdString());
        }
    }
    writeControls(ini, file);
    out.ini(stem == "warn" ? "skin_warn.ini" : "skin_reset.ini", ini);
}

const Control& find(File file, int key)
{
    for (const Control& c : controls())
        if (c.file == file && c.key == key && c.section == Section::ButtonPos)
            return c;
    static const Control none;
    return none;
}

} // namespace

int main(int argc, char** argv)
{
    // Pictures only: no window is ever shown, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <skins folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder + "/Keys")) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    if (!loadFonts())
        std::fprintf(stderr, "warning: no font of the skin is installed; using the default font\n");

    Writer out(folder);
    out.image("window_mask.png",
        renderMask(kWindowWidth, kWindowHeight, kCornerRadius).convertToFormat(QImage::Format_RGB888));
    out.image("dialog_mask.png",
        renderMask(dialogSize().width(), dialogSize().height(), 12).convertToFormat(QImage::Format_RGB888));

    {
        IniText ini;
        writeScreens(out, ini, File::Main, "main");
        ini.value("Face", fontFamily().toStdString());
        writeControls(ini, File::Main);
        ini.section("KEYPOS");
        for (const KeyCap& key : keyCaps()) {
            ini.value(
                std::to_string(key.position + 20), layoutValue(key.shapeName, keyPosRect(key), key.shapeName, false));
            out.image("Keys/" + QString::fromStdString(key.shapeName) + ".png", renderKeyShape(key));
        }
        ini.section("KYE_STRING");
        for (const DisplayString& s : displayStrings())
            ini.value(std::to_string(s.index), s.text);
        out.ini("skin_main.ini", ini);
    }
    {
        IniText ini;
        writeControls(ini, File::Macro);
        out.ini("skin_macro.ini", ini);
    }
    {
        IniText ini;
        writeScreens(out, ini, File::Advance, "advance");
        writeControls(ini, File::Advance);
        out.ini("skin_advance.ini", ini);
    }
    {
        IniText ini;
        writeScreens(out, ini, File::Color, "color");
        writeControls(ini, File::Color);
        out.ini("skin_color.ini", ini);
    }
    writeDialog(out, File::Warn, "warn", 2);
    writeDialog(out, File::Reset, "reset", 3);

    // Pictures opened by fixed names.
    out.image("Key.png", renderKeyboardOverlay());
    out.image("Key@2x.png", renderKeyboardOverlay(2));
    out.image("color_bg2.jpg", renderPage(File::Color, State::Disabled, LightingBackground::PerKey), 100);
    out.image("color_bg2@2x.jpg", renderPage(File::Color, State::Disabled, LightingBackground::PerKey, 2), 100);
    out.image("color_bg3.jpg", renderPage(File::Color, State::Disabled, LightingBackground::Plain), 95);
    out.image("color_bg3@2x.jpg", renderPage(File::Color, State::Disabled, LightingBackground::Plain, 2), 90);
    // The small pictures, each with its twice-as-fine twin (Qt's @2x naming) like the pages.
    auto both = [&out](const QString& name, const std::function<QImage(int)>& render, int quality = -1) {
        const int dot = int(name.lastIndexOf('.'));
        out.image(name, render(1), quality);
        out.image(name.left(dot) + "@2x" + name.mid(dot), render(2), quality);
    };
    const QSize record(find(File::Macro, 15).rect.w, find(File::Macro, 15).rect.h);
    const QSize apm(find(File::Advance, 2).rect.w, find(File::Advance, 2).rect.h);
    const struct {
        const char* file;
        const char* kind;
        bool hot;
        QSize size;
    } regionButtons[] = { { "Record.bmp", "Record", false, record }, { "Record1.bmp", "Record", true, record },
        { "Stop.bmp", "Stop", false, record }, { "Stop1.bmp", "Stop", true, record },
        { "APMStart1.bmp", "APMStart", false, apm }, { "APMStart2.bmp", "APMStart", true, apm },
        { "APMStop1.bmp", "APMStop", false, apm }, { "APMStop2.bmp", "APMStop", true, apm } };
    for (const auto& b : regionButtons)
        both(b.file, [&b](int scale) { return renderRegionButton(b.kind, b.hot, b.size, scale); });
    both("Dot.png", renderHorizontalThumb);
    both("Dot1.png", renderVerticalThumb);
    const int effectWidth = find(File::Color, 1).rect.w;
    const int directionWidth = find(File::Color, 2).rect.w;
    const struct {
        const char* file;
        int width;
        int rows;
        bool highlighted;
    } menus[] = { { "menu_normal.png", effectWidth, 10, false }, { "menu_over.png", effectWidth, 10, true },
        { "menu_normal1.png", directionWidth, 2, false }, { "menu_over1.png", directionWidth, 2, true },
        { "macro_normal.png", 160, 2, false }, { "macro_over.png", 160, 2, true } };
    for (const auto& m : menus)
        both(m.file, [&m](int scale) { return renderMenu(m.width, m.rows, m.highlighted, scale); });
    const int nameMenuWidth = find(File::Macro, 9).rect.w;
    both(
        "button_menu_n.jpg",
        [nameMenuWidth](int scale) { return renderNameMenuBackground(nameMenuWidth, 6 * 14 + 2, scale); }, 95);
    return out.ok() ? 0 : 1;
}
