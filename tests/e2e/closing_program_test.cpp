// Closing the real program on a virtual display, as users close it: from the desktop (the window
// manager's close, as a taskbar or `wmctrl -c` sends it) with another application clicked in
// front, and from the tray's menu. What was edited is saved, even for a profile that an automatic
// switch left; a save that fails is told and the close waits for the user; a config.ini too large
// to read is left alone unless the user says otherwise; and what interrupted saves left behind
// is cleared at the next start. Judged by the files, the keyboard service and the messages shown.
#include "e2e/message_text.h"
#include "e2e/tray_desktop.h"
#include "e2e/two_profiles.h"

#include "core/config/safe_file.h"
#include "support/ended_process.h"
#include "support/program_session.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace vexa {
namespace {

using namespace test;
namespace fs = std::filesystem;

constexpr int kRippleRow = 3; // of the effect list: Static, Breathing, Wave, Ripple, ...

bool profile2OnTheKeyboard(const ProgramSession& session)
{
    return ProgramSession::waitFor([&] { return session.serviceMacroKeys() == std::vector<int> { 16 }; });
}

/// The calculator's window, once it shows.
std::string calculatorWindow(const ProgramSession& session)
{
    std::string id;
    ProgramSession::waitFor([&] {
        id = session.xdotool("search --onlyvisible --class '^XCalc$'");
        id = id.substr(0, id.find('\n'));
        return !id.empty();
    });
    return id;
}

/// A real click in the middle of another application's window, which brings it to the front.
void clickInto(const ProgramSession& session, const std::string& id)
{
    session.click(windowRect(session, id).center());
}

/// Chooses Ripple in the effect list and applies it: the keyboard shows it, nothing is saved.
void applyRippleWithoutSaving(const ProgramSession& session)
{
    const qint64 before = session.serviceEffectMode();
    session.click(ProgramSession::mainControl(12).center()); // the lighting page
    session.click(rowPoint(ProgramSession::colorControl(26), kRippleRow));
    session.click(ProgramSession::colorControl(27).center()); // APPLY EFFECT
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.serviceEffectMode() != before; }))
        << "Ripple did not reach the keyboard; " << session.serviceStatus().toStdString();
}

TEST(ClosingProgramTest, EditsKeptForAProfileThatASwitchLeftAreSavedByTheClose)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    if (QStandardPaths::findExecutable(QString::fromLatin1(kCalculator)).isEmpty())
        GTEST_SKIP() << "xcalc is not installed";
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));

    enum class Close { Desktop, TrayQuit };
    struct Variant {
        const char* name;
        Close close;
    };
    const Variant variants[] = {
        { "the desktop's close, the calculator clicked in front", Close::Desktop },
        { "Quit in the tray's menu", Close::TrayQuit },
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        if (v.close == Close::TrayQuit && trayer.isEmpty()) {
            std::printf("[ skipped  ] %s: trayer is not installed\n", v.name);
            continue;
        }
        ProgramSession session;
        seedTwoProfiles(session, "XCalc"); // the second bound to the calculator
        session.seedConfigValue("Setting", "TrayEnabled", v.close == Close::TrayQuit ? "1" : "0");
        TrayDesktop tray(session);
        if (v.close == Close::TrayQuit) {
            ASSERT_TRUE(tray.start()) << "trayer shows no window";
        }
        ASSERT_TRUE(session.start()) << session.describe();
        ASSERT_TRUE(ProgramSession::waitFor([&] { return session.serviceEffectMode() >= 0; }));
        if (v.close == Close::TrayQuit) {
            ASSERT_TRUE(tray.waitForIcon()) << "no tray icon; " << session.describe();
        }

        // Profile 1 takes Ripple on the keyboard, unsaved.
        applyRippleWithoutSaving(session);
        EXPECT_EQ(session.configFile().readInt("GROUP0", "LedStyle", -1), 4);

        // The calculator, clicked, brings profile 2: profile 1 keeps its edit in memory.
        const auto calculator = session.startOnDisplay(QString::fromLatin1(kCalculator), {});
        ASSERT_TRUE(calculator->started());
        const std::string calculatorId = calculatorWindow(session);
        ASSERT_FALSE(calculatorId.empty()) << "the calculator shows no window";
        clickInto(session, calculatorId);
        ASSERT_TRUE(profile2OnTheKeyboard(session)) << session.describe();
        EXPECT_TRUE(
            ProgramSession::waitFor([&] { return session.configFile().readInt("Setting", "Profile", -1) == 1; }));
        EXPECT_EQ(session.configFile().readInt("GROUP0", "LedStyle", -1), 4) << "the switch saved the edit";

        if (v.close == Close::Desktop) {
            ASSERT_TRUE(session.requestClose());
        } else {
            ASSERT_TRUE(tray.openMenu()) << "no tray menu; " << session.describe();
            session.xdotool("key --delay 100 Up Return"); // "Quit", the menu's last entry
        }
        ASSERT_TRUE(ProgramSession::waitFor([&] { return !session.running(); })) << session.describe();
        EXPECT_EQ(session.configFile().readInt("GROUP0", "LedStyle", -1), kRippleRow) << "profile 1's edit was lost";
        EXPECT_EQ(session.configFile().readInt("GROUP1", "LedStyle", -1), 6);
        EXPECT_EQ(session.configFile().readInt("Setting", "Profile", -1), 1);
        EXPECT_EQ(session.configFile().readString("GROUP1", "App", ""), "XCalc");
    }
}

