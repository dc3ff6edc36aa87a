// SPDX-License-Identifier: GPL-3.0-or-later
// Macros on keys in the real program, bound and unbound with real drags: a bound key dragged off
// its button loses its macro however the drag leaves it, and a key that was only clicked is never
// unbound by a later drag that passes over it.
#include "support/program_session.h"

#include <gtest/gtest.h>

#include <functional>

namespace vexa {
namespace {

using test::ProgramSession;

std::string keyField(const char* name, int keyIndex)
{
    return name + std::to_string(keyIndex + 1);
}

void seedBinding(ProgramSession& session, int keyIndex, const std::string& macro)
{
    session.seedConfigValue("GROUP0", keyField("ButtonFunc", keyIndex), "17");
    session.seedConfigValue("GROUP0", keyField("MacroName", keyIndex), macro);
}

/// The macro config.ini binds to the key; empty when the key has none.
std::string boundMacro(const ProgramSession& session, int keyIndex)
{
    const IniFile config = session.configFile();
    if (config.readInt("GROUP0", keyField("ButtonFunc", keyIndex), 0) != 17)
        return {};
    return config.readString("GROUP0", keyField("MacroName", keyIndex), "");
}

const std::vector<MacroEvent> kTap { { 1, 4 }, { 0, 4 } };

TEST(KeyBindingProgramTest, ABoundKeyDraggedOffItsButtonLosesItsMacro)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    struct Case {
        const char* name;
        int key;
        std::function<void(const ProgramSession&, const QRect&)> drag;
    };
    const std::vector<Case> cases {
        { "from the centre, in steps", 16,
            [](const ProgramSession& s, const QRect& key) {
                s.drag(key.center(), key.center() + QPoint(key.width() / 2 + 30, 0), 8);
            } },
        { "from 2 px inside the right edge, 2 px a step", 31,
            [](const ProgramSession& s, const QRect& key) {
                s.drag(QPoint(key.right() - 2, key.center().y()), QPoint(key.right() + 28, key.center().y()), 15);
            } },
        { "from 2 px inside the top edge, 1 px a step", 46,
            [](const ProgramSession& s, const QRect& key) {
                s.drag(QPoint(key.center().x(), key.top() + 2), QPoint(key.center().x(), key.top() - 13), 15);
            } },
        { "one fast move from the centre", 59,
            [](const ProgramSession& s, const QRect& key) { s.fastDrag(key.center(), key.center() + QPoint(57, 0)); } },
    };

    ProgramSession session;
    session.seedMacro("demo", kTap);
    for (const Case& c : cases)
        seedBinding(session, c.key, "demo");
    ASSERT_TRUE(session.start()) << session.describe();

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        c.drag(session, ProgramSession::keyRect(c.key));
        EXPECT_TRUE(
            ProgramSession::waitFor([&] { return boundMacro(session, c.key).empty(); }, std::chrono::seconds(10)))
            << "key " << c.key << " kept its macro";
        for (size_t later = i + 1; later < cases.size(); ++later)
            EXPECT_EQ(boundMacro(session, cases[later].key), "demo") << "key " << cases[later].key;
    }
    ASSERT_TRUE(session.running()) << session.programState();
}

TEST(KeyBindingProgramTest, AClickedKeyKeepsItsMacroWhenAMacroNameIsDraggedAcrossIt)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    struct Case {
        bool quick;
        int clicked;
        int target;
    };
    const std::vector<Case> cases { { true, 16, 18 }, { false, 31, 33 } };

    ProgramSession session;
    session.seedMacro("combo", kTap); // the first row of the name list
    session.seedMacro("demo", kTap);
    for (const Case& c : cases)
        seedBinding(session, c.clicked, "demo");
    ASSERT_TRUE(session.start()) << session.describe();

    const QRect nameList = ProgramSession::skinRect("skin_macro.ini", "MACRODISPLAY", 1);
    const QPoint comboRow(nameList.left() + 20, nameList.top() + 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.quick ? "quick" : "slow") + " click on key " + std::to_string(c.clicked));
        const QPoint clicked = ProgramSession::keyRect(c.clicked).center();
        if (c.quick)
            session.click(clicked);
        else
            session.slowClick(clicked);
        // "combo" is dragged from the list over the clicked key and dropped on the target.
        session.dragThrough({ comboRow, clicked, ProgramSession::keyRect(c.target).center() }, 8);
        ASSERT_TRUE(ProgramSession::waitFor([&] { return boundMacro(session, c.target) == "combo"; }))
            << "the drop never bound the target key";
        EXPECT_EQ(boundMacro(session, c.clicked), "demo");
    }
}

} // namespace
} // namespace vexa
