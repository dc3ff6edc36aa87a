// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program on a virtual display, driven like a user with xdotool: a macro is recorded
// from real X input through the hook library, lands in its file, and reaches the keyboard service
// once its name is dragged onto a key.
#include "core/config/config_model.h"
#include "core/config/key_codes.h"
#include "core/macros/macro_file.h"
#include "support/program_session.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

using test::ProgramSession;

TEST(RecordingProgramTest, TypedKeysAndAClickAreRecordedSavedAndReachTheServiceOnAKey)
{
    if (!ProgramSession::canRun())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    ProgramSession session;
    session.seedMacro("demo", {});
    ASSERT_TRUE(session.start()) << session.describe();

    const QRect nameList = ProgramSession::skinRect("skin_macro.ini", "MACRODISPLAY", 1);
    const QPoint firstRow(nameList.left() + 20, nameList.top() + 7);
    const QPoint record = ProgramSession::skinRect("skin_macro.ini", "BUTTONPOS", 15).center();

    session.click(firstRow); // "demo" becomes the current macro
    session.click(record);
    // Recording has started when the keyboard service was told to let go of the keyboard; the
    // hooks listen from then on.
    const auto attached = [&](bool expected) {
        const QString field = expected ? QStringLiteral("\"attached\":true") : QStringLiteral("\"attached\":false");
        return ProgramSession::waitFor([&] { return session.serviceStatus().contains(field); });
    };
    ASSERT_TRUE(attached(false)) << session.describe();
    session.keys("a b");
    // A click outside the window (the hooks see the whole desktop).
    const QPoint outside = session.windowOrigin().x() > 20 ? QPoint(5, 5) : QPoint(1275, 895);
    session.xdotool("mousemove --sync " + std::to_string(outside.x()) + " " + std::to_string(outside.y()) + " click 1");
    session.click(record); // recording stops (this click is not recorded) and the macro is saved
    ASSERT_TRUE(attached(true)) << session.describe();

    MacroEvents events {};
    int32_t count = 0;
    ASSERT_TRUE(ProgramSession::waitFor([&] {
        count = readMacroCount(session.macroFile("demo"));
        return count >= 6 && loadMacroEvents(session.dataFolder() + "Macros/", "demo", events);
    })) << "Count "
        << count;

    // The keys and the click in the order they were made, with delays between them (real time
    // is the first delay choice).
    std::vector<std::pair<uint32_t, int32_t>> keys;
    int delays = 0;
    for (int i = 0; i < count; ++i) {
        const MacroEvent& e = events[static_cast<size_t>(i)];
        if (e.isDelay())
            ++delays;
        else
            keys.emplace_back(virtualKeyOfCode(e.code), e.value);
    }
    const std::vector<std::pair<uint32_t, int32_t>> typed { { 'A', 1 }, { 'A', 0 }, { 'B', 1 }, { 'B', 0 } };
    ASSERT_EQ(keys.size(), typed.size() + 2) << "the keys, the click outside, and nothing of the record button";
    EXPECT_TRUE(std::equal(typed.begin(), typed.end(), keys.begin())) << "first entries are not a, b";
    EXPECT_EQ(keys[typed.size()].first, virtualKeyOfCode(MACRO_MOUSE_LEFT));
    EXPECT_EQ(keys[typed.size()].second, 1);
    EXPECT_GT(delays, 0);

    // Dragging the name onto key 16 binds the macro; the service gets its steps.
    const int key = 16;
    session.drag(firstRow, ProgramSession::keyRect(key).center(), 8);

    QString status;
    ASSERT_TRUE(ProgramSession::waitFor([&] {
        status = session.serviceStatus();
        return status.contains(QStringLiteral("\"steps\":[[1,65]"));
    })) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("[2,65]"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("[1,66]"))) << status.toStdString();
    EXPECT_EQ(session.configFile().ReadString("GROUP0", "MacroName" + std::to_string(key + 1), ""), "demo");
}

} // namespace
} // namespace vexa
