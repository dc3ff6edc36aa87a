#include "ui/main_window.h"

#include "core/config/config_model.h"
#include "core/config/config_store.h"
#include "core/config/data_folders.h"
#include "core/config/first_run.h"
#include "core/config/ini_file.h"
#include "ui/key_assigner.h"
#include "ui/key_selection.h"
#include "ui/lighting_page.h"
#include "ui/profile_switcher.h"
#include "ui/profile_transfer.h"
#include "platform/drag_channel.h"
#include "ui/statistics_page.h"
#include "widgets/skinned_push_button.h"
#include "widgets/key_button.h"
#include "widgets/skinned_menu.h"
#include "widgets/image_slider.h"
#include "widgets/shaped_button.h"
#include "widgets/warning_dialog.h"
#include "widgets/skinned_list.h"
#include "ui/macro_editor.h"
#include "ui/macro_picker.h"
#include "platform/colors.h"
#include "platform/dialog_seams.h"
#include "system/hook_library.h"
#include "platform/images.h"
#include "system/service_control.h"
#include "platform/window_messages.h"
#include "system/device_session.h"
#include "ui/main_skin.h"
#include "core/skin/skin_files.h"
#include "ui/window_painter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <utility>

namespace vexa {

namespace {

constexpr uint32_t WM_LBUTTONDOWN = 0x201;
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

QPoint unpackPoint(intptr_t lParam)
{
    return QPoint(static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF));
}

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
    , m_page(PAGE_KEYS)
{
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
    m_lighting = std::make_unique<LightingPage>(
        this, *m_skin, m_session->workingConfig(), *m_selection, m_options.programFolder.toStdString(), m_page);
    m_hooks = std::make_unique<HookLibrary>();
    MacroEditor::Callbacks macroCallbacks;
    macroCallbacks.sendServiceCommand = [this](uint16_t command) { m_session->link().send(command); };
    macroCallbacks.startKeyUpload = [this] { m_session->pushKeys(); };
    macroCallbacks.askWarning = [this](int kind) { return askWarning(kind); };
    macroCallbacks.showMessage = [this](const QString& text) { showMessage(text); };
    macroCallbacks.keysPageShown = [this] { return m_page == PAGE_KEYS; };
    m_macroEditor = std::make_unique<MacroEditor>(*m_skin, this, MacroFolder(m_options.dataFolder),
        m_options.programFolder, m_hooks.get(), &m_session->appliedConfig(), std::move(macroCallbacks));
    m_keys = std::make_unique<KeyAssigner>(*m_skin, *m_session, m_macroEditor->library().MacroNames());
    // The hook library reports on its own thread; the recorder takes each report on this one.
    connect(
        m_hooks.get(), &HookLibrary::keyEvent, this,
        [this](const HookKeyEvent& event) { m_macroEditor->recorder().onHookKey(event); }, Qt::QueuedConnection);
    connect(
        m_hooks.get(), &HookLibrary::mouseButton, this,
        [this](const HookMouseEvent& event) { m_macroEditor->recorder().onHookMouse(event); }, Qt::QueuedConnection);
    m_colorPoll.setInterval(COLOR_POLL_MS);
    connect(&m_colorPoll, &QTimer::timeout, this, [this] { m_lighting->colorPoll(); });
    // A slider move before any pick picks in the middle of the picker, never outside it.
    m_pickerX = m_skin->colorPicker.center().x();

    connect(m_lighting.get(), &LightingPage::previewRequested, m_session.get(), &DeviceSession::previewLighting,
        Qt::QueuedConnection);
    connectSliders();
    connect(m_session.get(), &DeviceSession::keyButtonsRefresh, this, [this] { refreshKeyButtons(); });
    connect(m_session.get(), &DeviceSession::lightingPageRefresh, this,
        [this] { m_lighting->refreshLightingPage(LightingPage::Caller::Window); });
    m_statistics = std::make_unique<StatisticsPage>(this, *m_skin, *m_session, m_options.programFolder);
    m_profiles = std::make_unique<ProfileTransfer>(this, working(), [this] { refreshAfterProfileChange(); });
    m_profileSwitcher = std::make_unique<ProfileSwitcher>(this, *m_skin, *m_session, m_options.dataFolder, [this] {
        if (m_macroEditor->recorder().recorderMode() != MacroRecorder::Idle)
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
    connect(m_profileSwitcher.get(), &ProfileSwitcher::showWindowRequested, this, [this] {
        show();
        raise();
        activateWindow();
    });
    connect(m_profileSwitcher.get(), &ProfileSwitcher::quitRequested, this, [this] { runCommand(nullptr); });
    buildCommandTable();
}

MainWindow::~MainWindow()
{
    OnDestroy();
}

ConfigData& MainWindow::working()
{
    return m_session->workingConfig();
}

bool MainWindow::initialize()
{
    setWindowIcon(programIcon(m_options.programFolder));
    installDefaultsOnFirstRun(m_options.programFolder.toStdString(), m_options.dataFolder);

    m_hooks->load(m_options.hookLibraryPath.empty() ? HookLibrary::libraryPath(m_options.programFolder.toStdString())
                                                    : m_options.hookLibraryPath);
    m_macroEditor->library().scanMacroFolder();

    ConfigData& applied = m_session->appliedConfig();
    setInitialValues(applied);
    LoadConfig(ConfigFilePath(m_options.dataFolder), applied);
    working() = applied;
    validateConfig(working());
    applied = working();
    m_profileSwitcher->start(windowIcon());

    showPage(PAGE_KEYS);
    m_lighting->refreshLightingPage(LightingPage::Caller::Window);
    refreshKeyButtons();
    m_statistics->syncOsdSwitch();
    m_statistics->showTabIfRequested(m_options.dataFolder);
    setWindowTitle(QString::fromLatin1(kWindowTitle));

    // The service start waits for the service's state file; it runs beside the window so that the
    // window shows at once. Until the link runs, every request is simply not sent.
    if (m_options.startService)
        m_serviceStart = std::thread([this] { m_session->start(m_options.linkOptions); });
    return true;
}

const std::vector<std::string>& MainWindow::MacroNames() const
{
    return m_macroEditor->library().MacroNames();
}

void MainWindow::waitForServiceStart()
{
    if (m_serviceStart.joinable())
        m_serviceStart.join();
}

void MainWindow::OnDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_colorPoll.stop();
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
        m_menuKind = -1;
    }
    dismissPopup(m_macroMenu);
}

void MainWindow::clearSelection()
{
    m_selection->clear();
}

void MainWindow::buildCommandTable()
{
    auto main = [this](int key) { return m_skin->control(SkinFile::Main, key); };
    auto macro = [this](int key) { return m_skin->control(SkinFile::Macro, key); };
    auto advance = [this](int key) { return m_skin->control(SkinFile::Advance, key); };
    auto color = [this](int key) { return m_skin->control(SkinFile::Color, key); };

    m_commands = {
        { nullptr,
            [this] {
                m_session->applyProfile(Commit::Yes);
                endDialog(IDOK);
            },
            false },
        { main(17),
            [this] {
                const QUrl url(webSite());
                if (url.isValid()
                    && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))) {
                    if (m_options.openUrl)
                        m_options.openUrl(url);
                    else
                        QDesktopServices::openUrl(url);
                }
            },
            false },
        { main(18), [this] { showMinimized(); }, false },
        { main(19),
            [this] {
                if (m_profileSwitcher->hidesToTray())
                    hide(); // the program keeps following the window in front from the tray
                else
                    endDialog(IDCANCEL);
            },
            false },
        { main(10), [this] { switchPage(PAGE_KEYS); }, false },
        { main(11), [this] { switchPage(PAGE_ADVANCED); }, false },
        { main(12), [this] { switchPage(PAGE_LIGHTING); }, false },
        { main(14), [this] { m_profiles->importProfile(); }, false },
        { main(15), [this] { m_profiles->exportProfile(); }, false },
        { main(16), [this] { resetProfile(); }, false },
        { advance(1), [this] { m_statistics->toggleOsd(); }, false },
        { advance(2), [this] { m_statistics->toggle(); }, false },
        { macro(17), [this] { m_macroEditor->onFilter(); }, false },
        { macro(9), [this] { toggleMacroNameMenu(); }, false },
        { macro(1), [this] { m_macroEditor->onModify(); }, false },
        { macro(2), [this] { m_macroEditor->onDeleteEntry(); }, false },
        { macro(3), [this] { m_macroEditor->onMoveDown(); }, false },
        { macro(4), [this] { m_macroEditor->onMoveUp(); }, false },
        { macro(5), [this] { m_macroEditor->onInsert(); }, false },
        { macro(11), [this] { m_macroEditor->onDelayOption(0); }, false },
        { macro(12), [this] { m_macroEditor->onDelayOption(1); }, false },
        { macro(13), [this] { m_macroEditor->onDelayOption(2); }, false },
        { macro(6), [this] { m_macroEditor->onAdd(); }, false },
        { macro(7), [this] { m_macroEditor->onDelete(); }, false },
        { macro(8), [this] { showBitmapMenu(m_skin->control(SkinFile::Macro, 8), 20); }, false },
        { macro(20),
            [this] {
                for (KeyAssignment& key : currentProfile(working()).keys)
                    key = KeyAssignment {};
                refreshKeyButtons();
                m_session->pushKeys();
            },
            false },
        { macro(15), [this] { m_macroEditor->onRecordStop(); }, false },
        { color(1), [this] { showBitmapMenu(m_skin->control(SkinFile::Color, 1), 0); }, true },
        { color(2),
            [this] {
                if (currentProfile(working()).LedStyle == 2)
                    showBitmapMenu(m_skin->control(SkinFile::Color, 2), 10);
            },
            true },
        { color(32), [this] { stepBrightness(+1); }, true },
        { color(31), [this] { stepBrightness(-1); }, true },
        { color(42), [this] { stepSpeed(+1); }, true },
        { color(41), [this] { stepSpeed(-1); }, true },
        { color(15), [this] { stepNumber(13, -1); }, false },
        { color(14), [this] { stepNumber(13, +1); }, false },
        { color(18), [this] { stepNumber(16, -1); }, false },
        { color(17), [this] { stepNumber(16, +1); }, false },
        { color(21), [this] { stepNumber(19, -1); }, false },
        { color(20), [this] { stepNumber(19, +1); }, false },
        { color(27), [this] { chooseEffect(); }, false },
        { color(28), [this] { m_session->pushLighting(Commit::Yes); }, true },
        { color(29), [this] { revertLighting(); }, true },
        { color(30),
            [this] {
                setLightingDefaults(currentProfile(working()));
                m_lighting->refreshLightingPage(LightingPage::Caller::Window);
                m_lighting->postPreview();
            },
            true },
        { color(25), [this] { clearSelectedColors(); }, false },
        { main(4), [this] { toggleExtraPosition(4, KEY_COUNT); }, false },
        { main(5), [this] { toggleExtraPosition(5, KEY_COUNT + 1); }, false },
    };
    for (int i = 0; i < 7; ++i)
        m_commands.push_back({ color(5 + i), [this, i] { choosePreset(i); }, false });
    for (int p = 0; p < PROFILE_COUNT; ++p)
        m_commands.push_back({ main(SLOT_KEY_FIRST + p), [this, p] { m_profileSwitcher->chooseByHand(p); }, false });
    m_commands.push_back({ main(APP_BINDING_KEY), [this] { m_profileSwitcher->editBinding(); }, false });
    m_commands.push_back({ main(TRAY_SWITCH_KEY), [this] { m_profileSwitcher->toggleTray(); }, false });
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
    for (const Command& command : m_commands) {
        if (command.control != control)
            continue;
        command.action();
        if (command.clearsSelection)
            clearSelection();
        return;
    }
}

