// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/display_process.h"
#include "support/program_session.h"

#include <QColor>
#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vexa::test {

/// A desktop with a system tray (trayer at the screen's bottom-right corner) in which the program
/// shows its icon, and the icon's menu as a user opens it.
class TrayDesktop {
public:
    explicit TrayDesktop(ProgramSession& session)
        : m_session(session)
    {
    }

    /// What a desktop with a tray lacks here, for a skipped test's message; empty when nothing.
    static std::string missingTools()
    {
        if (!ProgramSession::canRun())
            return "Xvfb, xdotool or openbox is not installed";
        if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
            return "trayer is not installed: this display can show no system tray";
        return {};
    }

    /// Starts the tray, then the program with its tray switch on; fails the test unless the
    /// program's icon shows in the tray.
    void startProgram()
    {
        m_session.seedConfigValue("Setting", "TrayEnabled", "1");
        ASSERT_TRUE(start()) << "trayer shows no window";
        ASSERT_TRUE(m_session.start()) << m_session.describe();
        ASSERT_TRUE(waitForIcon()) << "no tray icon; " << m_session.describe();
    }

    /// Starts the tray; true once it shows its panel.
    bool start()
    {
        const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        m_tray = m_session.startOnDisplay(trayer,
            { QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"), QStringLiteral("right"),
                QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("32"),
                QStringLiteral("--heighttype"), QStringLiteral("pixel"), QStringLiteral("--height"),
                QStringLiteral("32") });
        return m_tray->started()
            && ProgramSession::waitFor([&] { return !m_session.xdotool("search --class '^trayer$'").empty(); });
    }

    /// After the program started: true once its icon shows in the tray.
    bool waitForIcon()
    {
        // The icon fills the tray's 32 x 32 panel at the screen's bottom-right corner, clear of the window.
        int screenWidth = 0, screenHeight = 0;
        if (std::sscanf(m_session.xdotool("getdisplaygeometry").c_str(), "%d %d", &screenWidth, &screenHeight) != 2)
            return false;
        m_iconPoint = std::to_string(screenWidth - 16) + " " + std::to_string(screenHeight - 16);
        // The icon is embedded a moment after the window shows: wait until its red mark is there.
        const QRect iconRect = QRect(screenWidth - 32, screenHeight - 32, 32, 32).translated(-m_session.windowOrigin());
        const bool shown = m_session.waitForScreen(iconRect, [](const QImage& image) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() > 150 && c.green() < 90 && c.blue() < 110)
                        return true;
                }
            return false;
        });
        // The icon is a window of the program too: menus are counted on top of it.
        m_iconRects = m_session.dialogs();
        return shown;
    }

    size_t iconWindows() const { return m_iconRects.size(); }

    /// Opens the icon's menu by a right click; true once it shows.
    bool openMenu()
    {
        m_session.xdotool("mousemove --sync " + m_iconPoint + " click 3");
        return ProgramSession::waitFor(
            [&] { return m_session.dialogs().size() == iconWindows() + 1; }, std::chrono::seconds(10));
    }

    /// The one window of the program that is neither the main window nor the icon's.
    QRect shownMenu() const
    {
        for (const QRect& rect : m_session.dialogs())
            if (std::find(m_iconRects.begin(), m_iconRects.end(), rect) == m_iconRects.end())
                return rect;
        return QRect();
    }

    bool menuClosed() const
    {
        return ProgramSession::waitFor([&] { return m_session.dialogs().size() == iconWindows(); });
    }

private:
    ProgramSession& m_session;
    std::unique_ptr<test::DisplayProcess> m_tray;
    std::string m_iconPoint;
    std::vector<QRect> m_iconRects;
};

} // namespace vexa::test
