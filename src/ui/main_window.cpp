#include "ui/main_window.h"

#include "core/config/config_model.h"
#include "core/config/config_store.h"
#include "core/config/data_folders.h"
#include "core/config/first_run.h"
#include "core/config/ini_file.h"
#include "ui/closing_save.h"
#include "ui/file_alerts.h"
#include "ui/key_assigner.h"
#include "ui/key_selection.h"
#include "ui/lighting_page.h"
#include "ui/profile_follower.h"
#include "ui/profile_switcher.h"
#include "ui/profile_transfer.h"
#include "platform/drag_channel.h"
#include "ui/statistics_page.h"
#include "widgets/skinned_push_button.h"
#include "widgets/key_button.h"
#include "widgets/skinned_menu.h"
#include "widgets/shaped_button.h"
#include "widgets/warning_dialog.h"
#include "widgets/skinned_list.h"
#include "ui/macro_editor.h"
#include "ui/macro_picker.h"
#include "platform/colors.h"
#include "platform/dialog_seams.h"
#include "system/hook_library.h"
#include "platform/images.h"
#include "platform/queued_before_input.h"
#include "system/service_control.h"
#include "system/device_session.h"
#include "ui/main_skin.h"
#include "core/skin/skin_files.h"
#include "ui/window_painter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