void MainWindow::switchPage(int page)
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

void MainWindow::showPage(int page)
{
    m_colorPoll.stop();
    if (page == PAGE_LIGHTING)
        m_colorPoll.start();
    m_skin->showPageGroups(page);
    if (page == PAGE_LIGHTING)
        m_lighting->showGroups();
    update();
}

void MainWindow::showBitmapMenu(QWidget* anchor, int kind)
{
    if (!anchor)
        return;
    const QPoint bottomLeft = anchor->mapToGlobal(QPoint(0, anchor->height()));
    dismissPopup(m_menu);
    m_menuKind = kind;
    int first = kind;
    int last = 9;
    QString normal = QStringLiteral("menu_normal.png");
    QString over = QStringLiteral("menu_over.png");
    if (kind == 10) {
        last = 11;
        normal = QStringLiteral("menu_normal1.png");
        over = QStringLiteral("menu_over1.png");
    } else if (kind == 20) {
        last = 21;
        normal = QStringLiteral("macro_normal.png");
        over = QStringLiteral("macro_over.png");
    }
    const QString skins = m_options.programFolder + QStringLiteral("skins/");
    auto* menu = new SkinnedMenu(this);
    menu->setPictures(skins + normal, skins + over, skins + over, skins + normal);
    menu->setPosition(bottomLeft);
    const std::string folder = m_options.programFolder.toStdString();
    for (int i = first; i <= last; ++i)
        menu->addItem(QString::fromStdString(getSkinString(folder, i)), i);
    menu->createAndShow();
    m_menu = menu;
}

