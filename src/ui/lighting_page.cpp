#include "ui/lighting_page.h"

#include "core/config/config_model.h"
#include "ui/key_selection.h"
#include "widgets/skinned_push_button.h"
#include "widgets/image_slider.h"
#include "ui/main_skin.h"
#include "core/skin/skin_files.h"
#include "ui/window_painter.h"

#include <QLineEdit>

#include <algorithm>
#include <cstdint>

namespace vexa {

namespace {

int boxValue(const QLineEdit* box)
{
    if (!box)
        return 0;
    bool ok = false;
    const int value = box->text().toInt(&ok);
    if (!ok || value < 0)
        return 0;
    return value > 255 ? 255 : value;
}

void setBoxValue(QLineEdit* box, int value)
{
    if (!box)
        return;
    box->setText(QString::number(value));
    box->setCursorPosition(box->text().size());
}

void setChecked(SkinnedPushButton* button, bool checked)
{
    if (button && button->m_checked != checked) {
        button->m_checked = checked;
        button->update();
    }
}

/// A slider value outside the range shows as the range's minimum.
/// Takes 64 bits: the stored values come from files and may be any 32-bit number.
int inRangeOrMin(int64_t value, int min, int max)
{
    return value < min || value > max ? min : static_cast<int>(value);
}

} // namespace

LightingPage::LightingPage(QWidget* window, MainSkin& skin, ConfigData& working, KeySelection& selection,
    std::string programFolder, const Page& currentPage)
    : m_window(window)
    , m_skin(skin)
    , m_working(working)
    , m_selection(selection)
    , m_programFolder(std::move(programFolder))
    , m_currentPage(currentPage)
{
}

ProfileData& LightingPage::profile()
{
    return currentProfile(m_working);
}

void LightingPage::postPreview()
{
    Q_EMIT previewRequested();
}

uint32_t LightingPage::editedColor() const
{
    const uint32_t red = static_cast<uint32_t>(boxValue(m_skin.edit(SkinFile::Color, 13)));
    const uint32_t green = static_cast<uint32_t>(boxValue(m_skin.edit(SkinFile::Color, 16)));
    const uint32_t blue = static_cast<uint32_t>(boxValue(m_skin.edit(SkinFile::Color, 19)));
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

void LightingPage::setHexLabel(uint32_t color)
{
    if (SkinnedPushButton* hex = m_skin.button(SkinFile::Color, 33)) {
        hex->setCaption(
            QString::asprintf("00%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF), 0, 1);
    }
}

void LightingPage::markPresets(uint32_t color)
{
    for (int i = 0; i < 7; ++i) {
        const bool match = PresetColors[i] == color;
        setChecked(m_skin.button(SkinFile::Color, 5 + i), match);
        if (match)
            m_markerX = kPresetMarkers[i];
    }
}

void LightingPage::colorPoll()
{
    const uint32_t color = editedColor();
    if (color == profile().LedColor)
        return;
    setHexLabel(color);
    markPresets(color);
    profile().LedColor = color;
    refreshLightingPage(Caller::colorPoll);
    postPreview();
}

void LightingPage::refreshLightingPage(Caller caller)
{
    ProfileData& p = profile();
    m_window->update(m_skin.colorSwatch);
    setBoxValue(m_skin.edit(SkinFile::Color, 13), static_cast<int>(p.LedColor & 0xFF));
    setBoxValue(m_skin.edit(SkinFile::Color, 16), static_cast<int>((p.LedColor >> 8) & 0xFF));
    setBoxValue(m_skin.edit(SkinFile::Color, 19), static_cast<int>((p.LedColor >> 16) & 0xFF));
    setHexLabel(p.LedColor);
    markPresets(p.LedColor);
    if (p.LedStyle == 9) {
        for (int q = 0; q < LED_COUNT; ++q) {
            if (m_selection.isSelected(q))
                p.KeyColor[q] = static_cast<int32_t>(p.LedColor);
        }
    } else {
        setChecked(m_skin.button(SkinFile::Main, 4), p.KeyColor[KEY_COUNT] == 0);
        setChecked(m_skin.button(SkinFile::Main, 5), p.KeyColor[KEY_COUNT + 1] == 0);
    }
    if (caller == Caller::Window) {
        // The sliders show the inverse of the stored values: brightness 255 - LedIntensity and
        // speed 6 - LedSpeed, as their commands store them.
        if (m_skin.brightnessSlider)
            m_skin.brightnessSlider->setValueOrMinimum(inRangeOrMin(255 - int64_t { p.LedIntensity }, 0, 255));
        if (m_skin.speedSlider)
            m_skin.speedSlider->setValueOrMinimum(inRangeOrMin(6 - int64_t { p.LedSpeed }, 1, 5));
        if (m_skin.alphaSlider)
            m_skin.alphaSlider->setValueOrMinimum(inRangeOrMin(p.LedAlpha, 0, 148));
        showNames();
    }
    showGroups();
}

void LightingPage::showNames()
{
    const ProfileData& p = profile();
    const std::string& folder = m_programFolder;
    if (SkinnedPushButton* effect = m_skin.button(SkinFile::Color, 1))
        effect->setCaption(QString::fromStdString(getSkinString(folder, p.LedStyle)), 0, 1);
    // The direction's text number; a LedDirect near the 32-bit limit names no text rather than overflowing.
    const auto directionText = static_cast<int32_t>(std::min<int64_t>(int64_t { p.LedDirect } + 8, INT32_MAX));
    if (SkinnedPushButton* direction = m_skin.button(SkinFile::Color, 2))
        direction->setCaption(QString::fromStdString(getSkinString(folder, directionText)), 0, 1);
}

void LightingPage::showGroups()
{
    const ProfileData& p = profile();
    const int style = p.LedStyle;
    // Only the lighting page's own controls follow the page; group E belongs to skin_main and is
    // refined whatever page is shown.
    const bool onPage = m_currentPage == Page::Lighting;
    m_skin.setGroupVisible(LightingGroup::E, style != 9);
    if (onPage) {
        m_skin.setGroupVisible(LightingGroup::A, style == 2);
        m_skin.setGroupVisible(LightingGroup::B, style != 1 && style != 8 && style != 9);
        m_skin.setGroupVisible(LightingGroup::C, style != 0 && style != 8 && style != 9);
        m_skin.setGroupVisible(LightingGroup::D, style == 9);
        m_skin.setGroupVisible(LightingGroup::F, style != 8);
    }
    if (style != 8) {
        const int pressed = style == 6 && p.ColorIndex == 7 ? 0 : p.ColorIndex;
        for (int i = 0; i < 7; ++i)
            setChecked(m_skin.button(SkinFile::Color, 5 + i), i == pressed);
    }
    m_window->update();
}

} // namespace vexa
