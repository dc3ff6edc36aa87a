#include "ui/lighting_page.h"

#include "core/config/config_model.h"
#include "core/skin/skin_files.h"
#include "platform/colors.h"
#include "system/device_session.h"
#include "ui/key_selection.h"
#include "ui/main_skin.h"
#include "widgets/image_slider.h"
#include "widgets/skinned_list.h"
#include "widgets/skinned_push_button.h"

#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <initializer_list>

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
    if (button)
        button->setChecked(checked);
}

void setVisible(std::initializer_list<QWidget*> controls, bool visible)
{
    for (QWidget* control : controls) {
        if (control)
            control->setVisible(visible);
    }
}

/// A slider value outside the range shows as the range's minimum.
/// Takes 64 bits: the stored values come from files and may be any 32-bit number.
int inRangeOrMin(int64_t value, int min, int max)
{
    return value < min || value > max ? min : static_cast<int>(value);
}

/// A slider that shows its setting inverted: its position is `base` - the stored value.
struct InvertedSlider {
    ImageSlider* LightingControls::*slider;
    int32_t ProfileData::*setting;
    int base;
    int min;
    int max;

    // 64 bits: an imported profile may hold any 32-bit value.
    int64_t position(const ProfileData& p) const { return base - int64_t { p.*setting }; }
    void store(ProfileData& p, int64_t position) const { p.*setting = static_cast<int32_t>(base - position); }
};

/// Indexed by LightingSlider.
constexpr InvertedSlider kInvertedSliders[] = {
    { &LightingControls::brightness, &ProfileData::LedIntensity, 255, 0, 255 },
    { &LightingControls::speed, &ProfileData::LedSpeed, 6, 1, 5 },
};

const InvertedSlider& invertedSlider(LightingSlider slider)
{
    return kInvertedSliders[static_cast<int>(slider)];
}

/// The colour bar's range: its position is LedAlpha, and picks at that height above the
/// picker's bottom.
constexpr int kColorBarMax = 148;

/// The effect whose keys each have their own colour, selected on the page.
constexpr int kPerKeyEffect = 9;

} // namespace

LightingPage::LightingPage(QWidget* window, const MainSkin& skin, DeviceSession& session, KeySelection& selection,
    std::string programFolder, ColorUnder colorUnder)
    : m_window(window)
    , m_skin(skin)
    , m_controls(skin.lighting)
    , m_session(session)
    , m_selection(selection)
    , m_programFolder(std::move(programFolder))
    , m_colorUnder(std::move(colorUnder))
{
    m_colorPoll.setInterval(kColorPollMs);
    connect(&m_colorPoll, &QTimer::timeout, this, &LightingPage::pollColorBoxes);
    // A colour bar move before any pick picks in the middle of the picker, never outside it.
    m_pickerX = m_controls.picker.center().x();

    // Queued: a choice is handled once the input that made it has been delivered.
    for (const LightingSlider which : { LightingSlider::Brightness, LightingSlider::Speed }) {
        if (ImageSlider* slider = m_controls.*invertedSlider(which).slider)
            connect(
                slider, &ImageSlider::valueChosen, this,
                [this, which](int position) { onSliderChosen(which, position); }, Qt::QueuedConnection);
    }
    if (m_controls.colorBar)
        connect(m_controls.colorBar, &ImageSlider::valueChosen, this, &LightingPage::onColorBarChosen,
            Qt::QueuedConnection);
    connect(this, &LightingPage::colorBarPicked, this, &LightingPage::pickFromColorBar, Qt::QueuedConnection);
}

ProfileData& LightingPage::profile()
{
    return currentProfile(m_session.workingConfig());
}

const ProfileData& LightingPage::profile() const
{
    return currentProfile(m_session.workingConfig());
}

void LightingPage::postPreview()
{
    Q_EMIT previewRequested();
}

void LightingPage::setShown(bool shown)
{
    m_shown = shown;
    m_colorPoll.stop();
    if (!shown)
        return;
    m_colorPoll.start();
    showGroups();
}

