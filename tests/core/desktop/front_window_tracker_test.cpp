// The window in front as a Wayland compositor or KWin reports it: decided once per batch of
// events, never on the instant between two windows when none has the focus.
#include "core/desktop/front_window_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa {
namespace {

TrackedWindow window(const char* appId, bool activated, bool own = false)
{
    TrackedWindow w;
    w.facts.appId = appId;
    w.activated = activated;
    w.ownWindow = own;
    return w;
}

std::string frontOf(const std::optional<ActiveWindow>& reported)
{
    if (!reported)
        return "(nothing)";
    return reported->identities.empty() ? "(nameless)" : reported->identities.front();
}

TEST(FrontWindowTrackerTest, ReportsTheWindowInFrontOncePerBatchAndNeverTheMomentWithoutFocus)
{
    FrontWindowTracker tracker;
    // One step is one batch: the events read together, then the decision.
    struct Event {
        const char* id;
        const char* appId; // null: the window closes
        bool activated;
    };
    struct Step {
        const char* what;
        std::vector<Event> events;
        const char* reported;
    };
    const Step steps[] = {
        { "two windows map, the game takes the focus", { { "1", "game", true }, { "2", "tool", false } }, "game" },
        { "the same state again", { { "1", "game", true } }, "(nothing)" },
        { "focus moves in one batch: the game loses it, then the tool takes it",
            { { "1", "game", false }, { "2", "tool", true } }, "tool" },
        { "the tool loses the focus; the next window is not told yet", { { "2", "tool", false } }, "(nothing)" },
        { "the game takes it in the next batch", { { "1", "game", true } }, "game" },
        { "the game loses it and takes it again at once", { { "1", "game", false } }, "(nothing)" },
        { "... back to the game: nothing changed", { { "1", "game", true } }, "(nothing)" },
        { "the game's app_id changes while in front", { { "1", "game2", true } }, "game2" },
        { "a new window is mapped with the focus", { { "1", "game2", false }, { "3", "editor", true } }, "editor" },
        { "the editor closes; nothing else has the focus yet", { { "3", nullptr, false } }, "(nothing)" },
        { "the old front comes back", { { "1", "game2", true } }, "game2" },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (const Event& e : step.events) {
            if (e.appId)
                tracker.windowChanged(e.id, window(e.appId, e.activated));
            else
                tracker.windowClosed(e.id);
        }
        EXPECT_EQ(frontOf(tracker.endBatch()), step.reported);
    }
    EXPECT_EQ(tracker.front().identities, std::vector<std::string> { "game2" });
}

TEST(FrontWindowTrackerTest, TheLatestActivationWinsWhenTwoWindowsClaimTheFocus)
{
    // A second seat, or a batch cut between a window's gain and the other's loss.
    FrontWindowTracker tracker;
    tracker.windowChanged("a", window("first", true));
    EXPECT_EQ(frontOf(tracker.endBatch()), "first");
    tracker.windowChanged("b", window("second", true));
    EXPECT_EQ(frontOf(tracker.endBatch()), "second");
    tracker.windowChanged("b", window("second", false));
    EXPECT_EQ(frontOf(tracker.endBatch()), "first");
}

TEST(FrontWindowTrackerTest, OwnAndNamelessWindowsAreReportedAsSuchButNeverListed)
{
    FrontWindowTracker tracker;
    tracker.windowChanged("own", window("vexa-config", true, true));
    const std::optional<ActiveWindow> own = tracker.endBatch();
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->ownWindow);
    tracker.windowChanged("nameless", window("", true));
    const std::optional<ActiveWindow> nameless = tracker.endBatch();
    ASSERT_TRUE(nameless);
    EXPECT_TRUE(nameless->present);
    EXPECT_TRUE(nameless->identities.empty());

    TrackedWindow panel = window("panel", false);
    panel.listed = false;
    tracker.windowChanged("panel", panel);
    tracker.windowChanged("game", window("game", false));
    const std::vector<const TrackedWindow*> listed = tracker.applicationWindows();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.front()->facts.appId, "game");

    tracker.clear();
    EXPECT_TRUE(tracker.applicationWindows().empty());
    EXPECT_FALSE(tracker.endBatch());
}

} // namespace
} // namespace vexa
