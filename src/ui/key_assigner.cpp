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
    KeyButton* button = m_skin.keys.keyButtons[key];
    if (!button)
        return;
    const auto& record = currentProfile(m_session.workingConfig()).keys[key];
    const bool macro = record.ButtonFunc == kButtonFuncMacro;
    button->setBinding(macro, QString::fromStdString(fieldText(record.MacroName)));
}

void KeyAssigner::refreshKeyButtons()
{
    for (int key = 0; key < kKeyCount; ++key)
        showKey(key);
}

void KeyAssigner::dragBegan(int key)
{
    m_dragSourceKey = key;
}

bool KeyAssigner::isNewFeedback(uint32_t number, bool left)
{
    if (number == m_previousHigh && left == m_previousLow)
        return false;
    m_previousHigh = number;
    m_previousLow = left;
    return true;
}

void KeyAssigner::dragHovered(int number, int)
{
    // Only the low 16 bits of the number count, as the drag reports have always carried them.
    isNewFeedback(static_cast<uint32_t>(number) & 0xFFFF, false);
}

void KeyAssigner::dragLeft(int key)
{
    if (!isNewFeedback(0, true))
        return;
    if (key < 0 || key >= kKeyCount || key != m_dragSourceKey)
        return;
    auto& record = currentProfile(m_session.workingConfig()).keys[key];
    record.ButtonFunc = kButtonFuncNone;
    record.MacroName.fill(u'\0');
    showKey(key);
    m_session.pushKeys();
    m_dragSourceKey = -1;
}

void KeyAssigner::numberDropped(int number, int key)
{
    QThread::msleep(kDropWaitMs);
    m_dragSourceKey = -1;
    if (number < kMacroValueBase || key < 0 || key >= kKeyCount)
        return;
    const size_t position = static_cast<size_t>(number - kMacroValueBase);
    if (position >= m_macroNames.size())
        return;
    auto& record = currentProfile(m_session.workingConfig()).keys[key];
    record.ButtonFunc = kButtonFuncMacro;
    // The field keeps at most 49 units and its terminating zero; longer names are cut.
    copyToField(m_macroNames[position], record.MacroName);
    showKey(key);
    m_session.pushKeys();
}

} // namespace vexa