void MainWindow::refreshKeyButtons()
{
    m_keys->refreshKeyButtons();
    // Whenever the keys come from the configuration, recording starts over with real time.
    m_macroEditor->recorder().setDelayOption(0);
}

void MainWindow::refreshAfterProfileChange()
{
    m_lighting->refreshLightingPage(LightingPage::Caller::Window);
    refreshKeyButtons();
    m_statistics->syncOsdSwitch();
}

void MainWindow::stepBrightness(int delta)
{
    ProfileData& p = currentProfile(working());
    // 64 bits: an imported profile may hold any 32-bit value.
    int64_t position = 255 - int64_t { p.LedIntensity };
    if (delta > 0 ? position >= 255 : position <= 0)
        return;
    position += delta;
    if (m_skin->brightnessSlider)
        m_skin->brightnessSlider->setValueOrMinimum(static_cast<int>(std::clamp<int64_t>(position, 0, 255)));
    p.LedIntensity = static_cast<int32_t>(255 - position);
    m_lighting->postPreview();
}

void MainWindow::stepSpeed(int delta)
{
    ProfileData& p = currentProfile(working());
    int64_t position = 6 - int64_t { p.LedSpeed };
    if (delta > 0 ? position >= 5 : position <= 1)
        return;
    position += delta;
    if (m_skin->speedSlider)
        m_skin->speedSlider->setValueOrMinimum(static_cast<int>(std::clamp<int64_t>(position, 1, 5)));
    p.LedSpeed = static_cast<int32_t>(6 - position);
    m_lighting->postPreview();
}

