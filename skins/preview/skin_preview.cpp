// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the pages of a skin to PNG files for review: every [Screen] picture of every layout
// file, the lighting page as the window composes it for its three backgrounds, the menus and the
// region buttons.
//   vexa-skin-preview <skins folder> <output folder>

#include "core/config/ini_file.h"
#include "core/skin/region_rules.h"
#include "core/skin/skin_files.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

QImage load(const QString& path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

bool save(const QImage& img, const QString& path)
{
    if (img.isNull() || !img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Paints the per-key colours the way the window does: each key's outline (its button shrunk by
// 2) and its shape in a colour of a rainbow, dimmed to 3/5 unless the key is selected; the two
// zones get only the outline.
void paintKeyColors(QPainter& p, const QString& skins)
{
    const std::string main = (skins + "/skin_main.ini").toStdString();
    p.setRenderHint(QPainter::Antialiasing);
    for (int pos = 0; pos < 106; ++pos) {
        QColor colour = QColor::fromHsv((pos * 37) % 360, 200, 255);
        if (pos % 5 != 0)
            colour = QColor(colour.red() * 3 / 5, colour.green() * 3 / 5, colour.blue() * 3 / 5);
        const vexa::SkinEntry e = pos < 104
            ? vexa::parseSkinEntry(vexa::readSkinValue(main, "KEYPOS", std::to_string(pos + 20)))
            : vexa::parseSkinEntry(vexa::readSkinValue(main, "BUTTONPOS", std::to_string(pos - 100)));
        const int dy = pos < 104 ? -17 : 0, dx = pos < 104 ? 2 : 0;
        const QRect button(e.left + dx, e.top + dy, e.right - e.left, e.bottom - e.top);
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(button.adjusted(2, 2, -2, -2)), 2, 2);
        if (pos >= 104 || e.text.empty())
            continue;
        const QImage shape = load(skins + "/Keys/" + QString::fromStdString(e.text) + ".png");
        const vexa::PixelView view { shape.constBits(), shape.width(), shape.height(), int32_t(shape.bytesPerLine()) };
        for (const auto& batch : vexa::regionFromKeyImage(view).batches)
            for (const vexa::RegionRect& r : batch)
                p.fillRect(QRect(r.left + e.left + 2, r.top + e.top - 16, r.right - r.left, r.bottom - r.top), colour);
    }
}

vexa::SkinEntry entryOf(const QString& skins, const char* file, const char* section, int key)
{
    return vexa::parseSkinEntry(vexa::readSkinValue((skins + "/" + file).toStdString(), section, std::to_string(key)));
}

// Draws the controls `keys` of a section the way the window shows them at rest: their rectangle of
// the page's Main picture.
void placeControls(QPainter& p, const QImage& main, const QString& skins, const char* file, const char* section,
    std::initializer_list<int> keys)
{
    for (int key : keys) {
        const vexa::SkinEntry e = entryOf(skins, file, section, key);
        const QRect r(e.left, e.top, e.right - e.left, e.bottom - e.top);
        if (!r.isEmpty())
            p.drawImage(r.topLeft(), main.copy(r));
    }
}

// A region button: its picture without the pixels of its top left colour.
void placeRegionButton(QPainter& p, const QString& path, const QPoint& at)
{
    QImage img = load(path);
    if (img.isNull())
        return;
    const QRgb key = img.pixel(0, 0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == key)
                img.setPixel(x, y, 0);
    p.drawImage(at, img);
}

void placeThumb(QPainter& p, const QImage& thumb, const vexa::SkinEntry& bar, double fraction, bool vertical)
{
    if (vertical) {
        const int travel = bar.bottom - bar.top - thumb.height();
        p.drawImage(QPoint(bar.left, bar.top + int(travel * (1 - fraction))), thumb);
    } else {
        const int travel = bar.right - bar.left - thumb.width();
        p.drawImage(QPoint(bar.left + int(travel * fraction), (bar.top + bar.bottom - thumb.height()) / 2), thumb);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <skins folder> <output folder>\n", argv[0]);
        return 2;
    }
    const QString skins = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    bool ok = true;

    const char* files[] = { "skin_main", "skin_advance", "skin_color", "skin_warn", "skin_reset" };
    const char* keys[] = { "Main", "Main1", "Main2", "Over", "Down", "Disabled", "Disable", "Mask" };
    for (const char* file : files) {
        vexa::IniFile ini((skins + "/" + file + ".ini").toStdString());
        for (const char* key : keys) {
            const std::string name = ini.readString("Screen", key, "");
            if (name.empty())
                continue;
            ok &= save(load(skins + "/" + QString::fromStdString(name)), QString("%1/%2_%3.png").arg(out, file, key));
        }
    }

    // The lighting page as the window composes it: background, keyboard overlay, per-key colours.
    vexa::IniFile color((skins + "/skin_color.ini").toStdString());
    const QImage overlay = load(skins + "/Key.png");
    const QImage backgrounds[] = {
        load(skins + "/" + QString::fromStdString(color.readString("Screen", "Disabled", ""))),
        load(skins + "/color_bg3.jpg"),
        load(skins + "/color_bg2.jpg"),
    };
    const char* names[] = { "lighting_effects", "lighting_spectrum", "lighting_custom" };
    const QImage mainScreen = load(skins + "/"
        + QString::fromStdString(
            vexa::IniFile((skins + "/skin_main.ini").toStdString()).readString("Screen", "Main", "")));
    const QImage colorScreen = load(skins + "/" + QString::fromStdString(color.readString("Screen", "Main", "")));
    const QImage dot = load(skins + "/Dot.png");
    const QImage dot1 = load(skins + "/Dot1.png");
    for (int i = 0; i < 3; ++i) {
        QImage page = backgrounds[i];
        if (page.isNull()) {
            ok = false;
            continue;
        }
        QPainter p(&page);
        if (i < 2)
            p.drawImage(75, 144, overlay);
        else
            paintKeyColors(p, skins);
        // The controls the lighting page shows: for the static effect, the spectrum cycle and
        // the per-key colours (the groups each of them hides stay background).
        placeControls(p, mainScreen, skins, "skin_main.ini", "BUTTONPOS", { 10, 12, 14, 15, 16, 17, 18, 19 });
        placeControls(
            p, colorScreen, skins, "skin_color.ini", "BUTTONPOS", { 1, 26, 27, 28, 29, 30, 5, 6, 7, 8, 9, 10, 11 });
        if (i < 2) {
            placeControls(p, mainScreen, skins, "skin_main.ini", "BUTTONPOS", { 4, 5 });
            placeControls(p, colorScreen, skins, "skin_color.ini", "BUTTONPOS", { 3, 31, 32 });
            placeControls(p, colorScreen, skins, "skin_color.ini", "TEXTPOS", { 2, 3, 4 });
            placeThumb(p, dot, entryOf(skins, "skin_color.ini", "BUTTONPOS", 3), 0.7, false);
        }
        if (i == 1) {
            placeControls(p, colorScreen, skins, "skin_color.ini", "BUTTONPOS", { 4, 41, 42 });
            placeControls(p, colorScreen, skins, "skin_color.ini", "TEXTPOS", { 5, 6, 7 });
            placeThumb(p, dot, entryOf(skins, "skin_color.ini", "BUTTONPOS", 4), 0.4, false);
        }
        if (i == 2) {
            placeControls(p, colorScreen, skins, "skin_color.ini", "BUTTONPOS",
                { 13, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25, 33 });
            placeControls(p, colorScreen, skins, "skin_color.ini", "TEXTPOS", { 9, 10, 11, 12 });
            // The colour bar the window copies from the spectrum's column at x = 390.
            p.drawImage(QRect(588, 539, 6, 148), page.copy(390, 539, 1, 148));
            placeThumb(p, dot1, entryOf(skins, "skin_color.ini", "BUTTONPOS", 24), 0.75, true);
        }
        p.end();
        ok &= save(page, QString("%1/%2.png").arg(out, names[i]));
    }

    // The keys page and the statistics page with their region buttons.
    {
        QImage page = mainScreen;
        QPainter p(&page);
        const vexa::SkinEntry record = entryOf(skins, "skin_macro.ini", "BUTTONPOS", 15);
        placeRegionButton(p, skins + "/Record.bmp", QPoint(record.left, record.top));
        p.end();
        ok &= save(page, out + "/keys_page.png");
    }
    {
        vexa::IniFile advance((skins + "/skin_advance.ini").toStdString());
        QImage page = load(skins + "/" + QString::fromStdString(advance.readString("Screen", "Main", "")));
        if (!page.isNull()) {
            QPainter p(&page);
            placeControls(p, mainScreen, skins, "skin_main.ini", "BUTTONPOS", { 4, 5, 10, 12, 14, 15, 16, 17, 18, 19 });
            const vexa::SkinEntry start = entryOf(skins, "skin_advance.ini", "BUTTONPOS", 2);
            placeRegionButton(p, skins + "/APMStart1.bmp", QPoint(start.left, start.top));
            p.end();
            ok &= save(page, out + "/statistics_page.png");
        }
    }

    // The smaller pictures, each scaled up twice for a closer look.
    const char* pictures[] = { "menu_normal.png", "menu_over.png", "menu_normal1.png", "menu_over1.png",
        "macro_normal.png", "macro_over.png", "button_menu_n.jpg", "Record.bmp", "Record1.bmp", "Stop.bmp", "Stop1.bmp",
        "APMStart1.bmp", "APMStart2.bmp", "APMStop1.bmp", "APMStop2.bmp", "Dot.png", "Dot1.png", "Key.png" };
    for (const char* picture : pictures) {
        const QImage img = load(skins + "/" + picture);
        if (img.isNull()) {
            std::fprintf(stderr, "missing %s\n", picture);
            ok = false;
            continue;
        }
        ok &= save(img.scaled(img.size() * 2), QString("%1/x2_%2.png").arg(out, QString(picture).section('.', 0, 0)));
    }
    return ok ? 0 : 1;
}
