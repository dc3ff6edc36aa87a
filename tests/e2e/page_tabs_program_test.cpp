// SPDX-License-Identifier: GPL-3.0-or-later
// The page tabs of the real program: the tab of the page shown stays highlighted, also when it is
// clicked again.
#include "support/program_session.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

using test::ProgramSession;

TEST(PageTabsProgramTest, ClickingTheTabOfThePageShownKeepsItHighlighted)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    ASSERT_TRUE(session.start()) << session.describe();

    const QPoint resting(30, 110); // plain background: no control reacts to the pointer there
    const QRect minimise = ProgramSession::mainControl(18);
    // Every event sent so far has been handled and painted once the window shows the pointer's
    // hover over the minimise button and its leaving again.
    const auto settle = [&] {
        const QImage plain = session.grab(minimise);
        session.moveTo(minimise.center());
        const bool lit = session.waitForScreen(minimise, [&](const QImage& now) { return now != plain; });
        session.moveTo(resting);
        return lit && session.waitForScreen(minimise, [&](const QImage& now) { return now == plain; });
    };

    struct Case {
        const char* name;
        int tab;
        bool quick;
    };
    int shownTab = 10; // the keys page shows first
    for (const Case& c : { Case { "keys tab, quick click", 10, true }, Case { "lighting tab, slow click", 12, false },
             Case { "lighting tab, quick click", 12, true } }) {
        SCOPED_TRACE(c.name);
        const QRect tab = ProgramSession::mainControl(c.tab);
        if (c.tab != shownTab) {
            session.click(tab.center());
            shownTab = c.tab;
        }
        ASSERT_TRUE(settle());
        const QImage highlighted = session.grab(tab);

        if (c.quick)
            session.click(tab.center());
        else
            session.slowClick(tab.center());
        session.moveTo(resting);
        ASSERT_TRUE(settle());
        EXPECT_TRUE(session.grab(tab) == highlighted) << "the tab of the page shown lost its highlight";
    }
    ASSERT_TRUE(session.running()) << session.programState();
}

} // namespace
} // namespace vexa