void MainWindow::stepNumber(int editKey, int delta)
{
    QLineEdit* box = m_skin->edit(SkinFile::Color, editKey);
    if (!box)
        return;
    int value = box->text().toInt();
    if (delta < 0 ? value <= 0 : value >= 255)
        return;
    value += delta;
    box->setText(QString::asprintf("%d", value));
}

void MainWindow::chooseEffect()
{
    const int row = m_skin->effectList ? m_skin->effectList->currentRow() : -1;
    if (row < 0 || row > 7)
        return;
    ProfileData& p = currentProfile(working());
    p.ColorIndex = 7;
    p.LedAlpha = 7;
    p.LedStyle = row;
    m_lighting->showNames();
    m_lighting->showGroups();
    m_lighting->postPreview();
}

bool MainWindow::askWarning(int kind)
{
    WarningDialog dialog(this, kind, WarningDialog::loadSkin(m_options.programFolder, kind));
    return dialog.DoModal() == IDOK;
}

void MainWindow::revertLighting()
{
    if (!askWarning(5))
        return;
    clearSelection();
    copyLighting(currentProfile(m_session->appliedConfig()), currentProfile(working()));
    m_lighting->refreshLightingPage(LightingPage::Caller::Window);
    m_lighting->postPreview();
}

void MainWindow::resetProfile()
{
    if (!askWarning(3))
        return;
    ResetProfile(working(), working().Profile);
    update();
    m_session->applyProfile(Commit::No);
    refreshAfterProfileChange();
}

void MainWindow::toggleExtraPosition(int key, int position)
{
    SkinnedPushButton* button = m_skin->button(SkinFile::Main, key);
    if (!button)
        return;
    currentProfile(working()).KeyColor[position] = button->m_checked ? 0 : 1;
    m_lighting->postPreview();
}

void MainWindow::choosePreset(int index)
{
    ProfileData& p = currentProfile(working());
    p.LedColor = PresetColors[index];
    p.ColorIndex = index;
    m_lighting->refreshLightingPage(LightingPage::Caller::colorPoll);
    m_lighting->postPreview();
}

void MainWindow::clearSelectedColors()
{
    ProfileData& p = currentProfile(working());
    if (p.LedStyle != 9)
        return;
    for (int q = 0; q < LED_COUNT; ++q) {
        if (m_selection->isSelected(q))
            p.KeyColor[q] = 0;
    }
    update(m_skin->keyboardArea);
    m_lighting->postPreview();
}

