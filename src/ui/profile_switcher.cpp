#include "ui/profile_switcher.h"

#include "core/config/utf16_text.h"
#include "platform/dialog_seams.h"
#include "platform/focus_source_choice.h"
#include "platform/gnome_focus_source.h"
#include "system/device_session.h"
#include "ui/main_skin.h"
#include "ui/profile_follower.h"
#include "ui/profile_tray.h"
#include "widgets/skinned_push_button.h"

#include <QInputDialog>
#include <QMenu>
#include <QWidget>

namespace vexa {

ProfileSwitcher::ProfileSwitcher(QWidget* window, MainSkin& skin, DeviceSession& session, std::string dataFolder,
    std::function<SwitchBlocker()> blocker)
    : m_window(window)
    , m_skin(skin)
    , m_session(session)
    , m_follower(std::make_unique<ProfileFollower>(session, std::move(dataFolder), std::move(blocker)))
{
    connect(m_follower.get(), &ProfileFollower::profileChanged, this, &ProfileSwitcher::onProfileChanged);
}

ProfileSwitcher::~ProfileSwitcher() = default;

void ProfileSwitcher::start(const QIcon& trayIcon)
{
    const ConfigData& working = m_session.workingConfig();
    m_follower->start();
    m_focus = chooseFocusSource();
    connect(m_focus.get(), &FocusSource::activeWindowChanged, m_follower.get(), &ProfileFollower::onActiveWindow);
    connect(m_focus.get(), &FocusSource::workingChanged, this, &ProfileSwitcher::showBinding);

    if (ProfileTray::isAvailable()) {
        m_tray = std::make_unique<ProfileTray>(trayIcon);
        connect(m_tray.get(), &ProfileTray::profileChosen, this, &ProfileSwitcher::chooseByHand);
        connect(m_tray.get(), &ProfileTray::showWindowRequested, this, &ProfileSwitcher::showWindowRequested);
        connect(m_tray.get(), &ProfileTray::quitRequested, this, &ProfileSwitcher::quitRequested);
        // While a recording, a drag or a dialog blocks switching, the profiles show as unavailable.
        connect(m_tray->menu(), &QMenu::aboutToShow, this,
            [this] { m_tray->setProfilesEnabled(!m_follower->isBlocked()); });
    }
    if (SkinnedPushButton* tray = m_skin.profiles.traySwitch) {
        tray->setChecked(working.TrayEnabled == 1);
        if (!m_tray)
            tray->setToolTip(tr("There is no system tray on this desktop: closing the window ends the program."));
    }
    showCurrentSlot();
    showBinding();
    updateTray();
}

void ProfileSwitcher::chooseByHand(int profile)
{
    m_follower->chooseByHand(profile);
    // A click on the pressed slot leaves it pressed; a refused choice leaves the tray's check.
    showCurrentSlot();
    updateTray();
}

void ProfileSwitcher::onProfileChanged(int profile)
{
    showCurrentSlot();
    showBinding();
    updateTray();
    Q_EMIT profileChanged(profile);
}

void ProfileSwitcher::editBinding()
{
    QWidget* anchor = m_skin.profiles.application;
    if (!anchor || m_bindingMenu)
        return;
    auto* menu = new QMenu(m_window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (m_focus) {
        for (const DesktopApplication& application : m_focus->applications()) {
            connect(
                menu->addAction(application.icon, application.name), &QAction::triggered, this,
                [this, application] { bindApplication(application.name, application.identities); },
                Qt::QueuedConnection);
        }
    }
    if (!menu->isEmpty())
        menu->addSeparator();
    addFocusOffer(*menu);
    connect(menu->addAction(tr("&Type a name…")), &QAction::triggered, this,
        [this] {
            QInputDialog dialog(m_window);
            dialog.setWindowTitle(tr("Application"));
            dialog.setLabelText(tr("The application's name (its window class or program file):"));
            dialog.setTextValue(QString::fromStdString(fieldText(currentProfile(m_session.workingConfig()).App)));
            if (runModalDialog(dialog) == QDialog::Accepted)
                bindApplication(dialog.textValue());
        },
        Qt::QueuedConnection);
    QAction* clear = menu->addAction(tr("&No application"));
    clear->setEnabled(!appText(currentProfile(m_session.workingConfig())).empty());
    connect(clear, &QAction::triggered, this, [this] { bindApplication(QString()); }, Qt::QueuedConnection);
    m_bindingMenu = menu;
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void ProfileSwitcher::bindApplication(const QString& name, const std::vector<std::string>& identities)
{
    ConfigData& working = m_session.workingConfig();
    const int profile = working.Profile;
    if (profile < 0 || profile >= kProfileCount)
        return;
    const std::string text = name.trimmed().toStdString();
    std::vector<std::string> names = identities;
    if (!text.empty())
        names.insert(names.begin(), text);
    // One application brings one profile: a binding of another profile to it moves here.
    if (const std::optional<int> other = text.empty() ? std::nullopt : profileBoundElsewhere(working, profile, names)) {
        const QString before = QString::fromStdString(fieldText(working.profiles[*other].App));
        copyToField("", working.profiles[*other].App);
        m_session.appliedConfig().profiles[*other].App = working.profiles[*other].App;
        m_session.saveApplicationBinding(*other);
        Q_EMIT messageForUser(tr("“%1” was bound to profile %2. It now brings profile %3, and profile %2 is bound to "
                                 "no application.")
                                  .arg(before)
                                  .arg(*other + 1)
                                  .arg(profile + 1));
    }
    copyToField(text, working.profiles[profile].App);
    m_session.appliedConfig().profiles[profile].App = working.profiles[profile].App;
    m_session.saveApplicationBinding(profile);
    showBinding();
}

void ProfileSwitcher::addFocusOffer(QMenu& menu)
{
    // GNOME Shell tells the window in front only through the program's extension.
    auto* gnome = qobject_cast<GnomeFocusSource*>(m_focus.get());
    if (!gnome)
        return;
    switch (gnome->extensionState()) {
    case GnomeFocusSource::ExtensionState::Running:
        return;
    case GnomeFocusSource::ExtensionState::Disabled:
        connect(
            menu.addAction(tr("&Follow the window in front (turn on the GNOME Shell extension)")), &QAction::triggered,
            this,
            [this, gnome] {
                const QString problem = gnome->enableExtension();
                if (!problem.isEmpty())
                    Q_EMIT messageForUser(problem);
                showBinding();
            },
            Qt::QueuedConnection);
        break;
    case GnomeFocusSource::ExtensionState::NeedsLogin:
    case GnomeFocusSource::ExtensionState::NotInstalled:
        // Nothing the program can do at once: the entry says why and what will.
        connect(
            menu.addAction(tr("&Why the profile does not follow the window in front…")), &QAction::triggered, this,
            [this, gnome] { Q_EMIT messageForUser(gnome->problem()); }, Qt::QueuedConnection);
        break;
    }
    menu.addSeparator();
}

void ProfileSwitcher::toggleTray()
{
    SkinnedPushButton* tray = m_skin.profiles.traySwitch;
    if (!tray)
        return;
    const int enabled = tray->isChecked() ? 1 : 0;
    m_session.workingConfig().TrayEnabled = enabled;
    m_session.appliedConfig().TrayEnabled = enabled;
    m_session.saveTraySetting();
    updateTray();
}

bool ProfileSwitcher::hidesToTray() const
{
    return m_tray && m_tray->isVisible();
}

void ProfileSwitcher::showCurrentSlot()
{
    const int current = m_session.workingConfig().Profile;
    for (int p = 0; p < kProfileCount; ++p) {
        if (SkinnedPushButton* slot = m_skin.profiles.profileSlots[static_cast<size_t>(p)])
            slot->setChecked(p == current);
    }
}

void ProfileSwitcher::showBinding()
{
    SkinnedPushButton* binding = m_skin.profiles.application;
    if (!binding)
        return;
    const std::string app = fieldText(currentProfile(m_session.workingConfig()).App);
    binding->setCaption(app.empty() ? tr("No application") : QString::fromStdString(app));
    QString tip = tr("The application that brings this profile to the keyboard when its window comes to the front.");
    if (m_focus && m_focus->isWorking())
        tip += QLatin1Char('\n') + tr("The window in front is known through %1.").arg(m_focus->description());
    else if (m_focus)
        tip += QLatin1Char('\n') + m_focus->problem();
    binding->setToolTip(tip);
}

void ProfileSwitcher::updateTray()
{
    if (!m_tray)
        return;
    m_tray->setVisible(m_session.workingConfig().TrayEnabled == 1);
    m_tray->setCurrentProfile(m_session.workingConfig().Profile);
}

} // namespace vexa