namespace vexa {

namespace {

constexpr int kTitleBarHeight = 80;

/// Closes a pop-up at once; it is deleted only after the event now being delivered has returned,
/// which may be one of the pop-up's own (a row chosen on the press, its release still to come).
template <typename Popup> void dismissPopup(QPointer<Popup>& popup)
{
    if (!popup)
        return;
    popup->hide();
    popup->deleteLater();
    popup = nullptr;
}

constexpr const char* kWindowTitle = "Vexa_Driver_Config";

/// The program's icon from the picture beside the program file, in the sizes window managers and
/// task bars ask for; null when the picture is missing.
QIcon programIcon(const QString& programFolder)
{
    const QImage picture = loadPicture(programFolder + QStringLiteral(VEXA_APPLICATION_ID ".png"));
    QIcon icon;
    if (picture.isNull())
        return icon;
    for (const int size : { 16, 24, 32, 48, 64, 128 })
        icon.addPixmap(QPixmap::fromImage(picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return icon;
}

} // namespace

MainWindow::MainWindow(Options options)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_options(std::move(options))
    , m_alerts(new FileAlerts(this))
    , m_page(Page::Keys)
{
    // What the controls report queued must be handled before the input that follows it.
    keepQueuedCallsBeforeInput();
    if (!m_options.programFolder.endsWith(QLatin1Char('/')))
        m_options.programFolder += QLatin1Char('/');
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_skin = MainSkin::buildSkin(this, m_options.programFolder);
    if (!m_skin->windowRegion.isEmpty())
        setWindowShape(this, m_skin->windowRegion);

    if (m_options.startService)
        m_serviceControl = std::make_unique<ServiceControl>(m_options.programFolder.toStdString());
    m_session = std::make_unique<DeviceSession>(m_options.dataFolder, m_serviceControl.get());
    m_selection = std::make_unique<KeySelection>();
    m_lighting = std::make_unique<LightingPage>(this, *m_skin, *m_session, *m_selection,
        m_options.programFolder.toStdString(), [this](QPoint point) { return frameColorAt(point); });
    m_hooks = std::make_unique<HookLibrary>();
    MacroEditor::Callbacks macroCallbacks;
    macroCallbacks.askWarning = [this](Warning kind) { return askWarning(kind); };
    macroCallbacks.alerts = m_alerts;
    macroCallbacks.keysPageShown = [this] { return m_page == Page::Keys; };
    m_macroEditor = std::make_unique<MacroEditor>(*m_skin, this, macroFolderOf(m_options.dataFolder),
        m_options.programFolder, m_hooks.get(), &m_session->appliedConfig(), std::move(macroCallbacks));
    connect(m_macroEditor.get(), &MacroEditor::keyboardAttachRequested, m_session.get(), &DeviceSession::attach);
    connect(m_macroEditor.get(), &MacroEditor::keyboardDetachRequested, m_session.get(), &DeviceSession::detach);
    connect(m_macroEditor.get(), &MacroEditor::keyUploadRequested, m_session.get(), &DeviceSession::pushKeys);
    connect(m_macroEditor.get(), &MacroEditor::messageForUser, this, &MainWindow::showMessage);
    m_keys = std::make_unique<KeyAssigner>(*m_skin, *m_session, m_macroEditor->macroNames());
    // The hook library reports on its own thread; the recorder takes each report on this one.
    connect(m_hooks.get(), &HookLibrary::keyEvent, m_macroEditor.get(), &MacroEditor::takeHookKey,
        Qt::QueuedConnection);
    connect(m_hooks.get(), &HookLibrary::mouseButton, m_macroEditor.get(), &MacroEditor::takeHookMouse,
        Qt::QueuedConnection);
    connect(m_lighting.get(), &LightingPage::previewRequested, m_session.get(), &DeviceSession::previewLighting,
        Qt::QueuedConnection);
    connect(m_session.get(), &DeviceSession::keyButtonsRefresh, this, [this] { refreshKeyButtons(); });
    m_statistics = std::make_unique<StatisticsPage>(this, *m_skin, *m_session, m_options.programFolder);
    m_profiles = std::make_unique<ProfileTransfer>(
        this, working(), [this] { refreshAfterProfileChange(); }, m_alerts);
    connect(m_session.get(), &DeviceSession::configFileNotSaved, this,
        [this](const std::string& path, const FileError& why) {
            m_alerts->saveFailed(
                path, why, tr("Your changes stay in the window, and the file keeps what it held before."));
        });
    m_profileSwitcher = std::make_unique<ProfileSwitcher>(this, *m_skin, *m_session, m_options.dataFolder, [this] {
        if (m_macroEditor->isRecording())
            return SwitchBlocker::Recording;
        if (DragChannel::instance().isActive() || m_keys->dragSourceKey() >= 0)
            return SwitchBlocker::Dragging;
        if (QApplication::activeModalWidget())
            return SwitchBlocker::ModalDialog;
        return SwitchBlocker::None;
    });
    connect(m_profileSwitcher.get(), &ProfileSwitcher::profileChanged, this, [this] {
        refreshAfterProfileChange();
        update();
    });
    connect(m_profileSwitcher.get(), &ProfileSwitcher::showWindowRequested, this, [this] { bringToFront(); });
    connect(m_profileSwitcher.get(), &ProfileSwitcher::quitRequested, this, [this] { runCommand(Command::SaveAndClose); });
    connect(m_profileSwitcher.get(), &ProfileSwitcher::messageForUser, this, &MainWindow::showMessage,
        Qt::QueuedConnection);
    buildCommandTable();
    connectControls();
}

MainWindow::~MainWindow()
{
    shutdown();
}

ConfigData& MainWindow::working()
{
    return m_session->workingConfig();
}

void MainWindow::initialize()
{
    setWindowIcon(programIcon(m_options.programFolder));
    installDefaultsOnFirstRun(m_options.programFolder.toStdString(), m_options.dataFolder);
    removeInterruptedSaves(m_options.dataFolder, std::chrono::system_clock::now());

    m_hooks->load(m_options.hookLibraryPath.empty() ? HookLibrary::libraryPath(m_options.programFolder.toStdString())
                                                    : m_options.hookLibraryPath);
    m_macroEditor->loadLibrary();

    ConfigData& applied = m_session->appliedConfig();
    setInitialValues(applied);
    // A config.ini that exists but cannot be read is kept as it is: the user decides at the close.
    if (const FileError unread = loadConfig(m_session->configPath(), applied); unread.failed()) {
        m_session->holdBackConfigFile(unread);
        m_alerts->configNotRead(m_session->configPath(), unread);
    }
    working() = applied;
    validateConfig(working());
    applied = working();
    m_profileSwitcher->start(windowIcon());

    showPage(Page::Keys);
    m_lighting->showProfile();
    refreshKeyButtons();
    m_statistics->syncOsdSwitch();
    m_statistics->showTabIfRequested(m_options.dataFolder);
    setWindowTitle(QString::fromLatin1(kWindowTitle));

    // The service start waits for the service's state file; it runs beside the window so that the
    // window shows at once. Until the link runs, every request is simply not sent.
    if (m_options.startService)
        m_serviceStart = std::thread([this] { m_session->start(m_options.linkOptions); });
}

const std::vector<std::string>& MainWindow::macroNames() const
{
    return m_macroEditor->macroNames();
}

void MainWindow::waitForServiceStart()
{
    if (m_serviceStart.joinable())
        m_serviceStart.join();
}

void MainWindow::shutdown()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_lighting->stopColorPoll();
    closeMenus();
    waitForServiceStart();
    m_session->shutdown();
}

void MainWindow::endDialog(int result)
{
    if (m_ended)
        return;
    m_ended = true;
    m_result = result;
    hide();
    Q_EMIT finished(result);
}

void MainWindow::closeMenus()
{
    if (m_menu) {
        dismissPopup(m_menu);
        m_menuKind.reset();
    }
    dismissPopup(m_macroMenu);
}

void MainWindow::clearSelection()
{
    m_selection->clear();
}

void MainWindow::buildCommandTable()
{
    const TitleBarControls& bar = m_skin->titleBar;
    const ProfileControls& profiles = m_skin->profiles;
    const MacroControls& macro = m_skin->macro;
    const StatisticsControls& statistics = m_skin->statistics;
    const LightingControls& lighting = m_skin->lighting;
    constexpr ClearsSelection yes = ClearsSelection::Yes;
    constexpr ClearsSelection no = ClearsSelection::No;

    m_commands = {
        { nullptr, Command::SaveAndClose },
        { bar.website, Command::OpenWebSite },
        { bar.minimize, Command::Minimize },
        { bar.close, Command::CloseWithoutSaving },
        { bar.keysTab, Command::ShowKeys },
        { bar.statisticsTab, Command::ShowStatistics },
        { bar.lightingTab, Command::ShowLighting },
        { profiles.importProfile, Command::ImportProfile },
        { profiles.exportProfile, Command::ExportProfile },
        { profiles.reset, Command::ResetProfile },
        { statistics.osdSwitch, Command::ToggleOsd },
        { statistics.startStop, Command::ToggleStatistics },
        { macro.filter, Command::FilterMacros },
        { macro.chooser, Command::ToggleMacroPicker },
        { macro.modifyEntry, Command::ModifyEntry },
        { macro.deleteEntry, Command::DeleteEntry },
        { macro.moveEntryDown, Command::MoveEntryDown },
        { macro.moveEntryUp, Command::MoveEntryUp },
        { macro.insertEntry, Command::InsertEntry },
        { macro.addMacro, Command::AddMacro },
        { macro.deleteMacro, Command::DeleteMacro },
        { macro.fileMenu, Command::ShowMacroFileMenu },
        { macro.clearAllKeys, Command::ClearAllKeys },
        { macro.record, Command::StopRecording },
        { lighting.effect, Command::ShowEffectMenu, yes },
        { lighting.direction, Command::ShowDirectionMenu, yes },
        { lighting.brightnessUp, Command::BrightnessUp, yes },
        { lighting.brightnessDown, Command::BrightnessDown, yes },
        { lighting.speedUp, Command::SpeedUp, yes },
        { lighting.speedDown, Command::SpeedDown, yes },
        { lighting.applyEffect, Command::ChooseEffect },
        { lighting.save, Command::ApplyLighting, yes },
        { lighting.revert, Command::RevertLighting, yes },
        { lighting.defaults, Command::LightingDefaults, yes },
        { lighting.clearColors, Command::ClearSelectedColors },
        { profiles.application, Command::BindApplication },
        { profiles.traySwitch, Command::ToggleTray },
    };
    // The rows of controls that come in sets carry their place in the set.
    for (int i = 0; i < 3; ++i) {
        const size_t at = static_cast<size_t>(i);
        m_commands.push_back({ macro.delayOptions[at], Command::ChooseDelayOption, no, i });
        m_commands.push_back({ lighting.colorDown[at], Command::NumberDown, no, i });
        m_commands.push_back({ lighting.colorUp[at], Command::NumberUp, no, i });
    }
    for (int i = 0; i < 2; ++i)
        m_commands.push_back(
            { lighting.positionSwitches[static_cast<size_t>(i)], Command::ToggleExtraPosition, no, i });
    for (int i = 0; i < 7; ++i)
        m_commands.push_back({ lighting.presets[static_cast<size_t>(i)], Command::ChoosePreset, no, i });
    for (int p = 0; p < kProfileCount; ++p)
        m_commands.push_back({ profiles.profileSlots[static_cast<size_t>(p)], Command::ChooseProfile, no, p });
}

void MainWindow::connectControls()
{
    for (SkinnedButton* button : findChildren<SkinnedButton*>(Qt::FindDirectChildrenOnly))
        connectButton(button);
    for (ShapedButton* button : findChildren<ShapedButton*>(Qt::FindDirectChildrenOnly))
        connect(button, &ShapedButton::activated, this, [this, button] { runCommand(button); });
    for (SkinnedList* list : { m_skin->macro.nameList, m_skin->macro.eventList, m_skin->lighting.effectList })
        connectList(list);
    if (SkinnedList* names = m_skin->macro.nameList)
        connect(names, &SkinnedList::rowClicked, this, [this](int row) { m_macroEditor->nameRowClicked(row); },
            Qt::QueuedConnection);
    if (SkinnedList* entries = m_skin->macro.eventList)
        connect(entries, &SkinnedList::delayEdited, this,
            [this](int value, int row) { m_macroEditor->delayEdited(value, row); }, Qt::QueuedConnection);
}

void MainWindow::connectButton(SkinnedButton* button)
{
    connect(button, &SkinnedButton::activated, this, [this, button] { runCommand(button); });
    // The steps of a drag are answered while the drag runs.
    connect(button, &SkinnedButton::dragBegan, this, [this](int key) { m_keys->dragBegan(key); });
    connect(button, &SkinnedButton::dragHovered, this, [this](int number, int key) { m_keys->dragHovered(number, key); });
    connect(button, &SkinnedButton::dragLeft, this, [this](int key) { m_keys->dragLeft(key); });
    // What happened is handled after the input that caused it.
    connect(button, &SkinnedButton::numberDropped, this,
        [this](int number, int key) { m_keys->numberDropped(number, key); }, Qt::QueuedConnection);
    connect(button, &SkinnedButton::dragEnded, this,
        [this, button](bool clickFollows) {
            m_suppressed = clickFollows ? button : nullptr;
            m_keys->dragEnded();
        },
        Qt::QueuedConnection);
    connect(button, &SkinnedButton::pointerMoved, this, [this](QPoint globalPos) { pointerMovedTo(mapFromGlobal(globalPos)); },
        Qt::QueuedConnection);
}

void MainWindow::connectList(SkinnedList* list)
{
    if (!list)
        return;
    connect(list, &SkinnedList::dragEnded, this,
        [this, list](bool dropTaken) {
            m_suppressed = dropTaken ? list : nullptr;
            m_keys->dragEnded();
        },
        Qt::QueuedConnection);
}

void MainWindow::runCommand(QWidget* control)
{
    closeMenus();
    // The click that ends a drag on a button is not a command. A command from no control never
    // matches: only a control that ended a drag is suppressed.
    if (control && control == m_suppressed) {
        m_suppressed = nullptr;
        return;
    }
    const auto row = std::find_if(
        m_commands.begin(), m_commands.end(), [control](const CommandRow& r) { return r.control == control; });
    if (row != m_commands.end())
        runRow(*row);
}

void MainWindow::runCommand(Command command)
{
    closeMenus();
    const auto row = std::find_if(
        m_commands.begin(), m_commands.end(), [command](const CommandRow& r) { return r.command == command; });
    if (row != m_commands.end())
        runRow(*row);
}

void MainWindow::runRow(const CommandRow& row)
{
    perform(row.command, row.argument);
    if (row.clearsSelection == ClearsSelection::Yes)
        clearSelection();
}

void MainWindow::perform(Command command, int argument)
{
    switch (command) {
    case Command::SaveAndClose:
        return saveAndClose();
    case Command::OpenWebSite:
        return openWebSite();
    case Command::Minimize:
        return showMinimized();
    case Command::CloseWithoutSaving:
        if (m_profileSwitcher->hidesToTray())
            return hide(); // the program keeps following the window in front from the tray
        return endDialog(ClosedWithoutSaving);
    case Command::ShowKeys:
        return switchPage(Page::Keys);
    case Command::ShowStatistics:
        return switchPage(Page::Statistics);
    case Command::ShowLighting:
        return switchPage(Page::Lighting);
    case Command::ImportProfile:
        return m_profiles->importProfile();
    case Command::ExportProfile:
        return m_profiles->exportProfile();
    case Command::ResetProfile:
        return resetProfile();
    case Command::ToggleOsd:
        return m_statistics->toggleOsd();
    case Command::ToggleStatistics:
        return m_statistics->toggle();
    case Command::FilterMacros:
        return m_macroEditor->applyNameFilter();
    case Command::ToggleMacroPicker:
        return toggleMacroPicker();
    case Command::ModifyEntry:
        return m_macroEditor->editSelectedStep();
    case Command::DeleteEntry:
        return m_macroEditor->deleteSelectedStep();
    case Command::MoveEntryDown:
        return m_macroEditor->moveSelectedStepDown();
    case Command::MoveEntryUp:
        return m_macroEditor->moveSelectedStepUp();
    case Command::InsertEntry:
        return m_macroEditor->insertAtSelectedStep();
    case Command::ChooseDelayOption:
        return m_macroEditor->setDelayOption(argument);
    case Command::AddMacro:
        return m_macroEditor->addNamedMacro();
    case Command::DeleteMacro:
        return m_macroEditor->deleteChosenMacro();
    case Command::ShowMacroFileMenu:
        return showMenu(m_skin->macro.fileMenu, MenuKind::MacroFile);
    case Command::ClearAllKeys:
        return clearAllKeys();
    case Command::StopRecording:
        return m_macroEditor->toggleRecording();
    case Command::ShowEffectMenu:
        return showMenu(m_skin->lighting.effect, MenuKind::Effect);
    case Command::ShowDirectionMenu:
        if (m_lighting->offersDirections())
            showMenu(m_skin->lighting.direction, MenuKind::Direction);
        return;
    case Command::BrightnessUp:
        return m_lighting->stepSlider(LightingSlider::Brightness, +1);
    case Command::BrightnessDown:
        return m_lighting->stepSlider(LightingSlider::Brightness, -1);
    case Command::SpeedUp:
        return m_lighting->stepSlider(LightingSlider::Speed, +1);
    case Command::SpeedDown:
        return m_lighting->stepSlider(LightingSlider::Speed, -1);
    case Command::NumberDown:
        return m_lighting->stepColorPart(argument, -1);
    case Command::NumberUp:
        return m_lighting->stepColorPart(argument, +1);
    case Command::ChooseEffect:
        return m_lighting->takeListedEffect();
    case Command::ApplyLighting:
        return m_lighting->save();
    case Command::RevertLighting:
        if (askWarning(Warning::RevertLighting))
            m_lighting->revert();
        return;
    case Command::LightingDefaults:
        return m_lighting->restoreDefaults();
    case Command::ClearSelectedColors:
        return m_lighting->clearSelectedColors();
    case Command::ToggleExtraPosition:
        return m_lighting->togglePositionSwitch(argument);
    case Command::ChoosePreset:
        return m_lighting->choosePreset(argument);
    case Command::ChooseProfile:
        return m_profileSwitcher->chooseByHand(argument);
    case Command::BindApplication:
        return m_profileSwitcher->editBinding();
    case Command::ToggleTray:
        return m_profileSwitcher->toggleTray();
    }
}

void MainWindow::saveAndClose()
{
    if (saveForClose(*m_session, m_profileSwitcher->follower().profilesInMemory(), *m_alerts)) {
        endDialog(Saved);
        return;
    }
    // The user stays, maybe after a Quit from the tray: the window is where to go on.
    show();
    raise();
    activateWindow();
}

void MainWindow::openWebSite()
{
    const QUrl url(webSite());
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return;
    const bool opened = m_options.openUrl ? m_options.openUrl(url) : QDesktopServices::openUrl(url);
    if (!opened)
        m_alerts->inform(tr("No web browser could open the maker's website, whose address is:") + QLatin1Char('\n')
            + url.toString());
}

void MainWindow::clearAllKeys()
{
    for (KeyAssignment& key : currentProfile(working()).keys)
        key = KeyAssignment {};
    refreshKeyButtons();
    m_session->pushKeys();
}

void MainWindow::switchPage(Page page)
{
    if (m_page == page) {
        // The tab is a toggle and its release has just flipped it off: the page shown keeps its
        // highlighted tab, and nothing else changes.
        m_skin->checkTabs(page);
        return;
    }
    m_page = page;
    showPage(page);
}

void MainWindow::showPage(Page page)
{
    m_skin->showPageGroups(page);
    m_lighting->setShown(page == Page::Lighting);
    update();
}

void MainWindow::showMenu(QWidget* anchor, MenuKind kind)
{
    if (!anchor)
        return;
    const QPoint bottomLeft = anchor->mapToGlobal(QPoint(0, anchor->height()));
    dismissPopup(m_menu);
    m_menuKind = kind;
    // The items' captions are the skin strings from `first` to `last`.
    int first = 0;
    int last = 9;
    QString normal = QStringLiteral("menu_normal.png");
    QString over = QStringLiteral("menu_over.png");
    if (kind == MenuKind::Direction) {
        first = 10;
        last = 11;
        normal = QStringLiteral("menu_normal1.png");
        over = QStringLiteral("menu_over1.png");
    } else if (kind == MenuKind::MacroFile) {
        first = 20;
        last = 21;
        normal = QStringLiteral("macro_normal.png");
        over = QStringLiteral("macro_over.png");
    }
    const QString skins = m_options.programFolder + QStringLiteral("skins/");
    auto* menu = new SkinnedMenu(this);
    // Closed by a click outside or Escape, the menu is deleted later by close(), as dismissPopup does.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setPictures(skins + normal, skins + over, skins + over, skins + normal);
    menu->setPosition(bottomLeft);
    const std::string folder = m_options.programFolder.toStdString();
    for (int i = first; i <= last; ++i)
        menu->addItem(QString::fromStdString(getSkinString(folder, i)), i);
    connect(menu, &SkinnedMenu::chosen, this, &MainWindow::onMenuChosen, Qt::QueuedConnection);
    menu->createAndShow();
    m_menu = menu;
}

void MainWindow::refreshKeyButtons()
{
    m_keys->refreshKeyButtons();
    // Whenever the keys come from the configuration, recording starts over with real time.
    m_macroEditor->restartWithRealTime();
}

void MainWindow::refreshAfterProfileChange()
{
    m_lighting->followProfile();
    refreshKeyButtons();
    m_statistics->syncOsdSwitch();
}

bool MainWindow::askWarning(Warning kind)
{
    const int number = static_cast<int>(kind);
    WarningDialog dialog(this, number, WarningDialog::loadSkin(m_options.programFolder, number));
    return dialog.runModal() == WarningDialog::Ok;
}

void MainWindow::resetProfile()
{
    if (!askWarning(Warning::ResetProfile))
        return;
    resetProfileToDefaults(working(), working().Profile);
    update();
    m_session->applyProfile(Commit::No);
    refreshAfterProfileChange();
}

void MainWindow::toggleMacroPicker()
{
    if (m_macroMenu) {
        dismissPopup(m_macroMenu);
        return;
    }
    QWidget* anchor = m_skin->macro.chooser;
    if (!anchor)
        return;
    // Opening stops any recording and rescans the folder, so the menu lists the files as they are.
    if (!m_macroEditor->prepareNameMenu()) {
        askWarning(Warning::NoMacros);
        return;
    }
    std::vector<QString> names;
    for (const std::string& name : macroNames())
        names.push_back(QString::fromStdString(name));
    const QImage background
        = loadPicture(m_options.programFolder + QStringLiteral("skins/") + MacroPicker::backgroundFile(),
            devicePixelRatioF());
    m_macroMenu = new MacroPicker(this, anchor->mapToGlobal(QPoint(0, anchor->height())), names, background);
    m_macroMenu->setAttribute(Qt::WA_DeleteOnClose); // as the skinned menu
    connect(m_macroMenu, &MacroPicker::macroChosen, this, &MainWindow::chooseMacro, Qt::QueuedConnection);
}

void MainWindow::showMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    runModalDialog(box);
}

QString MainWindow::webSite() const
{
    const std::string key = "WebSite";
    std::string address = IniFile(configFileOf(m_options.dataFolder)).readString("Setting", key, "");
    if (address.empty())
        address = IniFile(m_options.programFolder.toStdString() + "config.ini").readString("Setting", key, "");
    return QString::fromStdString(address);
}

void MainWindow::chooseMacro(int row)
{
    dismissPopup(m_macroMenu);
    m_macroEditor->chooseFromNameMenu(row);
}

void MainWindow::onMenuChosen(int item)
{
    const std::optional<MenuKind> kind = m_menuKind;
    closeMenus();
    if (kind == MenuKind::Effect) {
        m_lighting->chooseEffect(item);
    } else if (kind == MenuKind::Direction) {
        m_lighting->chooseDirection(item);
    } else if (kind == MenuKind::MacroFile) {
        m_macroEditor->takeFileMenuChoice(item);
    }
    m_menuKind.reset();
}

std::optional<QColor> MainWindow::frameColorAt(QPoint point) const
{
    // The frame's pixel under the point, at the frame's scale.
    const QPoint pixel = (QPointF(point) * m_frame.devicePixelRatio()).toPoint();
    if (m_frame.isNull() || !m_frame.rect().contains(pixel))
        return std::nullopt;
    return QColor(m_frame.pixel(pixel));
}

void MainWindow::leftPressAt(QPoint point, bool control)
{
    closeMenus();
    const bool takenByPage = m_lighting->pressAt(point, control);
    if (!takenByPage && point.y() <= kTitleBarHeight && windowHandle())
        windowHandle()->startSystemMove();
}

void MainWindow::pointerMovedTo(QPoint point)
{
    m_lighting->pointerMovedTo(point);
}

void MainWindow::leftReleaseAt(QPoint point)
{
    m_lighting->releaseAt(point);
}

bool MainWindow::event(QEvent* event)
{
    // The window went to a screen of another scale: the pictures follow it, decoded beside the
    // window while it shows the ones it has, and the window paints again once they are cut.
    bool scaleMayHaveChanged = event->type() == QEvent::ScreenChangeInternal;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    scaleMayHaveChanged = scaleMayHaveChanged || event->type() == QEvent::DevicePixelRatioChange;
#endif
    if (scaleMayHaveChanged && m_skin)
        m_skin->followDevicePixelRatio(devicePixelRatioF(), [this] { update(); });
    return QWidget::event(event);
}

void MainWindow::paintEvent(QPaintEvent*)
{
    // The frame has the screen's pixels, so that the skin's @2x pictures keep their detail.
    const qreal ratio = devicePixelRatioF();
    if (logicalSize(m_frame) != size() || m_frame.devicePixelRatio() != ratio) {
        m_frame = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_RGB32);
        m_frame.setDevicePixelRatio(ratio);
    }
    paintWindow(m_frame, *m_skin, m_page, currentProfile(working()), m_selection->flags());
    if (m_page == Page::Statistics)
        m_statistics->paint(m_frame);
    QPainter painter(this);
    painter.drawImage(0, 0, m_frame);
    const KeySelection& s = *m_selection;
    if (s.bandActive && !s.bandStart.isNull() && !s.bandCorner.isNull()) {
        painter.setPen(QPen(fromColorRef(0x0000FF), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(s.bandStart, s.bandCorner).normalized());
    }
}

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftPressAt(event->position().toPoint(), event->modifiers() & Qt::ControlModifier);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    pointerMovedTo(event->position().toPoint());
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftReleaseAt(event->position().toPoint());
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Neither Enter nor Escape ever closes the window.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void MainWindow::bringToFront(const QString& activationToken)
{
    // Qt's Wayland platform hands this token to the compositor with the next activation.
    if (!activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toLatin1());
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // With the tray icon shown, closing only hides the window.
    if (!m_ended && m_profileSwitcher->hidesToTray()) {
        hide();
        event->ignore();
        return;
    }
    // The system's close request saves, applies, then ends; unless the user chose to stay.
    if (!m_ended)
        runCommand(Command::SaveAndClose);
    event->setAccepted(m_ended);
}

} // namespace vexa