uint32_t LightingPage::editedColor() const
{
    const auto part = [this](size_t i) { return static_cast<uint32_t>(boxValue(m_controls.colorBoxes[i])) & 0xFF; };
    return part(0) | (part(1) << 8) | (part(2) << 16);
}

void LightingPage::setHexLabel(uint32_t color)
{
    if (SkinnedPushButton* hex = m_controls.hexColor) {
        hex->setCaption(QString::asprintf("00%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    }
}

void LightingPage::markPresets(uint32_t color)
{
    for (size_t i = 0; i < m_controls.presets.size(); ++i) {
        const bool match = PresetColors[i] == color;
        setChecked(m_controls.presets[i], match);
        if (match)
            m_markerX = kPresetMarkers[i];
    }
}

void LightingPage::pollColorBoxes()
{
    const uint32_t color = editedColor();
    if (color == profile().LedColor)
        return;
    setHexLabel(color);
    markPresets(color);
    profile().LedColor = color;
    takeNewColor();
    postPreview();
}

bool LightingPage::colorSelectedKeys(int32_t color)
{
    ProfileData& p = profile();
    if (p.LedStyle != kPerKeyEffect)
        return false;
    for (int q = 0; q < kLedCount; ++q) {
        if (m_selection.isSelected(q))
            p.KeyColor[q] = color;
    }
    return true;
}

void LightingPage::applyColorToSelection()
{
    colorSelectedKeys(static_cast<int32_t>(profile().LedColor));
}

void LightingPage::takeNewColor()
{
    applyColorToSelection();
    showColor();
    showGroups();
}

void LightingPage::followProfile()
{
    m_selection.clear();
    showProfile();
}

void LightingPage::showProfile()
{
    showColor();
    showSliders();
    showNames();
    showGroups();
}

void LightingPage::showColor()
{
    const ProfileData& p = profile();
    m_window->update(m_controls.swatch);
    for (size_t part = 0; part < m_controls.colorBoxes.size(); ++part)
        setBoxValue(m_controls.colorBoxes[part], static_cast<int>((p.LedColor >> (8 * part)) & 0xFF));
    setHexLabel(p.LedColor);
    markPresets(p.LedColor);
    // The switches show the two positions without a key; the per-key effect colours them instead.
    if (p.LedStyle != kPerKeyEffect) {
        for (size_t i = 0; i < m_controls.positionSwitches.size(); ++i)
            setChecked(m_controls.positionSwitches[i], p.KeyColor[kKeyCount + i] == 0);
    }
}

void LightingPage::showSliders()
{
    const ProfileData& p = profile();
    for (const InvertedSlider& inverted : kInvertedSliders) {
        if (ImageSlider* slider = m_controls.*inverted.slider)
            slider->setValueOrMinimum(inRangeOrMin(inverted.position(p), inverted.min, inverted.max));
    }
    if (m_controls.colorBar)
        m_controls.colorBar->setValueOrMinimum(inRangeOrMin(p.LedAlpha, 0, kColorBarMax));
}

void LightingPage::showNames()
{
    if (SkinnedPushButton* effect = m_controls.effect)
        effect->setCaption(QString::fromStdString(getSkinString(m_programFolder, profile().LedStyle)));
    showDirectionName();
}

void LightingPage::showDirectionName()
{
    // The direction's text number; a LedDirect near the 32-bit limit names no text rather than overflowing.
    const auto directionText = static_cast<int32_t>(std::min<int64_t>(int64_t { profile().LedDirect } + 8, INT32_MAX));
    if (SkinnedPushButton* direction = m_controls.direction)
        direction->setCaption(QString::fromStdString(getSkinString(m_programFolder, directionText)));
}

void LightingPage::showGroups()
{
    const ProfileData& p = profile();
    const int style = p.LedStyle;
    const LightingControls& c = m_controls;
    // The switches of the positions without a key are skin_main's controls: they follow the
    // effect whatever page shows. The page's own controls follow it only while it shows.
    setVisible({ c.positionSwitches[0], c.positionSwitches[1] }, style != kPerKeyEffect);
    if (m_shown) {
        setVisible({ c.direction, c.directionCaption }, style == 2);
        setVisible({ c.brightnessUp, c.brightnessDown, c.brightness, c.brightnessCaptions[0], c.brightnessCaptions[1],
                       c.brightnessCaptions[2] },
            style != 1 && style != 8 && style != kPerKeyEffect);
        setVisible({ c.speedUp, c.speedDown, c.speed, c.speedCaptions[0], c.speedCaptions[1], c.speedCaptions[2] },
            style != 0 && style != 8 && style != kPerKeyEffect);
        setVisible({ c.colorUp[0], c.colorDown[0], c.colorUp[1], c.colorDown[1], c.colorUp[2], c.colorDown[2],
                       c.hexColor, c.clearColors, c.colorBar, c.colorBoxes[0], c.colorBoxes[1], c.colorBoxes[2],
                       c.colorCaptions[0], c.colorCaptions[1], c.colorCaptions[2], c.colorCaptions[3] },
            style == kPerKeyEffect);
        for (SkinnedPushButton* preset : c.presets)
            setVisible({ preset }, style != 8);
    }
    if (style != 8) {
        const int pressed = style == 6 && p.ColorIndex == 7 ? 0 : p.ColorIndex;
        for (size_t i = 0; i < c.presets.size(); ++i)
            setChecked(c.presets[i], static_cast<int>(i) == pressed);
    }
    m_window->update();
}

void LightingPage::stepSlider(LightingSlider which, int delta)
{
    const InvertedSlider& inverted = invertedSlider(which);
    ProfileData& p = profile();
    int64_t position = inverted.position(p);
    if (delta > 0 ? position >= inverted.max : position <= inverted.min)
        return;
    position += delta;
    if (ImageSlider* slider = m_controls.*inverted.slider)
        slider->setValueOrMinimum(static_cast<int>(std::clamp<int64_t>(position, inverted.min, inverted.max)));
    inverted.store(p, position);
    postPreview();
}

void LightingPage::onSliderChosen(LightingSlider which, int position)
{
    const InvertedSlider& inverted = invertedSlider(which);
    ProfileData& p = profile();
    const int chosen = std::clamp(position, inverted.min, inverted.max);
    if (inverted.position(p) != chosen) {
        inverted.store(p, chosen);
        (m_controls.*inverted.slider)->setValueOrMinimum(chosen);
        postPreview();
    }
    m_selection.clear();
}

/// The colour bar keeps the key selection: its value picks a colour for the selected keys.
void LightingPage::onColorBarChosen(int position)
{
    ProfileData& p = profile();
    p.LedAlpha = std::min(position, kColorBarMax);
    m_controls.colorBar->setValueOrMinimum(p.LedAlpha);
    Q_EMIT colorBarPicked(QPoint(m_pickerX, m_controls.picker.top() + kColorBarMax - p.LedAlpha));
}

void LightingPage::pickFromColorBar(QPoint point)
{
    // The same as a click at that point, without the window's part of a click.
    pressAt(point, false);
    releaseAt(point);
}

void LightingPage::stepColorPart(int part, int delta)
{
    QLineEdit* box = m_controls.colorBoxes.at(static_cast<size_t>(part));
    if (!box)
        return;
    int value = box->text().toInt();
    if (delta < 0 ? value <= 0 : value >= 255)
        return;
    value += delta;
    box->setText(QString::asprintf("%d", value));
}

void LightingPage::choosePreset(int index)
{
    ProfileData& p = profile();
    p.LedColor = PresetColors[index];
    p.ColorIndex = index;
    takeNewColor();
    postPreview();
}

void LightingPage::takeListedEffect()
{
    const int row = m_controls.effectList ? m_controls.effectList->currentRow() : -1;
    if (row < 0 || row > 7)
        return;
    ProfileData& p = profile();
    p.ColorIndex = 7;
    p.LedAlpha = 7;
    p.LedStyle = row;
    showNames();
    showGroups();
    postPreview();
}

void LightingPage::chooseEffect(int item)
{
    ProfileData& p = profile();
    if (item == p.LedStyle)
        return;
    p.LedStyle = item;
    p.ColorIndex = 0;
    p.LedAlpha = 0;
    showNames();
    showGroups();
    postPreview();
}

void LightingPage::chooseDirection(int item)
{
    ProfileData& p = profile();
    if (p.LedDirect == item + 2)
        return;
    p.LedDirect = item + 2;
    showDirectionName();
    postPreview();
}

bool LightingPage::offersDirections() const
{
    return profile().LedStyle == 2;
}

void LightingPage::save()
{
    m_session.pushLighting(Commit::Yes);
}

void LightingPage::revert()
{
    m_selection.clear();
    copyLighting(currentProfile(m_session.appliedConfig()), profile());
    showProfile();
    postPreview();
}

void LightingPage::restoreDefaults()
{
    setLightingDefaults(profile());
    showProfile();
    postPreview();
}

void LightingPage::clearSelectedColors()
{
    if (!colorSelectedKeys(0))
        return;
    m_window->update(m_controls.keyboardArea);
    postPreview();
}

void LightingPage::togglePositionSwitch(int index)
{
    SkinnedPushButton* button = m_controls.positionSwitches.at(static_cast<size_t>(index));
    if (!button)
        return;
    profile().KeyColor[kKeyCount + index] = button->isChecked() ? 0 : 1;
    postPreview();
}

void LightingPage::pickColorAt(QPoint point)
{
    if (const std::optional<QColor> color = m_colorUnder(point))
        profile().LedColor = toColorRef(*color);
}

bool LightingPage::pressAt(QPoint point, bool additive)
{
    if (!m_shown)
        return false;
    bool taken = false;
    const int style = profile().LedStyle;
    if (m_controls.picker.contains(point) && style == kPerKeyEffect) {
        m_window->setCursor(Qt::CrossCursor);
        pickColorAt(point);
        m_pickerX = point.x();
        takeNewColor();
        taken = true;
        if (m_selection.anySelected())
            postPreview();
    } else {
        if (!additive)
            m_selection.clear();
        if (style == kPerKeyEffect)
            m_selection.select(KeySelection::positionAt(m_skin, point));
    }
    if (style != kPerKeyEffect)
        return taken;
    if (m_controls.keyboardArea.contains(point)) {
        m_selection.bandActive = true;
        m_selection.bandStart = point;
        m_window->update();
        return true;
    }
    m_selection.bandActive = false;
    m_window->update(m_controls.keyboardArea);
    return taken;
}

void LightingPage::pointerMovedTo(QPoint point)
{
    if (!m_shown || profile().LedStyle != kPerKeyEffect)
        return;
    if (m_controls.picker.contains(point)) {
        m_window->setCursor(Qt::CrossCursor);
        return;
    }
    m_window->unsetCursor();
    KeySelection& s = m_selection;
    if (!s.bandActive || s.bandStart.isNull())
        return;
    s.bandCorner = point;
    if (!m_controls.keyboardArea.contains(point)) {
        s.bandActive = false;
        s.selectIntersecting(m_skin, QRect(s.bandStart, point).normalized());
    }
    m_window->update();
}

void LightingPage::releaseAt(QPoint point)
{
    KeySelection& s = m_selection;
    if (s.bandActive) {
        s.bandActive = false;
        s.selectIntersecting(m_skin, QRect(s.bandStart, point).normalized());
        m_window->update();
    }
    s.bandStart = QPoint();
    s.bandCorner = QPoint();
    m_window->update(m_controls.keyboardArea);
}

} // namespace vexa
