#include "strike_statistics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vexa {
namespace {

using Group = StrikeStatistics::HistoryGroup;
constexpr int64_t kT0 = 1'000'000; // an arbitrary steady-clock start

TEST(StrikeStatistics, RealtimeCountsTheLastMinuteOfTheMeasurement)
{
    StrikeStatistics statistics;
    statistics.recordStrike(65, kT0); // before any start: not counted
    statistics.start(kT0);
    EXPECT_EQ(statistics.realtimeAnswer(kT0), "{\"apm\":0}");
    for (int second = 0; second < 90; ++second)
        statistics.recordStrike(65, kT0 + second * 1000 + 500);
    EXPECT_EQ(statistics.realtimeApm(kT0 + 89'999), 60); // seconds 30..89
    EXPECT_EQ(statistics.realtimeApm(kT0 + 100'000), 49); // seconds 41..89 of 41..100
    EXPECT_EQ(statistics.realtimeApm(kT0 + 200'000), 0); // nothing struck in the last minute
    statistics.stop(kT0 + 90'000);
    EXPECT_EQ(statistics.realtimeApm(kT0 + 90'000), 0) << "no measurement runs";
}

// Until a minute has passed, the realtime value is the rate over the time measured so far: the
// same figure the history gives for that time, however the strikes fall.
TEST(StrikeStatistics, RealtimeAgreesWithTheHistoryDuringTheFirstMinute)
{
    struct Case {
        const char* what;
        std::vector<int64_t> strikesMs; // after the start
        int64_t nowMs;
        int64_t apm;
    };
    const Case cases[] = {
        { "13 strikes in the first second", std::vector<int64_t>(13, 400), 500, 780 },
        { "a strike at the start", { 0 }, 0, 60 },
        { "nothing yet", {}, 0, 0 },
        { "one a second for ten seconds", { 500, 1'500, 2'500, 3'500, 4'500, 5'500, 6'500, 7'500, 8'500, 9'500 },
            10'000, 60 },
        { "a burst, then a pause", { 100, 200, 300, 400, 500, 600 }, 45'200, 7 }, // 6 x 60 / 46
        { "a strike as the second turns", { 100, 2'000 }, 2'000, 40 }, // 2 x 60 / 3
        { "the whole first minute", std::vector<int64_t>(30, 59'900), 60'000, 30 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrikeStatistics statistics;
        statistics.start(kT0);
        for (const int64_t at : c.strikesMs)
            statistics.recordStrike(65, kT0 + at);
        EXPECT_EQ(statistics.realtimeApm(kT0 + c.nowMs), c.apm);

        int64_t strikes = 0;
        int64_t seconds = 0;
        for (const Group& group : statistics.history(kT0 + c.nowMs)) {
            strikes += group.v * group.s / 60;
            seconds = group.t + group.s;
        }
        EXPECT_EQ(strikes, static_cast<int64_t>(c.strikesMs.size()));
        EXPECT_EQ(seconds > 0 ? strikes * 60 / seconds : 0, c.apm) << "the history over the same time";
    }
}

TEST(StrikeStatistics, ShortMeasurementHasOneGroupPerSecond)
{
    StrikeStatistics statistics;
    statistics.start(kT0);
    statistics.recordStrike(65, kT0 + 100);
    statistics.recordStrike(65, kT0 + 900);
    statistics.recordStrike(66, kT0 + 2'500);
    statistics.stop(kT0 + 3'200);
    statistics.recordStrike(66, kT0 + 3'300); // after the stop: not counted
    const std::vector<Group> expected { { 0, 1, 120 }, { 1, 1, 0 }, { 2, 1, 60 }, { 3, 1, 0 } };
    EXPECT_EQ(statistics.history(kT0 + 100'000), expected) << "a stopped measurement keeps its length";
    EXPECT_EQ(statistics.historyAnswer(kT0 + 100'000, true),
        "{\"apm_history\":[[0,1,120],[1,1,0],[2,1,60],[3,1,0]],\"strikes_of_keys\":[[65,2],[66,1]]}");
    EXPECT_EQ(statistics.historyAnswer(kT0, false),
        "{\"apm_history\":[[0,1,120],[1,1,0],[2,1,60],[3,1,0]],\"strikes_of_keys\":[]}");
}

TEST(StrikeStatistics, LongMeasurementIsMergedIntoAtMostAHundredGroups)
{
    StrikeStatistics statistics;
    statistics.start(kT0);
    for (int second = 0; second < 250; ++second)
        statistics.recordStrike(70, kT0 + second * 1000);
    statistics.stop(kT0 + 250'000);
    const std::vector<Group> groups = statistics.history(kT0 + 250'000);
    ASSERT_EQ(groups.size(), 84u); // 83 groups of 3 seconds and one of 1
    for (size_t i = 0; i + 1 < groups.size(); ++i) {
        EXPECT_EQ(groups[i].t, static_cast<int64_t>(3 * i));
        EXPECT_EQ(groups[i].s, 3);
        EXPECT_EQ(groups[i].v, 60);
        EXPECT_EQ(groups[i].t + groups[i].s, groups[i + 1].t) << "groups follow without gaps";
    }
    EXPECT_EQ(groups.back().t + groups.back().s, 250) << "t + s of the last group is the measurement's length";
}

TEST(StrikeStatistics, EmptyMeasurementHasNoHistory)
{
    StrikeStatistics statistics;
    EXPECT_EQ(statistics.historyAnswer(kT0, true), "{\"apm_history\":[],\"strikes_of_keys\":[]}");
    statistics.start(kT0);
    statistics.stop(kT0);
    EXPECT_TRUE(statistics.history(kT0).empty());
}

TEST(StrikeStatistics, RunningMeasurementReportsUpToNow)
{
    StrikeStatistics statistics;
    statistics.start(kT0);
    statistics.recordStrike(65, kT0 + 1'500);
    const std::vector<Group> groups = statistics.history(kT0 + 1'700);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1], (Group { 1, 1, 60 }));
}

TEST(StrikeStatistics, StartForgetsThePreviousMeasurement)
{
    StrikeStatistics statistics;
    statistics.start(kT0);
    statistics.recordStrike(65, kT0 + 10);
    statistics.stop(kT0 + 5'000);
    statistics.start(kT0 + 10'000);
    EXPECT_TRUE(statistics.strikesOfKeys().empty());
    EXPECT_EQ(statistics.history(kT0 + 10'000).size(), 0u);
}

// The configurator takes each receive of at most 4000 bytes as a whole frame, so the answer must
// fit in one: a week-long measurement with every key struck very often still does.
TEST(StrikeStatistics, HistoryAnswerFitsOneReceive)
{
    StrikeStatistics statistics;
    statistics.start(kT0);
    for (uint32_t key = 8; key < 8 + 104; ++key) {
        for (int i = 0; i < 2000; ++i)
            statistics.recordStrike(key, kT0 + int64_t(i) * 301'000);
    }
    const int64_t end = kT0 + 7LL * 24 * 3600 * 1000 - 1;
    statistics.stop(end);
    const std::string answer = statistics.historyAnswer(end, true);
    EXPECT_LE(answer.size(), StrikeStatistics::kAnswerBudget);
    EXPECT_EQ(answer.find(' '), std::string::npos);
    const nlohmann::json parsed = nlohmann::json::parse(answer);
    EXPECT_EQ(parsed["strikes_of_keys"].size(), 104u);
    const nlohmann::json& last = parsed["apm_history"].back();
    EXPECT_EQ(last[0].get<int64_t>() + last[1].get<int64_t>(), 7 * 24 * 3600);
}

} // namespace
} // namespace vexa