TEST(ClosingProgramTest, AFailedSaveIsToldAndTheCloseLetsTheUserStayUntilItCanSave)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    if (QStandardPaths::findExecutable(QString::fromLatin1(kCalculator)).isEmpty())
        GTEST_SKIP() << "xcalc is not installed";
    ProgramSession session;
    seedTwoProfiles(session, "XCalc"); // the second bound to the calculator
    ASSERT_TRUE(session.start()) << session.describe();
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.serviceEffectMode() >= 0; }));
    const std::string config = session.dataFolder() + "config.ini";
    // Both profiles have been in use in this run.
    session.click(ProgramSession::mainControl(22).center());
    ASSERT_TRUE(profile2OnTheKeyboard(session)) << session.describe();
    session.click(ProgramSession::mainControl(21).center());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.serviceMacroKeys().empty(); })) << session.describe();

    // config.ini becomes a folder (another program, a mistake): nothing can be saved any more.
    fs::remove(config);
    fs::create_directory(config);

    // Slot 2 by a click: the switch's save fails and says so; the keyboard has profile 2 all the same.
    session.click(ProgramSession::mainControl(22).center());
    const ShownMessage failed = waitForMessage(session);
    ASSERT_TRUE(failed.box) << "the failed save was not told; " << describeOtherWindows(session) << session.describe();
    EXPECT_NE(failed.text.find("Cannot save " + config + ": it is not a regular file."), std::string::npos)
        << failed.text;
    ASSERT_TRUE(answerMessage(session, *failed.box, "Return"));
    EXPECT_TRUE(profile2OnTheKeyboard(session));
    applyRippleWithoutSaving(session);

    // The calculator (profile 2's application) clicked in front, then the desktop's close: the
    // save fails, and the user chooses to stay (Escape).
    const auto calculator = session.startOnDisplay(QString::fromLatin1(kCalculator), {});
    ASSERT_TRUE(calculator->started());
    const std::string calculatorId = calculatorWindow(session);
    ASSERT_FALSE(calculatorId.empty()) << "the calculator shows no window";
    clickInto(session, calculatorId);
    ASSERT_TRUE(session.requestClose());
    const ShownMessage question = waitForMessage(session);
    ASSERT_TRUE(question.box) << "the close did not ask; " << session.describe();
    EXPECT_NE(question.text.find("Cannot save " + config + ": it is not a regular file."), std::string::npos)
        << question.text;
    ASSERT_TRUE(answerMessage(session, *question.box, "Escape"));
    EXPECT_TRUE(session.running());
    EXPECT_TRUE(fs::is_directory(config)) << "the folder in config.ini's place was touched";
    EXPECT_EQ(session.visibleWindows(), 1);
    EXPECT_TRUE(profile2OnTheKeyboard(session)) << "the calculator did not keep profile 2";

    // The user mends the folder and closes again: everything is saved, the program ends.
    fs::remove(config);
    ASSERT_TRUE(session.requestClose());
    ASSERT_TRUE(ProgramSession::waitFor([&] { return !session.running(); })) << session.describe();
    EXPECT_EQ(session.configFile().readInt("Setting", "Profile", -1), 1);
    EXPECT_EQ(session.configFile().readInt("GROUP1", "LedStyle", -1), kRippleRow);
    EXPECT_EQ(session.configFile().readInt("GROUP1", "ButtonFunc17", -1), 17);
}

