#pragma once

#include "widgets/skinned_menu.h"
#include "ui/command.h"
#include "ui/page.h"
#include "ui/macro_picker.h"
#include "ui/warning.h"
#include "system/service_connection.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vexa {

class DeviceSession;
class FileAlerts;
class HookLibrary;
class KeyAssigner;
class KeySelection;
class LightingPage;
class MacroEditor;
class MainSkin;
class ProfileSwitcher;
class ProfileTransfer;
class ServiceControl;
class SkinnedButton;
class SkinnedList;
class StatisticsPage;
struct ConfigData;

/// The kinds of the window's skinned menu.
enum class MenuKind {
    Effect, // the lighting effects
    Direction, // the directions of a moving effect
    MacroFile, // export or import of macros
};

/// The program's one window: built from the skin at construction, it shows the three pages,
/// routes every command of its controls, and owns the device session that talks to the keyboard.
/// Its pages and features are classes of their own that it owns.
///
/// Its controls report by signals. What they report of something already done (a dropped macro,
/// the end of a drag, a list click, a menu choice) is connected queued and so handled after the
/// input that caused it, before the next input; commands and the steps of a drag are direct.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    /// The results the window ends with.
    enum Result { Saved = 1, ClosedWithoutSaving = 2 };

    struct Options {
        QString programFolder; // with its trailing "/": skins/, the default files, the service
        std::string dataFolder; // with its trailing "/": config.ini and Macros/
        bool startService = true; // false: the link stays idle (tests without a service)
        ServiceConnection::StartOptions linkOptions; // how the link finds the service (tests)
        std::function<bool(const QUrl&)> openUrl; // empty: the desktop's browser; false: not opened
        std::string hookLibraryPath; // empty: the hook library beside the program
    };

    /// Builds the interface from the skin and shapes the window (window creation).
    explicit MainWindow(Options options);
    ~MainWindow() override;

    /// Window initialisation: folders, first-run installation, configuration, first page,
    /// title, and the start of the keyboard service without holding the window back.
    void initialize();
    /// Tells the service the program leaves and stops it; runs once.
    void shutdown();

    /// Runs the command of `control` from the command table; a control without a command only
    /// closes the menus, and the click that ends a drag on a control is no command.
    void runCommand(QWidget* control);
    /// Runs `command` as its control would, though no control asked for it.
    void runCommand(Command command);
    void showPage(Page page);
    void showMenu(QWidget* anchor, MenuKind kind);
    /// Shows the window, hidden in the tray or minimised as it may be, raises it and asks the
    /// desktop for the focus; `activationToken` is the desktop's token of the start that asked
    /// (Wayland), empty when there is none.
    void bringToFront(const QString& activationToken = {});
    void refreshKeyButtons();
    void refreshAfterProfileChange();

    // The mouse handling of the window, in client coordinates: a left press closes the menus and
    // goes to the lighting page (a colour pick, a key selection, a rubber band); a press the page
    // does not take on the title bar moves the window. Moves and releases go to the lighting page.
    void leftPressAt(QPoint point, bool control);
    void pointerMovedTo(QPoint point);
    void leftReleaseAt(QPoint point);

    // Inspection.
    Page currentPage() const { return m_page; }
    bool isEnded() const { return m_ended; }
    int result() const { return m_result; }
    MainSkin& skin() { return *m_skin; }
    DeviceSession& session() { return *m_session; }
    KeySelection& selection() { return *m_selection; }
    LightingPage& lightingPage() { return *m_lighting; }
    StatisticsPage& statisticsPage() { return *m_statistics; }
    KeyAssigner& keyAssigner() { return *m_keys; }
    ProfileSwitcher& profileSwitcher() { return *m_profileSwitcher; }
    SkinnedMenu* menu() const { return m_menu; }
    std::optional<MenuKind> menuKind() const { return m_menuKind; }
    MacroEditor& macroEditor() { return *m_macroEditor; }
    HookLibrary& hookLibrary() { return *m_hooks; }
    MacroPicker* macroPicker() const { return m_macroMenu; }
    const std::vector<std::string>& macroNames() const;
    QWidget* suppressedControl() const { return m_suppressed; }
    const QString& programFolder() const { return m_options.programFolder; }
    const std::string& dataFolder() const { return m_options.dataFolder; }
    /// Waits until the service start running in the background has finished (tests).
    void waitForServiceStart();


Q_SIGNALS:
    /// The dialog ended: 1 (saved and applied) or 2 (closed without saving).
    void finished(int result);

protected:
    // QWidget:
    bool event(QEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    void buildCommandTable();
    void connectControls();
    void connectButton(SkinnedButton* button);
    void connectList(SkinnedList* list);
    void runRow(const CommandRow& row);
    void perform(Command command, int argument);
    void saveAndClose();
    void openWebSite();
    void clearAllKeys();
    void chooseMacro(int row);
    void endDialog(int result);
    void closeMenus();
    void clearSelection();
    ConfigData& working();
    void switchPage(Page page);
    void resetProfile();
    void toggleMacroPicker();
    void showMessage(const QString& text);
    void onMenuChosen(int position);
    /// The colour of the painted window at `point`; none outside the picture.
    std::optional<QColor> frameColorAt(QPoint point) const;
    QString webSite() const;
    bool askWarning(Warning kind);

    Options m_options;
    FileAlerts* m_alerts; // a child of the window
    std::unique_ptr<MainSkin> m_skin;
    std::unique_ptr<ServiceControl> m_serviceControl;
    std::unique_ptr<DeviceSession> m_session;
    std::unique_ptr<KeySelection> m_selection;
    std::unique_ptr<LightingPage> m_lighting;
    std::unique_ptr<StatisticsPage> m_statistics;
    std::unique_ptr<ProfileTransfer> m_profiles;
    std::unique_ptr<ProfileSwitcher> m_profileSwitcher;
    std::unique_ptr<HookLibrary> m_hooks;
    std::unique_ptr<MacroEditor> m_macroEditor;
    std::unique_ptr<KeyAssigner> m_keys;
    CommandTable m_commands;
    QImage m_frame;
    Page m_page = Page::Keys;
    QPointer<QWidget> m_suppressed;
    QPointer<SkinnedMenu> m_menu;
    std::optional<MenuKind> m_menuKind;
    QPointer<MacroPicker> m_macroMenu;
    bool m_ended = false;
    int m_result = 0;
    bool m_destroyed = false;
    std::thread m_serviceStart;
};

} // namespace vexa
