#include "ui/key_assigner.h"

#include "core/config/config_model.h"
#include "core/config/utf16_text.h"
#include "widgets/key_button.h"
#include "system/device_session.h"
#include "ui/main_skin.h"

#include <QThread>

namespace vexa {

namespace {

constexpr int kMacroValueBase = 200;
// The keyboard takes a moment after a drop before the next upload.
constexpr int kDropWaitMs = 100;

} // namespace

KeyAssigner::KeyAssigner(MainSkin& skin, DeviceSession& session, const std::vector<std::string>& macroNames)
    : m_skin(skin)
    , m_session(session)
    , m_macroNames(macroNames)
{
}

void KeyAssigner::showKey(int key)
{
    KeyButton* button = m_skin.KeyButtons[key];
    if (!button)
        return;
    const auto& record = currentProfile(m_session.workingConfig()).keys[key];
    const bool macro = record.ButtonFunc == BUTTONFUNC_MACRO;
    button->setBinding(macro, QString::fromStdString(fieldText(record.MacroName)));
}

void KeyAssigner::refreshKeyButtons()
{
    for (int key = 0; key < KEY_COUNT; ++key)
        showKey(key);
}

intptr_t KeyAssigner::OnDragBegin(intptr_t keyIndex)
{
    m_dragSourceKey = static_cast<int>(keyIndex);
    return 1;
}

intptr_t KeyAssigner::OnDragFeedback(intptr_t wParam, intptr_t keyIndex)
{
    const uint32_t high = (static_cast<uint32_t>(wParam) >> 16) & 0xFFFF;
    const bool low = (static_cast<uint32_t>(wParam) & 0xFFFF) != 0;
    if (high == m_previousHigh && low == m_previousLow)
        return 0;
    m_previousHigh = high;
    m_previousLow = low;
    const bool leave = low && high == 0;
    if (!leave || keyIndex < 0 || keyIndex >= KEY_COUNT || keyIndex != m_dragSourceKey)
        return 0;
    auto& record = currentProfile(m_session.workingConfig()).keys[keyIndex];
    record.ButtonFunc = BUTTONFUNC_NONE;
    record.MacroName.fill(u'\0');
    showKey(static_cast<int>(keyIndex));
    m_session.pushKeys();
    m_dragSourceKey = -1;
    return 0;
}

intptr_t KeyAssigner::OnDropValue(intptr_t value, intptr_t keyIndex)
{
    QThread::msleep(kDropWaitMs);
    m_dragSourceKey = -1;
    if (value < kMacroValueBase || keyIndex < 0 || keyIndex >= KEY_COUNT)
        return 0;
    const size_t position = static_cast<size_t>(value - kMacroValueBase);
    if (position >= m_macroNames.size())
        return 0;
    auto& record = currentProfile(m_session.workingConfig()).keys[keyIndex];
    record.ButtonFunc = BUTTONFUNC_MACRO;
    // The field keeps at most 49 units and its terminating zero; longer names are cut.
    copyToField(m_macroNames[position], record.MacroName);
    showKey(static_cast<int>(keyIndex));
    m_session.pushKeys();
    return 0;
}

} // namespace vexa
