// SPDX-License-Identifier: GPL-3.0-or-later
// Profile files through the whole program on a virtual display, driven like a user with xdotool:
// export and import through the real file dialog (a path typed into it), and the profile reset
// behind its warning. Judged by the files and by what the keyboard service holds.
#include "core/config/ini_file.h"
#include "core/macros/macro_model.h"
#include "support/program_session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace vexa {
namespace {

using test::ProgramSession;

constexpr qint64 kCommitFlag = 0x1000000;

bool waitForDialogs(const ProgramSession& session, size_t count)
{
    return ProgramSession::waitFor([&] { return session.dialogs().size() == count; }, std::chrono::seconds(15));
}

/// Polls the service until its last effect request has this mode and colour word.
::testing::AssertionResult serviceEffectIs(const ProgramSession& session, qint64 mode, qint64 color)
{
    QJsonObject effect;
    const bool reached = ProgramSession::waitFor(
        [&] {
            effect = session.serviceState().value(QStringLiteral("effect")).toObject();
            return effect.value(QStringLiteral("mode")).toInteger(-1) == mode
                && effect.value(QStringLiteral("color")).toInteger(-1) == color;
        },
        std::chrono::seconds(15));
    if (reached)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the service's effect is "
                                         << QJsonDocument(effect).toJson(QJsonDocument::Compact).toStdString();
}

TEST(ProfileProgramTest, ExportImportAndResetThroughTheFileDialogAndTheWarning)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    // Key 17 (index 16) plays the macro "demo"; the lighting is Reactive at brightness 100.
    session.seedMacro("demo", { { 1, 4 }, { 0, 4 } });
    session.seedConfigValue("GROUP0", "LedStyle", "4");
    session.seedConfigValue("GROUP0", "LedIntensity", "100");
    session.seedConfigValue("GROUP0", "ButtonFunc17", "17");
    session.seedConfigValue("GROUP0", "MacroName17", "demo");
    const std::string folder
        = std::filesystem::weakly_canonical(session.dataFolder() + "../../profiles").string() + "/";
    std::filesystem::create_directories(folder);
    // A profile made elsewhere: Spectrum Cycle at brightness 77 with its own colour settings.
    IniFile made(folder + "spectrum.prf");
    for (const auto& [key, value] : { std::pair { "LedStyle", "6" }, { "LedIntensity", "77" }, { "LedAlpha", "10" },
             { "ColorIndex", "2" }, { "LedDirect", "3" }, { "LedSpeed", "3" } })
        made.writeString("GROUP", key, value);
    ASSERT_TRUE(session.start()) << session.describe();
    ASSERT_TRUE(ProgramSession::waitFor([&] { return session.serviceMacroKeys() == std::vector<int> { 16 }; }))
        << session.serviceStatus().toStdString();

    // Export: the name is typed into the save dialog, with or without its extension.
    struct Export {
        const char* typed;
        const char* file;
        bool quick;
    };
    for (const Export& row : { Export { "mine", "mine.prf", true }, Export { "second.prf", "second.prf", false } }) {
        SCOPED_TRACE(row.typed);
        if (row.quick)
            session.click(ProgramSession::mainControl(15).center());
        else
            session.slowClick(ProgramSession::mainControl(15).center());
        ASSERT_TRUE(waitForDialogs(session, 1)) << "no save dialog; " << session.describe();
        session.typeIntoDialog(folder + row.typed, "Return");
        const std::string path = folder + row.file;
        ASSERT_TRUE(ProgramSession::waitFor([&] {
            return IniFile(path).readString("GROUP", "MacroName17", "") == "demo";
        })) << path
            << " was not written; " << session.describe();
        IniFile exported(path);
        EXPECT_EQ(exported.readInt("GROUP", "LedStyle", -1), 4);
        EXPECT_EQ(exported.readInt("GROUP", "LedIntensity", -1), 100);
        EXPECT_EQ(exported.readInt("GROUP", "ButtonFunc17", -1), 17);
        EXPECT_TRUE(waitForDialogs(session, 0)) << "the save dialog stayed open";
    }

    // Import: the file chosen in the open dialog becomes the current profile; the keyboard and
    // config.ini get it with the next save.
    session.click(ProgramSession::mainControl(14).center());
    ASSERT_TRUE(waitForDialogs(session, 1)) << "no open dialog; " << session.describe();
    session.typeIntoDialog(folder + "spectrum.prf", "Return");
    ASSERT_TRUE(waitForDialogs(session, 0)) << "the open dialog stayed open; " << session.describe();
    session.click(ProgramSession::mainControl(12).center());
    session.click(ProgramSession::colorControl(28).center()); // save lighting
    const qint64 spectrum = 77 + 256 * 10 + 65536 * 2;
    EXPECT_TRUE(serviceEffectIs(session, 5, spectrum + kCommitFlag));
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.configFile().readInt("GROUP0", "LedStyle", -1) == 6; }));
    EXPECT_EQ(session.configFile().readInt("GROUP0", "LedIntensity", -1), 77);

    // Reset answered with Cancel keeps everything: brightness - then sends the imported effect.
    const QRect cancel = ProgramSession::skinRect("skin_reset.ini", "BUTTONPOS", 2);
    const QRect ok = ProgramSession::skinRect("skin_reset.ini", "BUTTONPOS", 1);
    session.click(ProgramSession::mainControl(16).center());
    ASSERT_TRUE(waitForDialogs(session, 1)) << "no warning; " << session.describe();
    session.click(cancel.translated(session.dialogs().front().topLeft()).center());
    ASSERT_TRUE(waitForDialogs(session, 0)) << "the warning stayed open";
    session.click(ProgramSession::colorControl(31).center());
    EXPECT_TRUE(serviceEffectIs(session, 5, spectrum + 1));
    EXPECT_EQ(session.serviceMacroKeys(), std::vector<int> { 16 });

    // Reset answered with OK: default lighting and no macro keys, on the keyboard and in config.ini.
    session.slowClick(ProgramSession::mainControl(16).center());
    ASSERT_TRUE(waitForDialogs(session, 1)) << "no warning; " << session.describe();
    session.slowClick(ok.translated(session.dialogs().front().topLeft()).center());
    ASSERT_TRUE(waitForDialogs(session, 0)) << "the warning stayed open";
    EXPECT_TRUE(serviceEffectIs(session, 3, 255));
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.serviceMacroKeys().empty(); }))
        << session.serviceStatus().toStdString();
    EXPECT_TRUE(ProgramSession::waitFor([&] { return session.configFile().readInt("GROUP0", "LedStyle", -1) == 0; }));
    EXPECT_NE(session.configFile().readInt("GROUP0", "ButtonFunc17", 0), 17);
    EXPECT_EQ(session.configFile().readString("GROUP0", "MacroName17", ""), "");
}

} // namespace
} // namespace vexa