void MainWindow::toggleMacroNameMenu()
{
    if (m_macroMenu) {
        dismissPopup(m_macroMenu);
        return;
    }
    QWidget* anchor = m_skin->control(SkinFile::Macro, 9);
    if (!anchor)
        return;
    // Opening stops any recording and rescans the folder, so the menu lists the files as they are.
    if (!m_macroEditor->library().prepareNameMenu()) {
        askWarning(1);
        return;
    }
    std::vector<QString> names;
    for (const std::string& name : MacroNames())
        names.push_back(QString::fromStdString(name));
    const QImage background
        = loadPicture(m_options.programFolder + QStringLiteral("skins/") + MacroPicker::backgroundFile());
    m_macroMenu = new MacroPicker(this, anchor->mapToGlobal(QPoint(0, anchor->height())), names, background);
    activateWindow();
    setFocus();
}

void MainWindow::showMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    runModalDialog(box);
}

QString MainWindow::webSite() const
{
    const std::string key = "WebSite";
    std::string address = IniFile(ConfigFilePath(m_options.dataFolder)).ReadString("Setting", key, "");
    if (address.empty())
        address = IniFile(m_options.programFolder.toStdString() + "config.ini").ReadString("Setting", key, "");
    return QString::fromStdString(address);
}

void MainWindow::connectSliders()
{
    // Queued: a choice is handled once the input that made it has been delivered.
    const std::pair<ImageSlider*, void (MainWindow::*)(int)> sliders[] = {
        { m_skin->brightnessSlider, &MainWindow::onBrightnessChosen },
        { m_skin->speedSlider, &MainWindow::onSpeedChosen },
        { m_skin->alphaSlider, &MainWindow::onAlphaChosen },
    };
    for (const auto& [slider, handler] : sliders) {
        if (slider)
            connect(slider, &ImageSlider::valueChosen, this, handler, Qt::QueuedConnection);
    }
}

// The brightness slider shows 255 - LedIntensity, the speed slider 6 - LedSpeed.
void MainWindow::onBrightnessChosen(int position)
{
    ProfileData& p = currentProfile(working());
    const int v = std::min(position, 255);
    if (p.LedIntensity != 255 - v) {
        p.LedIntensity = 255 - v;
        m_skin->brightnessSlider->setValueOrMinimum(v);
        m_lighting->postPreview();
    }
    clearSelection();
}

void MainWindow::onSpeedChosen(int position)
{
    ProfileData& p = currentProfile(working());
    const int v = std::clamp(position, 1, 5);
    if (p.LedSpeed != 6 - v) {
        p.LedSpeed = 6 - v;
        m_skin->speedSlider->setValueOrMinimum(v);
        m_lighting->postPreview();
    }
    clearSelection();
}

/// The colour bar keeps the key selection: its value picks a colour for the selected keys.
void MainWindow::onAlphaChosen(int position)
{
    ProfileData& p = currentProfile(working());
    p.LedAlpha = std::min(position, 148);
    m_skin->alphaSlider->setValueOrMinimum(p.LedAlpha);
    // Pick the colour at the slider's height in the picker.
    const intptr_t point = packPoint(m_pickerX, m_skin->colorPicker.top() + 148 - p.LedAlpha);
    postMessage(this, WM_LBUTTONDOWN, MK_LBUTTON, point);
    postMessage(this, WM_LBUTTONUP, 0, point);
}

void MainWindow::onMenuChosen(int item)
{
    const int kind = m_menuKind;
    closeMenus();
    ProfileData& p = currentProfile(working());
    if (kind == 0) {
        if (item != p.LedStyle) {
            p.LedStyle = item;
            p.ColorIndex = 0;
            p.LedAlpha = 0;
            m_lighting->showNames();
            m_lighting->showGroups();
            m_lighting->postPreview();
        }
    } else if (kind == 10) {
        if (p.LedDirect != item + 2) {
            p.LedDirect = item + 2;
            if (SkinnedPushButton* direction = m_skin->button(SkinFile::Color, 2))
                direction->SetText(
                    QString::fromStdString(getSkinString(m_options.programFolder.toStdString(), item + 10)), 0, 1);
            m_lighting->postPreview();
        }
    } else if (kind == 20) {
        m_macroEditor->onMacroFileMenu(item);
    }
    m_menuKind = -1;
}

