#include "core/device/apm_statistics.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa {
namespace {

// Key positions of a few virtual-key codes in the keyboard's position order.
constexpr int kPositionOfA = 59; // virtual key 65
constexpr int kPositionOfB = 79; // virtual key 66
constexpr int kPositionOfEscape = 0; // virtual key 27

using Kind = StatisticsAnswer::Kind;

TEST(ApmStatistics, RequestTexts)
{
    EXPECT_EQ(kStatStartRequest, "{\"command\": \"start\"}");
    EXPECT_EQ(kStatStopRequest, "{\"command\": \"stop\"}");
    EXPECT_EQ(kStatRealtimeRequest, "{\"command\": \"get_realtime_stat\"}");
    EXPECT_EQ(kStatHistoryRequest, "{\"command\": \"get_history_stat\",\"require_strikes\": 1}");
}

TEST(ApmStatistics, RealtimeAnswersSetTheValueAndKeepTheHighest)
{
    ApmStatistics s;
    StatisticsAnswer a = parseStatisticsAnswer("{\"apm\":57}", s);
    EXPECT_EQ(a.kind, Kind::Realtime);
    EXPECT_EQ(a.currentApmText, "57");
    EXPECT_EQ(s.apm, 57);
    EXPECT_EQ(s.apmMax, 57);

    a = parseStatisticsAnswer("{\"apm\":40,\"time\":3}", s);
    EXPECT_EQ(a.currentApmText, "40");
    EXPECT_EQ(s.apm, 40);
    EXPECT_EQ(s.apmMax, 57);

    // The label shows the cut text with its blank; the number is still read.
    a = parseStatisticsAnswer("{\"apm\": 61}", s);
    EXPECT_EQ(a.currentApmText, " 61");
    EXPECT_EQ(s.apm, 61);
    EXPECT_EQ(s.apmMax, 61);

    // No number: the value stays; no end: the cut text is empty.
    a = parseStatisticsAnswer("{\"apm\":none}", s);
    EXPECT_EQ(a.currentApmText, "none");
    EXPECT_EQ(s.apm, 61);
    a = parseStatisticsAnswer("{\"apm\":12", s);
    EXPECT_EQ(a.kind, Kind::Realtime);
    EXPECT_EQ(a.currentApmText, "");
    EXPECT_EQ(s.apm, 61);
    a = parseStatisticsAnswer("{\"apm\":99999999999}", s);
    EXPECT_EQ(s.apm, 61);
}

TEST(ApmStatistics, OtherTextIsIgnored)
{
    ApmStatistics s;
    s.apm = 3;
    EXPECT_EQ(parseStatisticsAnswer("{\"status\":\"ok\"}", s).kind, Kind::Ignored);
    EXPECT_EQ(parseStatisticsAnswer("", s).kind, Kind::Ignored);
    EXPECT_EQ(s.apm, 3);
}

TEST(ApmStatistics, HistoryAnswerFillsHistorySpanAndStrikes)
{
    ApmStatistics s;
    const std::string text
        = "{\"apm_history\":[[0,3,10],[3,3,20],[6,3,30]],\"strikes_of_keys\":[[65,1200],[66,3],[27,7]]}";
    EXPECT_EQ(parseStatisticsAnswer(text, s).kind, Kind::History);
    EXPECT_EQ(s.apmHistory[0], 10);
    EXPECT_EQ(s.apmHistory[1], 20);
    EXPECT_EQ(s.apmHistory[2], 30);
    EXPECT_EQ(s.apmHistory[3], 0);
    EXPECT_EQ(s.historySpan, 9);
    EXPECT_EQ(s.strikes[kPositionOfA], 1200);
    EXPECT_EQ(s.strikes[kPositionOfB], 3);
    EXPECT_EQ(s.strikes[kPositionOfEscape], 7);
    EXPECT_EQ(s.maxStrikes, 1200);
}

TEST(ApmStatistics, HistoryOf700GroupsKeepsTheNewest627OldestFirst)
{
    std::string groups;
    for (int i = 0; i < 700; ++i)
        groups += (i ? "," : "") + std::string("[") + std::to_string(i) + ",1," + std::to_string(i + 1) + "]";
    ApmStatistics s;
    parseStatisticsAnswer("{\"apm_history\":[" + groups + "]}", s);
    for (int i = 0; i < kApmHistorySize; ++i)
        ASSERT_EQ(s.apmHistory[static_cast<size_t>(i)], 700 - kApmHistorySize + 1 + i) << i;
    EXPECT_EQ(s.historySpan, 700);
}

TEST(ApmStatistics, StrikeOfAnUnknownKeyChangesOnlyTheMaximum)
{
    ApmStatistics s;
    parseStatisticsAnswer("{\"apm_history\":[],\"strikes_of_keys\":[[7,500],[65,2]]}", s);
    EXPECT_EQ(s.maxStrikes, 500);
    EXPECT_EQ(s.strikes[kPositionOfA], 2);
    int total = 0;
    for (int32_t n : s.strikes)
        total += n;
    EXPECT_EQ(total, 2);
    // Virtual key 0 belongs to no key, even though some positions have no virtual-key pair.
    parseStatisticsAnswer("{\"apm_history\":[],\"strikes_of_keys\":[[0,9],[65,2]]}", s);
    total = 0;
    for (int32_t n : s.strikes)
        total += n;
    EXPECT_EQ(total, 2);
}

TEST(ApmStatistics, ShortOrMissingListsLeaveTheStateAlone)
{
    ApmStatistics s;
    s.apmHistory[0] = 5;
    s.strikes[kPositionOfA] = 4;
    s.historySpan = 8;
    // "[[1,2]]" is 7 characters: not longer than 7, so not read.
    parseStatisticsAnswer("{\"apm_history\":[],\"strikes_of_keys\":[[1,2]]}", s);
    EXPECT_EQ(s.maxStrikes, 0);
    EXPECT_EQ(s.strikes[kPositionOfA], 4);
    parseStatisticsAnswer("{\"apm_history\":\"none\"}", s);
    EXPECT_EQ(s.apmHistory[0], 5);
    EXPECT_EQ(s.historySpan, 8);
}

TEST(ApmStatistics, AnUnreadableGroupRepeatsThePreviousNumbers)
{
    ApmStatistics s;
    parseStatisticsAnswer("{\"apm_history\":[[1,1,11],[x],[2,2,,22],[3,3,33]]}", s);
    EXPECT_EQ(s.apmHistory[0], 11);
    EXPECT_EQ(s.apmHistory[1], 11); // nothing read: all three kept
    EXPECT_EQ(s.apmHistory[2], 11); // t and s read, v kept
    EXPECT_EQ(s.apmHistory[3], 33);
    EXPECT_EQ(s.historySpan, 6);
}

TEST(ApmStatistics, HistorySpanWrapsInsteadOfOverflowing)
{
    ApmStatistics s;
    parseStatisticsAnswer("{\"apm_history\":[[2147483647,1,5]]}", s);
    EXPECT_LT(s.historySpan, 0); // not drawn
}

TEST(ApmStatistics, ResetClearsEverything)
{
    ApmStatistics s;
    parseStatisticsAnswer("{\"apm_history\":[[0,3,10]],\"strikes_of_keys\":[[65,1200]]}", s);
    s.reset();
    EXPECT_EQ(s.historySpan, 0);
    EXPECT_EQ(s.maxStrikes, 0);
    EXPECT_EQ(s.strikes[kPositionOfA], 0);
    EXPECT_EQ(s.apmHistory[0], 0);
}

} // namespace
} // namespace vexa
