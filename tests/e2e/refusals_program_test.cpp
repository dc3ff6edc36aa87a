// What the real program refuses, said in a message that names the thing and the reason, as a
// user meets it on a virtual display: importing what is no profile or macro file (a FIFO,
// /dev/zero, a huge random file, another kind of file), macro names that cannot name a file, and
// the maker's website when no browser can open it. Nothing changes behind a refusal.
#include "e2e/message_text.h"

#include "core/config/safe_file.h"
#include "support/program_session.h"
#include "support/random_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace vexa {
namespace {

using namespace test;
namespace fs = std::filesystem;

/// A folder outside the data folder, where a user keeps the files they exchange.
std::string exchangeFolder(const ProgramSession& session)
{
    const fs::path folder = fs::path(session.runtimeFolder()).parent_path().parent_path() / "exchange";
    fs::create_directories(folder);
    return folder.string() + "/";
}

/// Opens the file dialog with `open`, types `path` into it and waits for the message that follows.
ShownMessage chooseAndWaitForMessage(
    const ProgramSession& session, const std::function<void()>& open, const std::string& path)
{
    open();
    std::optional<ShownWindow> dialog;
    ProgramSession::waitFor([&] {
        dialog = waitForOtherWindow(session);
        return dialog && dialog->rect.width() > 300;
    });
    if (!dialog)
        return {};
    answerFileDialog(session, *dialog, path);
    ShownMessage message;
    ProgramSession::waitFor([&] {
        const std::optional<ShownWindow> shown = waitForOtherWindow(session);
        if (!shown || shown->rect.size() == dialog->rect.size())
            return false;
        message.box = shown;
        return true;
    });
    if (message.box)
        message.text = paragraphOf(session, *message.box, 0);
    return message;
}

TEST(RefusalsProgramTest, WhatIsNoProfileOrMacroFileIsRefusedWithItsReasonAndChangesNothing)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    session.seedMacro("demo", { { 1, 4 }, { 0, 4 } });
    session.seedConfigValue("GROUP0", "LedStyle", "4");
    const std::string exchange = exchangeFolder(session);
    ASSERT_EQ(::mkfifo((exchange + "pipe.prf").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((exchange + "pipe.mac").c_str(), 0600), 0);
    writeFile(exchange + "random.prf", test::randomBytes(100u << 20, 1));
    writeFile(exchange + "garbage.mac", test::randomBytes(100u << 20, 2));
    writeFile(exchange + "notes.prf", "[Notes]\r\nOwner=me\r\n");
    writeFile(exchange + "notes.mac", "[Setting]\r\nCount=1\r\n");
    ASSERT_TRUE(session.start()) << session.describe();

    const auto importProfile = [&] { session.click(ProgramSession::mainControl(14).center()); };
    const auto importMacro = [&] {
        session.click(controlPoint(MacroFileMenu));
        const std::optional<ShownWindow> menu = waitForOtherWindow(session);
        if (menu)
            session.click(menu->rect.topLeft() + QPoint(menu->rect.width() / 2, 3 * menu->rect.height() / 4));
    };
    struct Case {
        const char* what;
        std::function<void()> open;
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        { "a FIFO as a profile", importProfile, exchange + "pipe.prf", "it is not a regular file." },
        { "/dev/zero as a profile", importProfile, "/dev/zero", "it is not a regular file." },
        { "100 MB of random bytes as a profile", importProfile, exchange + "random.prf", "it is larger than 32 MB" },
        { "another kind of file as a profile", importProfile, exchange + "notes.prf", "it is not a profile file." },
        { "a FIFO as a macro", importMacro, exchange + "pipe.mac", "it is not a regular file." },
        { "100 MB of random bytes as a macro", importMacro, exchange + "garbage.mac", "it is larger than 32 MB" },
        { "another kind of file as a macro", importMacro, exchange + "notes.mac", "it is not a macro file." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShownMessage message = chooseAndWaitForMessage(session, c.open, c.path);
        ASSERT_TRUE(message.box) << "nothing was told; " << describeOtherWindows(session) << session.describe();
        EXPECT_NE(message.text.find("Cannot open " + c.path + ": " + c.reason), std::string::npos) << message.text;
        ASSERT_TRUE(answerMessage(session, *message.box, "Return")) << session.describe();
    }

    // Nothing was imported: the macro folder holds its one macro, and the profile saved now is
    // the one the window had.
    std::vector<std::string> macros;
    for (const auto& entry : fs::directory_iterator(session.dataFolder() + "Macros"))
        macros.push_back(entry.path().filename().string());
    EXPECT_EQ(macros, std::vector<std::string> { "demo.ini" });
    session.click(ProgramSession::mainControl(12).center());
    session.click(ProgramSession::colorControl(28).center()); // save lighting
    EXPECT_TRUE(
        ProgramSession::waitFor([&] { return session.configFile().readInt("GROUP0", "KeyColor105", -1) == 1; }));
    EXPECT_EQ(session.configFile().readInt("GROUP0", "LedStyle", -1), 4);
    EXPECT_TRUE(session.running());
}

TEST(RefusalsProgramTest, MacroNamesThatCannotNameAFileAreRefusedWithTheRealReason)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    session.seedMacro("demo", { { 1, 4 }, { 0, 4 } });
    ASSERT_TRUE(session.start()) << session.describe();
    struct Case {
        const char* typed; // key names for `xdotool key`
        const char* reason;
    };
    const Case cases[] = {
        { "period", "The names . and .. stand for folders" },
        { "period period", "The names . and .. stand for folders" },
        { "x period i n i", "A macro name may not contain \".ini\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        session.click(controlPoint(NameBox));
        session.keys(std::string("ctrl+a BackSpace ") + c.typed);
        session.click(controlPoint(AddMacro));
        const ShownMessage message = waitForMessage(session);
        ASSERT_TRUE(message.box) << "nothing was told; " << session.describe();
        EXPECT_NE(message.text.find(c.reason), std::string::npos) << message.text;
        ASSERT_TRUE(answerMessage(session, *message.box, "Return"));
    }
    std::vector<std::string> macros;
    for (const auto& entry : fs::directory_iterator(session.dataFolder() + "Macros"))
        macros.push_back(entry.path().filename().string());
    EXPECT_EQ(macros, std::vector<std::string> { "demo.ini" });
}

TEST(RefusalsProgramTest, ANewMacroWhoseFileCannotBeWrittenIsToldAndNotAdded)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    const Entries demo { keyDown('D'), keyUp('D') };
    session.seedMacro("demo", demo);
    session.seedFile("Macros/fresh.ini/notes.txt", "a folder where the new macro's file would go");
    ASSERT_TRUE(session.start()) << session.describe();
    session.click(rowPoint(nameListRect(), 0)); // "demo" is open in the editor
    ASSERT_TRUE(session.waitForScreen(
        eventListRect(), [&](const QImage& list) { return shownRows(list).size() == demo.size(); }));

    session.click(controlPoint(NameBox));
    session.keys("ctrl+a BackSpace f r e s h");
    session.click(controlPoint(AddMacro));
    const ShownMessage message = waitForMessage(session);
    ASSERT_TRUE(message.box) << "nothing was told; " << session.describe();
    EXPECT_NE(message.text.find("Cannot save " + session.dataFolder() + "Macros/fresh.ini: it is not a regular file."),
        std::string::npos)
        << message.text;
    ASSERT_TRUE(answerMessage(session, *message.box, "Return"));

    // No half-made macro: the editor still shows "demo", the library lists it alone.
    EXPECT_TRUE(session.waitForScreen(
        eventListRect(), [&](const QImage& list) { return shownRows(list).size() == demo.size(); }));
    EXPECT_TRUE(session.waitForScreen(nameListRect(), [](const QImage& list) { return shownRows(list).size() == 1; }));
    EXPECT_TRUE(fileHolds(session.dataFolder() + "Macros/demo.ini", demo));
}

TEST(RefusalsProgramTest, WithoutABrowserTheWebSiteButtonShowsTheAddress)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    // A desktop with no browser and no opener: nothing on the program's PATH can open an address.
    TempDir nothing;
    ProgramSession session(
        { .environment = { { QStringLiteral("PATH"), QString::fromStdString(nothing.folder()) },
              { QStringLiteral("BROWSER"), QString() }, { QStringLiteral("DEFAULT_BROWSER"), QString() } } });
    ASSERT_TRUE(session.start()) << session.describe();
    const std::string address
        = IniFile(ProgramSession::programFolder() + "config.ini").readString("Setting", "WebSite", "");
    ASSERT_FALSE(address.empty());
    session.click(ProgramSession::mainControl(17).center());
    const ShownMessage message = waitForMessage(session);
    ASSERT_TRUE(message.box) << "nothing was told; " << session.describe();
    EXPECT_NE(message.text.find("No web browser could open the maker's website"), std::string::npos) << message.text;
    // The address stands alone on the next line, to be selected and copied.
    EXPECT_EQ(paragraphOf(session, *message.box, 1), address);
    ASSERT_TRUE(answerMessage(session, *message.box, "Return"));
}

} // namespace
} // namespace vexa
