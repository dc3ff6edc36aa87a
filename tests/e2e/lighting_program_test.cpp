// The per-key colour editor of the real program: a click on the colour bar's track picks the
// colour for the keys that are selected, and keeps them selected.
#include "support/program_session.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

using test::ProgramSession;

constexpr const char* kUnsaved = "1234567"; // a LedColor no pick gives: shows that nothing was saved yet

TEST(LightingProgramTest, AClickOnTheColourBarTrackColoursTheSelectedKeys)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ProgramSession session;
    session.seedConfigValue("GROUP0", "LedStyle", "9"); // per-key colours
    session.seedConfigValue("GROUP0", "LedColor", kUnsaved);
    ASSERT_TRUE(session.start()) << session.describe();

    const QRect picker = ProgramSession::skinRect("skin_color.ini", "BUTTONPOS", 23);
    const QRect bar = ProgramSession::skinRect("skin_color.ini", "BUTTONPOS", 24);
    const QPoint save = ProgramSession::skinRect("skin_color.ini", "BUTTONPOS", 28).center();
    session.click(ProgramSession::skinRect("skin_main.ini", "BUTTONPOS", 12).center()); // the lighting page

    struct Case {
        const char* name;
        int key;
        int barY; // from the bar's top; the thumb rests at the bottom
    };
    for (const Case& c : { Case { "near the top", 16, 12 }, Case { "in the middle", 40, 70 } }) {
        SCOPED_TRACE(c.name);
        session.configFile().WriteString("GROUP0", "LedColor", kUnsaved); // read back only after the next save
        session.click(ProgramSession::keyRect(c.key).center()); // selects the key
        session.click(QPoint(picker.center().x(), picker.bottom() - 2)); // colours it
        session.click(QPoint(bar.center().x(), bar.top() + c.barY)); // picks another colour from the same column
        session.click(save);

        std::string color;
        ASSERT_TRUE(ProgramSession::waitFor([&] {
            color = session.configFile().ReadString("GROUP0", "LedColor", "");
            return color != kUnsaved;
        })) << "the lighting was never saved";
        EXPECT_EQ(session.configFile().ReadString("GROUP0", "KeyColor" + std::to_string(c.key + 1), ""), color)
            << "the selected key did not take the colour picked on the bar";
    }
    ASSERT_TRUE(session.running()) << session.programState();
}

} // namespace
} // namespace vexa
