// SPDX-License-Identifier: GPL-3.0-or-later
// The generated default skin: every file and key the window reads exists and parses, the pictures
// load in formats the loaders read, the key shapes and the window mask give sound regions, and the
// coordinates the program fixes land where the pictures expect them.

#include "core/config/ini_file.h"
#include "core/skin/region_rules.h"
#include "core/skin/skin_files.h"

#include <QColor>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

namespace vexa {
namespace {

const std::string kProgramFolder = VEXA_PROGRAM_DIR;
const std::string kSkins = kProgramFolder + "skins/";

struct Box {
    int left, top, right, bottom;
    bool contains(const Box& o) const
    {
        return o.left >= left && o.top >= top && o.right <= right && o.bottom <= bottom;
    }
    bool overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    bool empty() const { return right <= left || bottom <= top; }
};

Box boxOf(const SkinEntry& e)
{
    return { e.left, e.top, e.right, e.bottom };
}

std::string value(const std::string& file, const char* section, int key)
{
    return readSkinValue(kSkins + file, section, std::to_string(key));
}

SkinEntry entry(const std::string& file, const char* section, int key)
{
    return parseSkinEntry(value(file, section, key));
}

QImage picture(const std::string& name)
{
    return QImage(QString::fromStdString(kSkins + name));
}

QImage argb(const QImage& img)
{
    return img.convertToFormat(QImage::Format_ARGB32);
}

PixelView view(const QImage& img)
{
    return { img.constBits(), img.width(), img.height(), int32_t(img.bytesPerLine()) };
}

// The leading bytes of a file tell its format.
std::string formatOf(const std::string& name)
{
    QFile f(QString::fromStdString(kSkins + name));
    if (!f.open(QIODevice::ReadOnly))
        return "missing";
    const QByteArray head = f.read(4);
    if (head.startsWith("BM"))
        return "bmp";
    if (head.startsWith("\xFF\xD8"))
        return "jpeg";
    if (head.startsWith("GIF"))
        return "gif";
    if (head.startsWith("\x89PNG"))
        return "png";
    return "other";
}

struct Layout {
    const char* file;
    const char* section;
    std::vector<int> keys;
};

const Layout kLayouts[] = {
    { "skin_main.ini", "BUTTONPOS", { 4, 5, 10, 11, 12, 14, 15, 16, 17, 18, 19 } },
    { "skin_macro.ini", "BUTTONPOS", { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 } },
    { "skin_macro.ini", "MACRODISPLAY", { 1, 2 } },
    { "skin_advance.ini", "BUTTONPOS", { 1, 2, 3, 4, 5 } },
    { "skin_color.ini", "BUTTONPOS",
        { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
            32, 33, 34, 41, 42 } },
    { "skin_color.ini", "TEXTPOS", { 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12 } },
    { "skin_warn.ini", "BUTTONPOS", { 1 } },
    { "skin_reset.ini", "BUTTONPOS", { 1, 2 } },
};

// Entries the window reads but that show nothing (buttons without a command).
bool mayBeEmpty(const std::string& file, int key)
{
    return file == "skin_macro.ini" && (key == 18 || key == 19);
}

QSize windowSize()
{
    return picture(readSkinValue(kSkins + "skin_main.ini", "Screen", "Main")).size();
}

TEST(DefaultSkin, EveryLayoutEntryExistsAndParsesToARectangleInsideItsWindow)
{
    const QSize window = windowSize();
    ASSERT_FALSE(window.isEmpty());
    for (const Layout& layout : kLayouts) {
        const bool dialog
            = std::string(layout.file).find("skin_warn") == 0 || std::string(layout.file).find("skin_reset") == 0;
        const QSize size = dialog ? picture(readSkinValue(kSkins + layout.file, "Screen", "Main")).size() : window;
        for (int key : layout.keys) {
            SCOPED_TRACE(std::string(layout.file) + " [" + layout.section + "] " + std::to_string(key));
            const std::string v = value(layout.file, layout.section, key);
            ASSERT_FALSE(v.empty());
            const SkinEntry e = parseSkinEntry(v);
            EXPECT_FALSE(e.name.empty());
            const Box box = boxOf(e);
            if (mayBeEmpty(layout.file, key))
                continue;
            EXPECT_FALSE(box.empty());
            EXPECT_TRUE((Box { 0, 0, size.width(), size.height() }.contains(box)));
        }
    }
}

// The page pictures are PNG (small in the package) and, but for the mask, each has a @2x
// variant of twice the size for screens that scale the window.
std::string doubleResolutionName(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return name.substr(0, dot) + "@2x" + name.substr(dot);
}

TEST(DefaultSkin, ScreenPicturesArePngOfTheWindowSizeWithDoubleResolutionVariants)
{
    const QSize window = windowSize();
    for (const char* file : { "skin_main.ini", "skin_advance.ini", "skin_color.ini" }) {
        for (const char* key : { "Mask", "Main", "Down", "Over", "Disabled" }) {
            SCOPED_TRACE(std::string(file) + " " + key);
            const std::string name = readSkinValue(kSkins + file, "Screen", key);
            ASSERT_FALSE(name.empty());
            EXPECT_EQ(formatOf(name), "png");
            EXPECT_EQ(picture(name).size(), window);
            if (std::string(key) == "Mask")
                continue; // shapes come from the plain pictures
            EXPECT_EQ(formatOf(doubleResolutionName(name)), "png");
            EXPECT_EQ(picture(doubleResolutionName(name)).size(), window * 2);
        }
    }
    for (const auto& [name, format] : std::vector<std::pair<std::string, std::string>> {
             { "Key.png", "png" }, { "color_bg2.jpg", "jpeg" }, { "color_bg3.jpg", "jpeg" } }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(formatOf(doubleResolutionName(name)), format);
        EXPECT_EQ(picture(doubleResolutionName(name)).size(), picture(name).size() * 2);
    }
    // The dialogs: their backgrounds and state pictures share one size.
    const std::vector<std::pair<const char*, std::vector<const char*>>> dialogs = {
        { "skin_warn.ini", { "Mask", "Main", "Main1", "Down", "Over", "Disable" } },
        { "skin_reset.ini", { "Mask", "Main", "Main1", "Main2", "Down", "Over", "Disable" } },
    };
    for (const auto& [file, keys] : dialogs) {
        const QSize size = picture(readSkinValue(kSkins + file, "Screen", "Main")).size();
        ASSERT_FALSE(size.isEmpty()) << file;
        for (const char* key : keys) {
            SCOPED_TRACE(std::string(file) + " " + key);
            const std::string name = readSkinValue(kSkins + file, "Screen", key);
            ASSERT_FALSE(name.empty());
            EXPECT_EQ(formatOf(name), "png");
            EXPECT_EQ(picture(name).size(), size);
            if (std::string(key) != "Mask") {
                EXPECT_EQ(picture(doubleResolutionName(name)).size(), size * 2);
            }
        }
    }
}

// Controls cut from the same pictures must not share pixels, or one control's state would show in
// another's images. skin_macro is cut from skin_main's pictures.
TEST(DefaultSkin, ControlsCutFromOnePictureDoNotOverlap)
{
    struct Owned {
        std::string what;
        Box box;
    };
    auto collect = [](std::initializer_list<std::pair<const char*, const char*>> sections, std::vector<int> skip) {
        std::vector<Owned> all;
        for (const Layout& layout : kLayouts) {
            for (const auto& [file, section] : sections) {
                if (std::string(layout.file) != file || std::string(layout.section) != section)
                    continue;
                for (int key : layout.keys) {
                    if (std::find(skip.begin(), skip.end(), key) != skip.end() && std::string(section) == "BUTTONPOS")
                        continue;
                    const Box b = boxOf(entry(file, section, key));
                    if (!b.empty())
                        all.push_back({ std::string(file) + " " + section + " " + std::to_string(key), b });
                }
            }
        }
        return all;
    };
    std::vector<Owned> keysPage = collect(
        { { "skin_main.ini", "BUTTONPOS" }, { "skin_macro.ini", "BUTTONPOS" }, { "skin_macro.ini", "MACRODISPLAY" } },
        {});
    for (int p = 0; p < 104; ++p)
        keysPage.push_back({ "key " + std::to_string(p), boxOf(entry("skin_main.ini", "KEYPOS", p + 20)) });
    // skin_color 23 and 34 are the picker and keyboard areas, which no control is cut from.
    const std::vector<Owned> lighting
        = collect({ { "skin_color.ini", "BUTTONPOS" }, { "skin_color.ini", "TEXTPOS" } }, { 23, 34 });
    for (const std::vector<Owned>* page : std::vector<const std::vector<Owned>*> { &keysPage, &lighting }) {
        for (size_t i = 0; i < page->size(); ++i)
            for (size_t j = i + 1; j < page->size(); ++j)
                EXPECT_FALSE((*page)[i].box.overlaps((*page)[j].box)) << (*page)[i].what << " and " << (*page)[j].what;
    }
}

// Every button shows a state: its rectangle of the Over, Down and Disabled pictures differs from
// the one of the Main picture.
TEST(DefaultSkin, EveryButtonLooksDifferentInEachState)
{
    const struct {
        const char* file; // the layout file
        const char* screens; // the file whose [Screen] pictures the buttons are cut from
        std::vector<int> keys;
    } pages[] = {
        { "skin_main.ini", "skin_main.ini", { 4, 5, 10, 12, 14, 15, 16, 17, 18, 19 } },
        { "skin_macro.ini", "skin_main.ini", { 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 17, 20 } },
        { "skin_advance.ini", "skin_advance.ini", { 1 } },
        { "skin_color.ini", "skin_color.ini",
            { 1, 2, 5, 6, 7, 8, 9, 10, 11, 14, 15, 17, 18, 20, 21, 25, 27, 28, 29, 30, 31, 32, 41, 42 } },
        { "skin_warn.ini", "skin_warn.ini", { 1 } },
        { "skin_reset.ini", "skin_reset.ini", { 1, 2 } },
    };
    for (const auto& page : pages) {
        const std::string screens = kSkins + page.screens;
        const QImage main = argb(picture(readSkinValue(screens, "Screen", "Main")));
        const bool dialog = std::string(page.file) == "skin_warn.ini" || std::string(page.file) == "skin_reset.ini";
        const char* disabledKey = dialog ? "Disable" : "Disabled";
        for (const char* state : { "Over", "Down", disabledKey }) {
            const QImage other = argb(picture(readSkinValue(screens, "Screen", state)));
            ASSERT_EQ(other.size(), main.size()) << page.screens << " " << state;
            for (int key : page.keys) {
                const SkinEntry e = entry(page.file, "BUTTONPOS", key);
                const QRect r(e.left, e.top, e.right - e.left, e.bottom - e.top);
                EXPECT_NE(main.copy(r), other.copy(r)) << page.file << " " << key << " " << state;
            }
        }
    }
}

TEST(DefaultSkin, OnlyTheMainWindowButtonsLieInTheTitleBar)
{
    for (const Layout& layout : kLayouts) {
        const std::string file = layout.file;
        if (file == "skin_main.ini" || file == "skin_warn.ini" || file == "skin_reset.ini")
            continue;
        for (int key : layout.keys) {
            const Box b = boxOf(entry(file, layout.section, key));
            if (!b.empty()) {
                EXPECT_GE(b.top, 80) << file << " " << layout.section << " " << key;
            }
        }
    }
    for (int key : { 14, 15, 16, 4, 5 })
        EXPECT_GE(entry("skin_main.ini", "BUTTONPOS", key).top, 80) << key;
}

TEST(DefaultSkin, KeyPositionsCoverAllKeysAndNoMore)
{
    EXPECT_TRUE(value("skin_main.ini", "KEYPOS", 19).empty());
    EXPECT_TRUE(value("skin_main.ini", "KEYPOS", 124).empty());
    for (int p = 0; p < 104; ++p)
        EXPECT_FALSE(value("skin_main.ini", "KEYPOS", p + 20).empty()) << p;
}

// The button of position p sits at its entry moved by (+2, -17); its shape region at (+2, -16).
TEST(DefaultSkin, EveryKeyShapeGivesANonEmptyRegionInsideItsKeyButton)
{
    const Box overlay { 75, 144, 75 + 777, 144 + 207 };
    for (int p = 0; p < 104; ++p) {
        SCOPED_TRACE("position index " + std::to_string(p));
        const SkinEntry e = entry("skin_main.ini", "KEYPOS", p + 20);
        const Box button { e.left + 2, e.top - 17, e.right + 2, e.bottom - 17 };
        EXPECT_TRUE(overlay.contains(button));
        const QImage raw = picture("Keys/" + e.text + ".png");
        ASSERT_FALSE(raw.isNull());
        EXPECT_TRUE(raw.hasAlphaChannel());
        EXPECT_EQ(raw.depth(), 32);
        const QImage shape = argb(raw);
        const RegionRuns runs = regionFromKeyImage(view(shape));
        ASSERT_GT(runs.rectCount(), 0u);
        size_t pixels = 0;
        for (const auto& batch : runs.batches) {
            for (const RegionRect& r : batch) {
                const Box moved { r.left + e.left + 2, r.top + e.top - 16, r.right + e.left + 2,
                    r.bottom + e.top - 16 };
                EXPECT_TRUE(button.contains(moved));
                pixels += size_t(r.right - r.left);
            }
        }
        // The shape is the cap's face: most of the button, not a speck.
        EXPECT_GT(pixels, size_t((button.right - button.left) * (button.bottom - button.top)) / 3);
    }
}

TEST(DefaultSkin, KeyButtonsAreCutFromKeyCapsOfTheMainPictureAndTheOverlay)
{
    const QImage main = argb(picture(readSkinValue(kSkins + "skin_main.ini", "Screen", "Main")));
    const QImage overlay = argb(picture("Key.png"));
    ASSERT_EQ(overlay.size(), QSize(777, 207));
    const QColor plate = main.pixelColor(76, 145); // the keyboard well between the caps
    for (int p = 0; p < 104; ++p) {
        const SkinEntry e = entry("skin_main.ini", "KEYPOS", p + 20);
        const int x = e.left + 2 + 4, y = e.top - 17 + 4; // inside the cap's face, clear of legends
        EXPECT_GT(main.pixelColor(x, y).lightness(), plate.lightness() + 15) << p;
        EXPECT_EQ(overlay.pixelColor(x - 75, y - 144).alpha(), 255) << p;
    }
}

TEST(DefaultSkin, TheKeyBesideRightAltIsPresentNextToIt)
{
    const SkinEntry rightAlt = entry("skin_main.ini", "KEYPOS", 95 + 20);
    const SkinEntry beside = entry("skin_main.ini", "KEYPOS", 96 + 20);
    EXPECT_EQ(beside.top, rightAlt.top);
    EXPECT_GE(beside.left, rightAlt.right);
    EXPECT_LE(beside.left - rightAlt.right, 4);
}

TEST(DefaultSkin, TheMaskLeavesTheWindowOutline)
{
    for (const char* file : { "skin_main.ini", "skin_warn.ini", "skin_reset.ini" }) {
        SCOPED_TRACE(file);
        const QImage mask = argb(picture(readSkinValue(kSkins + file, "Screen", "Mask")));
        ASSERT_FALSE(mask.isNull());
        const auto runs = regionFromBitmap(view(mask));
        ASSERT_TRUE(runs.has_value());
        // Row by row: the rounded corners are cut, the middle rows span the whole width.
        std::vector<std::pair<int, int>> rows(size_t(mask.height()), { mask.width(), 0 });
        for (const auto& batch : runs->batches)
            for (const RegionRect& r : batch) {
                rows[size_t(r.top)].first = std::min(rows[size_t(r.top)].first, r.left);
                rows[size_t(r.top)].second = std::max(rows[size_t(r.top)].second, r.right);
            }
        EXPECT_GT(rows.front().first, 3);
        EXPECT_LT(rows.front().second, mask.width() - 3);
        EXPECT_GT(rows.back().first, 3);
        const auto& middle = rows[size_t(mask.height() / 2)];
        EXPECT_EQ(middle.first, 0);
        EXPECT_EQ(middle.second, mask.width());
        EXPECT_GT(runs->rectCount(), size_t(mask.height()) - 1);
    }
}

// The colour picker: rows 539 .. 687 are the vertical slider's 148 .. 0; the preset colours sit
// at the marker positions of the top row; the per-key background carries the spectrum.
TEST(DefaultSkin, ThePickerSpectrumMatchesThePresetMarkers)
{
    const SkinEntry picker = entry("skin_color.ini", "BUTTONPOS", 23);
    EXPECT_EQ(picker.top, 539);
    EXPECT_EQ(picker.bottom - 1, 687);
    const QImage bg = argb(picture("color_bg2.jpg"));
    ASSERT_EQ(bg.size(), windowSize());
    const struct {
        int x;
        QColor colour;
    } markers[] = { { 389, Qt::red }, { 418, Qt::yellow }, { 450, Qt::green }, { 480, Qt::cyan }, { 510, Qt::blue },
        { 542, Qt::magenta } };
    for (const auto& m : markers) {
        EXPECT_GE(m.x, picker.left);
        EXPECT_LT(m.x, picker.right);
        const QColor c = bg.pixelColor(m.x, 540);
        EXPECT_NEAR(c.red(), m.colour.red(), 40) << m.x;
        EXPECT_NEAR(c.green(), m.colour.green(), 40) << m.x;
        EXPECT_NEAR(c.blue(), m.colour.blue(), 40) << m.x;
    }
    // The column the program copies beside the slider fades from the hue to white.
    EXPECT_LT(bg.pixelColor(390, 540).green(), 60);
    EXPECT_GT(bg.pixelColor(390, 687).green(), 200);
    // The preset buttons are centred on the markers.
    for (int i = 0; i < 6; ++i) {
        const SkinEntry preset = entry("skin_color.ini", "BUTTONPOS", 5 + i);
        EXPECT_EQ((preset.left + preset.right) / 2, markers[i].x) << i;
    }
}

TEST(DefaultSkin, TheColourBarCopyAndKeyboardOverlayAreNotCoveredByControls)
{
    const Box bar { 588, 539, 594, 687 };
    for (const Layout& layout : kLayouts) {
        if (std::string(layout.file) != "skin_color.ini")
            continue;
        for (int key : layout.keys) {
            if (key == 23 || key == 34)
                continue;
            const Box b = boxOf(entry(layout.file, layout.section, key));
            EXPECT_FALSE(b.overlaps(bar)) << layout.section << " " << key;
            EXPECT_FALSE(b.overlaps(Box { 75, 144, 852, 351 })) << layout.section << " " << key;
        }
    }
    const SkinEntry area = entry("skin_color.ini", "BUTTONPOS", 34);
    EXPECT_TRUE(boxOf(area).contains(Box { 75, 144, 852, 351 }));
    // The vertical slider's travel is the picker's 148 rows for its thumb.
    const SkinEntry slider = entry("skin_color.ini", "BUTTONPOS", 24);
    const QImage thumb = picture("Dot1.png");
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(slider.bottom - slider.top - thumb.height(), 148);
    EXPECT_EQ(slider.top + thumb.height() / 2, 539);
}

TEST(DefaultSkin, FixedPicturesExistInTheirFormats)
{
    const std::vector<std::pair<const char*, const char*>> fixed = { { "Key.png", "png" }, { "color_bg2.jpg", "jpeg" },
        { "color_bg3.jpg", "jpeg" }, { "Record.bmp", "bmp" }, { "Record1.bmp", "bmp" }, { "Stop.bmp", "bmp" },
        { "Stop1.bmp", "bmp" }, { "APMStart1.bmp", "bmp" }, { "APMStart2.bmp", "bmp" }, { "APMStop1.bmp", "bmp" },
        { "APMStop2.bmp", "bmp" }, { "Dot.png", "png" }, { "Dot1.png", "png" }, { "menu_normal.png", "png" },
        { "menu_over.png", "png" }, { "menu_normal1.png", "png" }, { "menu_over1.png", "png" },
        { "macro_normal.png", "png" }, { "macro_over.png", "png" }, { "button_menu_n.jpg", "jpeg" } };
    for (const auto& [name, format] : fixed) {
        EXPECT_EQ(formatOf(name), format) << name;
        EXPECT_FALSE(picture(name).isNull()) << name;
    }
    EXPECT_EQ(picture("color_bg3.jpg").size(), windowSize());
}

TEST(DefaultSkin, RegionButtonPicturesAreShapedByTheirTopLeftColour)
{
    for (const char* name : { "Record.bmp", "Record1.bmp", "Stop.bmp", "Stop1.bmp", "APMStart1.bmp", "APMStart2.bmp",
             "APMStop1.bmp", "APMStop2.bmp" }) {
        SCOPED_TRACE(name);
        const QImage img = argb(picture(name));
        ASSERT_FALSE(img.isNull());
        const uint32_t key = pixelColor(view(img), 0, 0);
        const RegionRuns runs = regionExcludingColor(view(img), key);
        size_t inside = 0;
        for (const auto& batch : runs.batches)
            for (const RegionRect& r : batch)
                inside += size_t(r.right - r.left);
        const size_t all = size_t(img.width()) * size_t(img.height());
        EXPECT_GT(inside, all * 3 / 4);
        EXPECT_LT(inside, all);
        // The shape is one piece across the middle row.
        for (int x = img.height() / 2; x < img.width() - img.height() / 2; ++x)
            EXPECT_NE(pixelColor(view(img), x, img.height() / 2), key) << x;
    }
    // Swapped pictures keep the button's size.
    EXPECT_EQ(picture("Record.bmp").size(), picture("Stop1.bmp").size());
    EXPECT_EQ(picture("APMStart1.bmp").size(), picture("APMStop2.bmp").size());
}

TEST(DefaultSkin, MenuPicturesFitTheirItemsAndAnchors)
{
    const struct {
        const char* normal;
        const char* over;
        int items;
        int anchorWidth;
    } menus[] = {
        { "menu_normal.png", "menu_over.png", 10,
            entry("skin_color.ini", "BUTTONPOS", 1).right - entry("skin_color.ini", "BUTTONPOS", 1).left },
        { "menu_normal1.png", "menu_over1.png", 2,
            entry("skin_color.ini", "BUTTONPOS", 2).right - entry("skin_color.ini", "BUTTONPOS", 2).left },
        { "macro_normal.png", "macro_over.png", 2, 0 },
    };
    for (const auto& m : menus) {
        SCOPED_TRACE(m.normal);
        const QImage normal = picture(m.normal), over = picture(m.over);
        ASSERT_FALSE(normal.isNull());
        EXPECT_EQ(normal.size(), over.size());
        EXPECT_EQ(normal.height() % m.items, 0);
        EXPECT_GE(normal.height() / m.items, 20); // room for a caption of the menu font
        if (m.anchorWidth > 0) {
            EXPECT_EQ(normal.width(), m.anchorWidth);
        }
    }
    const QImage names = picture("button_menu_n.jpg");
    const SkinEntry chooser = entry("skin_macro.ini", "BUTTONPOS", 9);
    EXPECT_EQ(names.width(), chooser.right - chooser.left);
    EXPECT_GE(names.height(), 6 * 14 + 2);
}

TEST(DefaultSkin, SliderThumbsHaveTheirShapes)
{
    const QImage dot = argb(picture("Dot.png"));
    ASSERT_FALSE(dot.isNull());
    EXPECT_EQ(dot.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(dot.pixelColor(dot.width() / 2, dot.height() / 2).alpha(), 255);
    // The vertical thumb is shaped by leaving out the colour of its top middle pixel over black.
    const QImage marker = argb(picture("Dot1.png"));
    ASSERT_FALSE(marker.isNull());
    EXPECT_EQ(marker.pixelColor(marker.width() / 2, 0).alpha(), 0);
    EXPECT_EQ(marker.pixelColor(marker.width() / 2, marker.height() / 2).alpha(), 255);
}

TEST(DefaultSkin, DisplayStringsNameEveryEffectDirectionAndMenuItem)
{
    std::vector<int> indices = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20, 21 };
    for (int i = 30; i <= 37; ++i)
        indices.push_back(i);
    for (int i : indices)
        EXPECT_FALSE(getSkinString(kProgramFolder, i).empty()) << i;
    // The effect list chooses effect j with row j, so its rows name those effects.
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(getSkinString(kProgramFolder, 30 + j), getSkinString(kProgramFolder, j)) << j;
    EXPECT_TRUE(getSkinString(kProgramFolder, 12).empty());
}

TEST(DefaultSkin, OnlyTheKeysTabStartsChecked)
{
    EXPECT_TRUE(entry("skin_main.ini", "BUTTONPOS", 10).checked);
    EXPECT_FALSE(entry("skin_main.ini", "BUTTONPOS", 11).checked);
    EXPECT_FALSE(entry("skin_main.ini", "BUTTONPOS", 12).checked);
    for (int key : { 10, 11, 12, 14, 15, 16 })
        EXPECT_FALSE(entry("skin_main.ini", "BUTTONPOS", key).text.empty()) << key;
}

} // namespace
// A @2x picture is drawn anew at twice the scale: brought down to the plain size it is the plain
// picture, while the plain picture blown up lacks its detail.
TEST(DefaultSkin, DoubleResolutionPicturesAreDrawnFinerNotBlownUp)
{
    for (const char* file : { "skin_main.ini", "skin_advance.ini", "skin_color.ini" }) {
        SCOPED_TRACE(file);
        const std::string name = readSkinValue(kSkins + file, "Screen", "Main");
        const QImage plain = argb(picture(name));
        const QImage fine = argb(picture(doubleResolutionName(name)));
        ASSERT_EQ(fine.size(), plain.size() * 2);
        const QImage down = fine.scaled(plain.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage up = plain.scaled(fine.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        auto meanDifference = [](const QImage& a, const QImage& b) {
            double sum = 0;
            for (int y = 0; y < a.height(); ++y) {
                for (int x = 0; x < a.width(); ++x) {
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
                }
            }
            return sum / (3.0 * a.width() * a.height());
        };
        EXPECT_LT(meanDifference(down, plain), 2.0) << "the same page at both scales";
        EXPECT_GT(meanDifference(up, fine), 0.5) << "the @2x picture has detail of its own";
    }
}

// The skin as installed, plain and @2x pictures together, stays small.
TEST(DefaultSkin, TheSkinFolderTakesUnder10Megabytes)
{
    uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSkins)) {
        if (entry.is_regular_file())
            bytes += entry.file_size();
    }
    EXPECT_GT(bytes, 0u);
    EXPECT_LT(bytes, uintmax_t { 10 } * 1024 * 1024) << bytes << " bytes";
}

} // namespace vexa
