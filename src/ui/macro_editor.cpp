#include "ui/macro_editor.h"

#include "platform/dialog_seams.h"
#include "platform/pointer.h"
#include "system/input_access.h"
#include "system/log_categories.h"
#include "ui/file_alerts.h"
#include "ui/main_skin.h"
#include "widgets/key_button.h"
#include "widgets/shaped_button.h"
#include "widgets/skinned_button.h"
#include "widgets/skinned_list.h"
#include "widgets/skinned_push_button.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <initializer_list>

namespace vexa {

namespace {

constexpr int kMacroNameDragBase = 200; // drag numbers from 200 on are macros

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

/// One of the macro library's own texts, in the user's language.
QString translated(std::string_view sourceText)
{
    return QCoreApplication::translate(kMacroLibraryTextContext, std::string(sourceText).c_str());
}

/// The file dialogs' filter for macro files; only its description is translated.
QString macroFileFilter()
{
    return QCoreApplication::translate("MacroEditor", "Macro File") + QStringLiteral("(*.mac)");
}

void enable(QWidget* control, bool enabled)
{
    if (control)
        control->setEnabled(enabled);
}

bool isOrHolds(const QWidget* control, const QWidget* widget)
{
    return control && widget && (control == widget || control->isAncestorOf(widget));
}

} // namespace

MacroEditor::MacroEditor(MainSkin& skin, QWidget* window, std::string macroFolder, QString programFolder,
    HookCalls* hooks, const ConfigData* applied, Callbacks callbacks)
    : m_skin(skin)
    , m_window(window)
    , m_programFolder(std::move(programFolder))
    , m_callbacks(std::move(callbacks))
    , m_library(std::move(macroFolder))
    , m_recorder(m_library)
{
    m_library.setView(this);
    m_library.eventList().setView(this);
    m_library.setRecorder(&m_recorder);
    m_library.setAppliedConfig(applied);
    m_recorder.setView(this);
    m_recorder.setHooks(hooks);
    if (m_skin.macro.nameList) {
        // A filtered list shows fewer rows than there are macros: a row drags its own macro.
        m_skin.macro.nameList->setDragNumber([this](int row) {
            const int macro = m_library.macroOfRow(row);
            return macro < 0 ? -1 : kMacroNameDragBase + macro;
        });
    }
}

MacroEditor::~MacroEditor()
{
    if (m_skin.macro.nameList)
        m_skin.macro.nameList->setDragNumber({});
}

int MacroEditor::selectedEventRow() const
{
    const SkinnedList* list = m_skin.macro.eventList;
    if (!list)
        return -1;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

void MacroEditor::loadLibrary()
{
    m_library.scanMacroFolder();
}

const std::vector<std::string>& MacroEditor::macroNames() const
{
    return m_library.macroNames();
}

bool MacroEditor::isRecording() const
{
    return m_recorder.recorderMode() != MacroRecorder::Idle;
}

void MacroEditor::restartWithRealTime()
{
    m_recorder.setDelayOption(0);
}

bool MacroEditor::prepareNameMenu()
{
    return m_library.prepareNameMenu();
}

void MacroEditor::chooseFromNameMenu(int row)
{
    m_library.chooseByMenu(row);
}

void MacroEditor::takeHookKey(const HookKeyEvent& event)
{
    m_recorder.onHookKey(event);
}

void MacroEditor::takeHookMouse(const HookMouseEvent& event)
{
    m_recorder.onHookMouse(event);
}

void MacroEditor::nameRowClicked(int row)
{
    if (!m_callbacks.keysPageShown || m_callbacks.keysPageShown())
        m_library.chooseRow(row);
}

void MacroEditor::delayEdited(int value, int row)
{
    m_recorder.delayEdited(value, row);
}

void MacroEditor::toggleRecording()
{
    // Recording what cannot be heard would give an empty macro without a word.
    if (m_recorder.recorderMode() == MacroRecorder::Idle && !hearsNativeWaylandInput()) {
        Q_EMIT messageForUser(QCoreApplication::translate("MacroEditor",
            "On this Wayland desktop the recorder cannot hear the keys and clicks you make in other windows: "
            "Wayland tells them to no other program, and the input devices they come from are not readable "
            "for you. To record, enable the udev rule /usr/share/vexa-config/udev/70-vexa-tapdeck-input.rules "
            "(see vexa-config(1)) and log in again, or run the program in an X11 session."));
        return;
    }
    if (m_recorder.recordStop() == MacroRecorder::RecordStopResult::NoMacro && m_callbacks.askWarning)
        m_callbacks.askWarning(Warning::RecordingWithoutMacro);
}

void MacroEditor::editSelectedStep()
{
    if (m_recorder.modifyEntry(selectedEventRow()) == MacroRecorder::ModifyResult::OpenDelayEditor
        && m_skin.macro.eventList)
        m_skin.macro.eventList->openDelayEditor();
}

void MacroEditor::deleteSelectedStep()
{
    m_recorder.deleteEntry(selectedEventRow());
}

void MacroEditor::moveSelectedStepDown()
{
    m_recorder.moveDown(selectedEventRow());
}

void MacroEditor::moveSelectedStepUp()
{
    m_recorder.moveUp(selectedEventRow());
}

void MacroEditor::insertAtSelectedStep()
{
    m_recorder.insertEntries(selectedEventRow());
}

void MacroEditor::addNamedMacro()
{
    const QLineEdit* nameBox = m_skin.macro.nameBox;
    const MacroLibrary::AddResult result = m_library.addMacro(nameBox ? nameBox->text().toStdString() : std::string());
    switch (result.status) {
    case MacroLibrary::AddStatus::Added:
        break;
    case MacroLibrary::AddStatus::EmptyName:
        Q_EMIT messageForUser(translated(kEnterMacroNameText));
        break;
    case MacroLibrary::AddStatus::UnusableName:
        refuseName(m_library.checkName(result.name));
        break;
    case MacroLibrary::AddStatus::NameTooLong:
        refuseName(MacroNameCheck::TooLong);
        break;
    case MacroLibrary::AddStatus::NotSaved:
        break; // the failed save of the macro shown is told as every failed save is
    case MacroLibrary::AddStatus::NotCreated:
        if (m_callbacks.alerts)
            m_callbacks.alerts->saveFailed(result.path, result.error,
                QCoreApplication::translate("MacroEditor", "No macro was added; the editor keeps the macro it shows."));
        break;
    }
}

void MacroEditor::deleteChosenMacro()
{
    const auto confirm = [this] { return m_callbacks.askWarning && m_callbacks.askWarning(Warning::DeleteMacro); };
    if (m_library.deleteMacro(confirm) == MacroLibrary::DeleteResult::NoMacros && m_callbacks.askWarning)
        m_callbacks.askWarning(Warning::NoMacros);
}

void MacroEditor::setDelayOption(int type)
{
    m_recorder.setDelayOption(type);
}

void MacroEditor::applyNameFilter()
{
    const QLineEdit* filterBox = m_skin.macro.filterBox;
    m_library.setFilter(filterBox ? filterBox->text().toStdString() : std::string());
}

void MacroEditor::takeFileMenuChoice(int item)
{
    if (item == 0) {
        const std::string proposed = m_library.exportFileName();
        if (proposed.empty())
            return;
        const QString chosen = fileDialogs().saveFileName(
            m_window, QString(), desktopFolder() + QLatin1Char('/') + Text(proposed), macroFileFilter());
        if (chosen.isEmpty())
            return;
        const QString path = completedSavePath(m_window, chosen, QStringLiteral("mac"));
        if (path.isEmpty())
            return;
        FileError why;
        if (!m_library.exportMacro(path.toStdString(), &why)) {
            qCWarning(lcStore) << "Cannot export the macro to" << path;
            if (m_callbacks.alerts)
                m_callbacks.alerts->saveFailed(
                    path.toStdString(), why, QCoreApplication::translate("MacroEditor", "The macro was not exported."));
        }
        return;
    }
    if (item != 1)
        return;
    const QString path = fileDialogs().openFileName(m_window, QString(), desktopFolder(), macroFileFilter());
    if (path.isEmpty())
        return;
    const MacroLibrary::ImportResult result = m_library.importMacro(path.toStdString());
    const QString nothingImported = QCoreApplication::translate("MacroEditor", "No macro was imported.");
    switch (result.status) {
    case MacroLibrary::ImportStatus::Imported:
        break;
    case MacroLibrary::ImportStatus::UnusableName:
    case MacroLibrary::ImportStatus::NameTooLong:
        refuseName(m_library.checkName(result.name));
        break;
    case MacroLibrary::ImportStatus::Refused:
        if (m_callbacks.alerts)
            m_callbacks.alerts->refused(path.toStdString(), result.error,
                QCoreApplication::translate("MacroEditor", "a macro file"), nothingImported);
        break;
    case MacroLibrary::ImportStatus::NotCopied:
        qCWarning(lcStore) << "Cannot import" << path << "into the macro folder";
        if (m_callbacks.alerts)
            m_callbacks.alerts->saveFailed(result.target, result.error, nothingImported);
        break;
    }
}

void MacroEditor::refuseName(MacroNameCheck check)
{
    Q_EMIT messageForUser(translated(macroNameMessage(check)));
}

// MacroLibraryView:

void MacroEditor::setNameRows(const std::vector<std::string>& rows)
{
    SkinnedList* list = m_skin.macro.nameList;
    if (!list)
        return;
    list->clear();
    for (const std::string& name : rows)
        list->addRow(Text(name), 0);
}

void MacroEditor::selectNameRow(int row)
{
    if (m_skin.macro.nameList)
        m_skin.macro.nameList->setCurrentRow(row);
}

void MacroEditor::setFilterText(const std::string& text)
{
    if (QLineEdit* filterBox = m_skin.macro.filterBox)
        filterBox->setText(Text(text));
}

void MacroEditor::setMacroButtonText(const std::string& text)
{
    if (auto* button = m_skin.macro.chooser) {
        // The placeholder is the library's own text; a macro's name is shown as it is.
        button->setCaption(text == kNoMacroChosenText ? translated(text) : Text(text));
        button->repaint();
    }
}

void MacroEditor::setNameBoxText(const std::string& text)
{
    if (QLineEdit* nameBox = m_skin.macro.nameBox)
        nameBox->setText(Text(text));
}

void MacroEditor::startKeyUpload()
{
    Q_EMIT keyUploadRequested();
}

void MacroEditor::macroFileNotSaved(const std::string& path, const FileError& why)
{
    qCWarning(lcStore, "Cannot save the macro file %s", path.c_str());
    if (m_callbacks.alerts)
        m_callbacks.alerts->saveFailed(path, why,
            QCoreApplication::translate(
                "MacroEditor", "The macro stays in the editor as it is, and its file keeps what it held before."));
}

// EventListView:

void MacroEditor::clearRows()
{
    if (m_skin.macro.eventList) {
        m_skin.macro.eventList->clear();
        m_skin.macro.eventList->repaint();
    }
}

void MacroEditor::insertRow(int row, const EventRow& content)
{
    if (m_skin.macro.eventList)
        m_skin.macro.eventList->insertRowAt(row, Text(content.text), content.icon);
}

void MacroEditor::removeRow(int row)
{
    if (m_skin.macro.eventList)
        delete m_skin.macro.eventList->takeItem(row);
}

void MacroEditor::replaceRow(int row, const EventRow& content)
{
    if (m_skin.macro.eventList)
        m_skin.macro.eventList->setRow(row, Text(content.text), content.icon);
}

void MacroEditor::selectRow(int row)
{
    SkinnedList* list = m_skin.macro.eventList;
    if (!list)
        return;
    if (row < 0) {
        list->setCurrentRow(-1);
        list->clearSelection();
        return;
    }
    list->setCurrentRow(row);
}

// RecorderView:

void MacroEditor::setEditorControlsEnabled(bool enabled)
{
    const MacroControls& macro = m_skin.macro;
    for (QWidget* control : std::initializer_list<QWidget*> { macro.filterBox, macro.filter, macro.chooser,
             macro.addMacro, macro.deleteMacro, macro.fileMenu, macro.nameBox, macro.delayOptions[0],
             macro.delayOptions[1], macro.delayOptions[2], macro.delayBox, macro.deleteEntry, macro.moveEntryDown,
             macro.moveEntryUp, macro.spares[0], macro.spares[1], macro.clearAllKeys, macro.nameList })
        enable(control, enabled);
    // The page tabs and the profile row: a recording stays on the page and the profile it began in.
    const TitleBarControls& bar = m_skin.titleBar;
    const ProfileControls& profiles = m_skin.profiles;
    for (QWidget* control : std::initializer_list<QWidget*> { bar.keysTab, bar.statisticsTab, bar.lightingTab,
             profiles.importProfile, profiles.exportProfile, profiles.reset, bar.website, bar.minimize, bar.close,
             profiles.profileSlots[0], profiles.profileSlots[1], profiles.profileSlots[2], profiles.application })
        enable(control, enabled);
    for (KeyButton* key : m_skin.keys.keyButtons)
        enable(key, enabled);
}

void MacroEditor::setEventListLocked(bool locked)
{
    if (m_skin.macro.eventList)
        m_skin.macro.eventList->setLocked(locked);
}

void MacroEditor::setModifyEnabled(bool enabled)
{
    enable(m_skin.macro.modifyEntry, enabled);
}

void MacroEditor::setInsertEnabled(bool enabled)
{
    enable(m_skin.macro.insertEntry, enabled);
}

void MacroEditor::setRecordLook(RecordLook look)
{
    if (!m_skin.macro.record)
        return;
    const QString skins = m_programFolder + QStringLiteral("skins/");
    const QString name = look == RecordLook::Stop ? QStringLiteral("Stop") : QStringLiteral("Record");
    const QString normal = skins + name + QStringLiteral(".bmp");
    const QString lit = skins + name + QStringLiteral("1.bmp");
    m_skin.macro.record->setImages(normal, lit, lit, normal);
    m_skin.macro.record->repaint();
}

void MacroEditor::setRecordEnabled(bool enabled)
{
    enable(m_skin.macro.record, enabled);
}

void MacroEditor::focusEventList()
{
    if (m_skin.macro.eventList)
        m_skin.macro.eventList->setFocus();
}

void MacroEditor::showDelayOption(int type)
{
    for (int t = 0; t < 3; ++t) {
        if (auto* button = m_skin.macro.delayOptions[static_cast<size_t>(t)])
            button->setChecked(t == type);
    }
}

void MacroEditor::setDelayBoxEnabled(bool enabled)
{
    enable(m_skin.macro.delayBox, enabled);
}

std::string MacroEditor::delayBoxText() const
{
    const QLineEdit* delayBox = m_skin.macro.delayBox;
    return delayBox ? delayBox->text().toStdString() : std::string("0");
}

RecorderView::PointerTarget MacroEditor::controlUnderPointer() const
{
    const QWidget* under = widgetUnder(pointerPosition());
    if (isOrHolds(m_skin.macro.record, under))
        return PointerTarget::RecordButton;
    if (isOrHolds(m_skin.macro.modifyEntry, under))
        return PointerTarget::ModifyButton;
    return PointerTarget::Other;
}

void MacroEditor::attachKeyboard()
{
    Q_EMIT keyboardAttachRequested();
}

void MacroEditor::detachKeyboard()
{
    Q_EMIT keyboardDetachRequested();
}

} // namespace vexa