intptr_t MainWindow::handleMessage(const WindowMessage& message)
{
    if (const std::optional<intptr_t> result = m_macroEditor->handleMessage(message))
        return *result;
    switch (message.number) {
    case WM_COMMAND:
        runCommand(reinterpret_cast<QWidget*>(message.lParam));
        return 1;
    case WM_DRAG_BEGIN:
        return m_keys->OnDragBegin(message.lParam);
    case WM_DRAG_FEEDBACK:
        return m_keys->OnDragFeedback(message.wParam, message.lParam);
    case WM_DROP_VALUE:
        return m_keys->OnDropValue(message.wParam, message.lParam);
    case WM_DRAG_END:
        m_suppressed = reinterpret_cast<QWidget*>(message.lParam);
        m_keys->OnDragEnd();
        return 1;
    case WM_BMPMENU_CHOSEN:
        onMenuChosen(static_cast<int>((static_cast<uint32_t>(message.wParam) >> 16) & 0xFFFF));
        return 1;
    case WM_MACRO_CHOSEN:
        dismissPopup(m_macroMenu);
        m_macroEditor->library().chooseByMenu(static_cast<int>(message.wParam));
        return 1;
    case WM_MOUSEMOVE:
        // Key buttons forward their moves with the pointer in screen coordinates.
        OnMouseMove(mapFromGlobal(unpackPoint(message.lParam)));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(unpackPoint(message.lParam), (message.wParam & MK_CONTROL) != 0);
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(unpackPoint(message.lParam));
        return 0;
    default:
        return 0;
    }
}

void MainWindow::pickColor(QPoint point)
{
    // The frame's pixel under the point, at the frame's scale.
    const QPoint pixel = (QPointF(point) * m_frame.devicePixelRatio()).toPoint();
    if (m_frame.isNull() || !m_frame.rect().contains(pixel))
        return;
    currentProfile(working()).LedColor = toColorRef(QColor(m_frame.pixel(pixel)));
}

void MainWindow::OnLButtonDown(QPoint point, bool control)
{
    bool moveWindow = point.y() <= kTitleBarHeight;
    closeMenus();
    if (m_page == PAGE_LIGHTING) {
        const int style = currentProfile(working()).LedStyle;
        if (m_skin->colorPicker.contains(point) && style == 9) {
            setCursor(Qt::CrossCursor);
            pickColor(point);
            m_pickerX = point.x();
            m_lighting->refreshLightingPage(LightingPage::Caller::colorPoll);
            moveWindow = false;
            if (m_selection->anySelected())
                m_lighting->postPreview();
        } else {
            if (!control)
                clearSelection();
            if (style == 9)
                m_selection->select(KeySelection::positionAt(*m_skin, point));
        }
        if (style == 9) {
            if (m_skin->keyboardArea.contains(point)) {
                m_selection->bandActive = true;
                m_selection->bandStart = point;
                update();
                return;
            }
            m_selection->bandActive = false;
            update(m_skin->keyboardArea);
        }
    }
    if (moveWindow && windowHandle())
        windowHandle()->startSystemMove();
}

void MainWindow::OnMouseMove(QPoint point)
{
    if (m_page != PAGE_LIGHTING || currentProfile(working()).LedStyle != 9)
        return;
    if (m_skin->colorPicker.contains(point)) {
        setCursor(Qt::CrossCursor);
        return;
    }
    unsetCursor();
    KeySelection& s = *m_selection;
    if (!s.bandActive || s.bandStart.isNull())
        return;
    s.bandCorner = point;
    if (!m_skin->keyboardArea.contains(point)) {
        s.bandActive = false;
        s.selectIntersecting(*m_skin, QRect(s.bandStart, point).normalized());
    }
    update();
}

void MainWindow::OnLButtonUp(QPoint point)
{
    KeySelection& s = *m_selection;
    if (s.bandActive) {
        s.bandActive = false;
        s.selectIntersecting(*m_skin, QRect(s.bandStart, point).normalized());
        update();
    }
    s.bandStart = QPoint();
    s.bandCorner = QPoint();
    update(m_skin->keyboardArea);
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
    if (m_page == PAGE_ADVANCED)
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
        OnLButtonDown(event->position().toPoint(), event->modifiers() & Qt::ControlModifier);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->position().toPoint());
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->position().toPoint());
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

void MainWindow::closeEvent(QCloseEvent* event)
{
    // With the tray icon shown, closing only hides the window.
    if (!m_ended && m_profileSwitcher->hidesToTray()) {
        hide();
        event->ignore();
        return;
    }
    // The system's close request is a command from no control: save, apply, then end.
    if (!m_ended)
        runCommand(nullptr);
    event->accept();
}

} // namespace vexa