/// config.ini of as many sections as make it far larger than any file the program reads.
std::string hugeConfig()
{
    const std::string section = "[GROUP0]\r\nLedStyle=5\r\nKeyColor1=255\r\n";
    std::string text = "[Setting]\r\nProfile=0\r\n";
    text.reserve(100u << 20);
    while (text.size() < (100u << 20))
        text += section;
    return text;
}

TEST(ClosingProgramTest, AConfigTooLargeToReadIsToldAndLeftAsItIs)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    const std::string huge = hugeConfig();
    ASSERT_GT(huge.size(), kMaxReadFileBytes);
    ProgramSession session;
    session.seedFile("config.ini", huge);
    const std::string config = session.dataFolder() + "config.ini";
    ASSERT_TRUE(session.start()) << session.describe();

    // The start says that the file is not read and why; the window runs on the defaults.
    const ShownMessage told = waitForMessage(session);
    ASSERT_TRUE(told.box) << "the start did not tell; " << session.describe();
    EXPECT_NE(told.text.find("Cannot read " + config + ": it is larger than 32 MB"), std::string::npos) << told.text;
    ASSERT_TRUE(answerMessage(session, *told.box, "Return"));
    applyRippleWithoutSaving(session);
    session.click(ProgramSession::colorControl(28).center()); // saving the lighting writes nothing

    // The close asks before it replaces the file; the user stays.
    ASSERT_TRUE(session.requestClose());
    const ShownMessage question = waitForMessage(session);
    ASSERT_TRUE(question.box) << "the close did not ask; " << session.describe();
    EXPECT_NE(question.text.find(config + " could not be read when the program started"), std::string::npos)
        << question.text;
    ASSERT_TRUE(answerMessage(session, *question.box, "Escape"));
    EXPECT_TRUE(session.running());
    EXPECT_TRUE(readFile(config) == huge) << "config.ini was changed";
}

TEST(ClosingProgramTest, WhatInterruptedSavesLeftIsClearedAtTheNextStart)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    session.seedMacro("demo", { { 1, 4 }, { 0, 4 } });
    const std::string gone = std::to_string(endedProcessId());
    const std::string running = std::to_string(::getpid());
    struct Leftover {
        std::string file;
        bool removed;
    };
    const Leftover leftovers[] = {
        { ".config.ini.tmp" + gone + "-0", true }, // a save killed half-way
        { "Macros/.demo.ini.tmp" + gone + "-4", true },
        { ".config.ini.tmp" + running + "-0", false }, // its process still runs
        { ".notes.txt.tmp" + gone + "-0", false }, // no file of the program
        { "Macros/demo.ini.tmp" + gone + "-1", false },
    };
    for (const Leftover& leftover : leftovers)
        session.seedFile(leftover.file, std::string(1 << 20, 'k'));
    ASSERT_TRUE(session.start()) << session.describe();
    for (const Leftover& leftover : leftovers)
        EXPECT_EQ(fs::exists(session.dataFolder() + leftover.file), !leftover.removed) << leftover.file;
    EXPECT_TRUE(fs::exists(session.dataFolder() + "Macros/demo.ini"));
}

} // namespace
} // namespace vexa
