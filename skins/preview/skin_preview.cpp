// Renders the pages of a skin to PNG files for review: every [Screen] picture of every layout
// file, the lighting page as the window composes it for its three backgrounds, the menus and the
// region buttons.
//   vexa-skin-preview <skins folder> <output folder>

#include "app/ini_file.h"
#include "skin/region_rules.h"
#include "skin/skin_files.h"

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

// Fills each key shape with a colour of a rainbow, the way the per-key lighting paints them.
void paintKeyColors(QPainter& p, const QString& skins)
{
    const std::string main = (skins + "/skin_main.ini").toStdString();
    for (int pos = 0; pos < 104; ++pos) {
        const vexa::SkinEntry e = vexa::ParseSkinEntry(vexa::ReadSkinValue(main, "KEYPOS", std::to_string(pos + 20)));
        if (e.text.empty())
            continue;
        const QImage shape = load(skins + "/Keys/" + QString::fromStdString(e.text) + ".png");
        const vexa::PixelView view { shape.constBits(), shape.width(), shape.height(), int32_t(shape.bytesPerLine()) };
        const QColor colour = QColor::fromHsv((pos * 37) % 360, 200, 255);
        const int dx = e.left + 2, dy = e.top - 16;
        for (const auto& batch : vexa::RegionFromKeyImage(view).batches)
            for (const vexa::RegionRect& r : batch)
                p.fillRect(QRect(r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top), colour);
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
            const std::string name = ini.ReadString("Screen", key, "");
            if (name.empty())
                continue;
            ok &= save(load(skins + "/" + QString::fromStdString(name)), QString("%1/%2_%3.png").arg(out, file, key));
        }
    }

    // The lighting page as the window composes it: background, keyboard overlay, per-key colours.
    vexa::IniFile color((skins + "/skin_color.ini").toStdString());
    const QImage overlay = load(skins + "/Key.png");
    const QImage backgrounds[] = {
        load(skins + "/" + QString::fromStdString(color.ReadString("Screen", "Disabled", ""))),
        load(skins + "/color_bg3.jpg"),
        load(skins + "/color_bg2.jpg"),
    };
    const char* names[] = { "lighting_effects", "lighting_spectrum", "lighting_custom" };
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
        p.end();
        ok &= save(page, QString("%1/%2.png").arg(out, names[i]));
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
