#include "ui/profile_tray.h"

#include <QActionGroup>
#include <QMenu>
#include <QSystemTrayIcon>

namespace vexa {

ProfileTray::ProfileTray(const QIcon& icon, QObject* parent)
    : QObject(parent)
    , m_icon(new QSystemTrayIcon(icon, this))
    , m_menu(new QMenu)
{
    m_icon->setToolTip(tr("Vexa keyboard"));
    auto* group = new QActionGroup(this);
    for (int p = 0; p < 3; ++p) {
        QAction* action = m_menu->addAction(tr("Profile %1").arg(p + 1));
        action->setCheckable(true);
        group->addAction(action);
        // Queued: the menu closes before the profile is loaded and pushed.
        connect(action, &QAction::triggered, this, [this, p] { Q_EMIT profileChosen(p); }, Qt::QueuedConnection);
        m_profiles[p] = action;
    }
    m_menu->addSeparator();
    connect(m_menu->addAction(tr("Show window")), &QAction::triggered, this, &ProfileTray::showWindowRequested,
        Qt::QueuedConnection);
    connect(m_menu->addAction(tr("Quit")), &QAction::triggered, this, &ProfileTray::quitRequested, Qt::QueuedConnection);
    m_icon->setContextMenu(m_menu);
    // A plain click on the icon shows the window, as on most desktops.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT showWindowRequested();
    });
}

ProfileTray::~ProfileTray()
{
    delete m_menu;
}

bool ProfileTray::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void ProfileTray::setVisible(bool visible)
{
    m_icon->setVisible(visible);
}

bool ProfileTray::isVisible() const
{
    return m_icon->isVisible();
}

void ProfileTray::setProfilesEnabled(bool enabled)
{
    for (QAction* action : m_profiles)
        action->setEnabled(enabled);
}

void ProfileTray::setCurrentProfile(int profile)
{
    for (int p = 0; p < 3; ++p)
        m_profiles[p]->setChecked(p == profile);
}

} // namespace vexa
