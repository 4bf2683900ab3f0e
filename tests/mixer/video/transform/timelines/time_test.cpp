#include "mixer/base/time/binary_time.h"
#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/video/transform/timelines/time/tl_convert.h"
#include "mixer/video/transform/timelines/time/tl_run_state.h"
#include "mixer/video/transform/timelines/time/tl_time.h"
#include "timeline_fixture.h"

#include <sstream>

namespace mixer::test_tl {
namespace {

using testing::HasSubstr;
using testing::Not;

CTLTime At(double value, bool is60Hz)
{
    CTLTime time(value);
    time.setIs60Hz(is60Hz);
    return time;
}

TEST(TimelineTime, TimecodeRoundTripsAtBothRates)
{
    CTLTime time;
    time.setTimecode(0, 0, 3, 4, 1);
    EXPECT_EQ(time.get(), 945);
    time.setIs60Hz(false);
    time.setTimecode(0, 0, 3, 4, 1);
    EXPECT_EQ(time.get(), 954);

    struct Case
    {
        bool is60Hz;
        std::uint8_t frames;
    };
    for (const Case& c : {Case{true, 4}, Case{false, 3}}) {
        std::uint16_t hours = 9;
        std::uint8_t minutes = 9;
        std::uint8_t seconds = 9;
        std::uint8_t frames = 9;
        std::uint8_t field = 9;
        At(945, c.is60Hz).getTimecode(hours, minutes, seconds, frames, field);
        EXPECT_EQ(hours, 0);
        EXPECT_EQ(minutes, 0);
        EXPECT_EQ(seconds, 3);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(field, 1);
    }

    const TBinaryTime binary(0, 0, 1, 59);
    CTLTime at60;
    at60.setTimecode(binary);
    EXPECT_EQ(at60.get(), 595);
    TBinaryTime back;
    at60.getTimecode(back);
    EXPECT_EQ(back, binary);
}

TEST(TimelineTime, LongTimecodesDoNotOverflow)
{
    CTLTime time;
    time.setTimecode(2000, 59, 59, 29, 1);
    EXPECT_EQ(time.get(), ((2000.0 * 60 + 59) * 60 + 59) * 300 + 59 * 5);
}

TEST(TimelineTime, ComparesWithinAThousandthAndKeepsItsRateThroughAssignment)
{
    EXPECT_TRUE(CTLTime(10.0) == CTLTime(10.0004));
    EXPECT_FALSE(CTLTime(10.0) == CTLTime(10.002));
    EXPECT_TRUE(CTLTime(10.0) < CTLTime(10.002));
    EXPECT_TRUE(CTLTime(10.0) >= CTLTime(10.0004));

    CTLTime target = At(0, true);
    target = At(12, false);
    EXPECT_TRUE(target.is60Hz());
    EXPECT_EQ(target.get(), 12);
    const CTLTime at50 = At(12, false);
    const CTLTime copy(at50);
    EXPECT_TRUE(copy.is60Hz());

    for (const bool is60Hz : {true, false}) {
        CTLTime step = At(0, is60Hz);
        step.fieldIncrementVariable(1.0F);
        EXPECT_EQ(step.get(), is60Hz ? 5 : 6);
        step = CTLTime(0);
        step.fieldIncrementVariable(0.5F);
        EXPECT_EQ(step.get(), is60Hz ? 2.5 : 3);
        step.fieldDecrement();
        EXPECT_EQ(step.get(), is60Hz ? -2.5 : -3);
    }
}

class TimelineConvert : public TimelineTest
{
};

TEST_F(TimelineConvert, MapsTheTablesAndLogsAFallbackOutsideThem)
{
    EXPECT_EQ(CTLConvert::convertLevelToChannel(TEChan3), kTEChan3);
    EXPECT_EQ(CTLConvert::convertLevelToChannel(Global2), kTEChan2);
    EXPECT_EQ(CTLConvert::convertChannelToLevel(kTEChan4), TEChan4);
    EXPECT_EQ(CTLConvert::convertCOToLevel(0xA0), TEMaster);
    EXPECT_EQ(CTLConvert::convertCOToLevel(0xA2), TEChan2);
    EXPECT_EQ(CTLConvert::convertCOToLevel(0xB4), Global4);
    EXPECT_EQ(CTLConvert::convertCOToAssociatedGlobalLevel({1, 0xA3}), Global3);
    EXPECT_EQ(CTLConvert::convertCOToAssociatedGlobalLevel({1, 0xB1}), Global1);
    EXPECT_EQ(CTLConvert::convertChannelToAssociatedGlobalLevel(kTEChan2), Global2);
    EXPECT_EQ(CTLConvert::convertLevelToAssociatedGlobalLevel(TEChan4), Global4);
    EXPECT_EQ(CTLConvert::convertMEIdToCD(kME3), 2);
    EXPECT_EQ(CTLConvert::convertCDToMEId(3), kME4);
    EXPECT_THAT(Log(), Not(HasSubstr("Illegal")));

    EXPECT_EQ(CTLConvert::convertLevelToChannel(TEMaster), kTEChan1);
    EXPECT_EQ(CTLConvert::convertLevelToAssociatedGlobalLevel(Global3), Global1);
    EXPECT_EQ(CTLConvert::convertCOToAssociatedGlobalLevel({0, 0xA0}), TEChan1);
    EXPECT_EQ(CTLConvert::convertCOToLevel(0xA5), TEMaster);
    EXPECT_EQ(CTLConvert::convertCOToLevel(0xB0), TEMaster);
    EXPECT_EQ(CTLConvert::convertCDToMEId(4), kME1);
    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr("Illegal Conversion: convertLevelToChannel(): setting to TEChan1"));
    EXPECT_THAT(log,
                HasSubstr("convertLevelToAssociatedGlobalLevel: Illegal Conversion: setting to Global1"));
    EXPECT_THAT(log, HasSubstr("convertCOToAssociatedGlobalLevel: Illegal Conversion: setting to TEChan1"));
    EXPECT_THAT(log, HasSubstr("convertCOToLevel: Illegal Conversion: setting to TEMaster"));
    EXPECT_THAT(log, HasSubstr("convertCDToMEId: Illegal Conversion: setting to kME1"));
}

CTLRunState InState(std::uint32_t state)
{
    // Every state is reached from the new state by a short road through the table.
    struct Road
    {
        std::uint32_t state;
        std::vector<CTLRunState::eTLTrans> steps;
    };
    using T = CTLRunState;
    static const std::vector<Road> roads = {
        {5, {T::kTLTrEmpty, T::kTLTrRecall, T::kTLTrInside}},
        {8, {T::kTLTrIndep}},
        {10, {T::kTLTrIndep, T::kTLTrRecall, T::kTLTrInside}},
        {13, {T::kTLTrRecall}},
        {14, {T::kTLTrPlay}},
        {16, {T::kTLTrPlay, T::kTLTrInside}},
        {17, {T::kTLTrEmpty, T::kTLTrRecall, T::kTLTrAtEnd, T::kTLTrPlay}},
        {18, {T::kTLTrEmpty, T::kTLTrRecall, T::kTLTrAfterEnd, T::kTLTrPlay}},
        {19, {T::kTLTrReverse}},
        {20, {T::kTLTrEmpty, T::kTLTrRecall, T::kTLTrAtStart, T::kTLTrReverse}},
        {23, {T::kTLTrEmpty, T::kTLTrRecall, T::kTLTrAfterEnd, T::kTLTrReverse}},
        {24, {T::kTLTrIndep, T::kTLTrRecall}},
        {25, {T::kTLTrIndep, T::kTLTrPlay}},
        {27, {T::kTLTrIndep, T::kTLTrRecall, T::kTLTrInside, T::kTLTrPlay}},
        {29, {T::kTLTrEmpty, T::kTLTrRecall, T::kTLTrAfterEnd, T::kTLTrPlay, T::kTLTrIndep}},
        {30, {T::kTLTrReverse, T::kTLTrIndep}},
        {31, {T::kTLTrEmpty, T::kTLTrRecall, T::kTLTrAtStart, T::kTLTrReverse, T::kTLTrIndep}},
    };
    CTLRunState run;
    for (const Road& road : roads) {
        if (road.state == state) {
            for (const auto step : road.steps) {
                run.changeState(step);
            }
        }
    }
    return run;
}

TEST(TimelineRunState, FollowsItsTable)
{
    using T = CTLRunState;
    struct Case
    {
        std::uint32_t from;
        CTLRunState::eTLTrans transition;
        std::uint32_t to;
    };
    for (const Case& c :
         {Case{0, T::kTLTrPlay, 14}, Case{0, T::kTLTrIndep, 8}, Case{0, T::kTLTrEdit, 2},
          Case{27, T::kTLTrAtEnd, 11}, Case{27, T::kTLTrAfterEnd, 1}, Case{16, T::kTLTrIndep, 27},
          Case{17, T::kTLTrIndep, 11}, Case{17, T::kTLTrSlave, 6}, Case{18, T::kTLTrIndep, 29},
          Case{10, T::kTLTrPlay, 27}, Case{5, T::kTLTrIndep, 10}, Case{13, T::kTLTrInside, 5},
          Case{24, T::kTLTrAtEnd, 11}}) {
        CTLRunState run = InState(c.from);
        ASSERT_EQ(run.getVal(), c.from);
        run.changeState(c.transition);
        EXPECT_EQ(run.getVal(), c.to) << c.from << " by " << c.transition;
    }
    for (const std::uint32_t playing : {13U, 14U, 16U, 17U, 18U, 19U, 20U, 23U, 24U, 25U, 27U, 29U, 30U}) {
        CTLRunState run = InState(playing);
        run.changeState(T::kTLTrEdit);
        EXPECT_TRUE(run.isErrorState()) << playing;
    }
    CTLRunState run;
    run.changeState(static_cast<CTLRunState::eTLTrans>(16));
    EXPECT_TRUE(run.isErrorState());
}

TEST(TimelineRunState, PredicatesAndTransportStatusKeepTheirBorders)
{
    for (const std::uint32_t state : {18U, 19U, 29U, 30U}) {
        EXPECT_FALSE(InState(state).isRunning()) << state;
    }
    for (const std::uint32_t state : {17U, 20U, 31U}) {
        EXPECT_TRUE(InState(state).isRunning()) << state;
    }
    EXPECT_TRUE(InState(13).doInterp());
    EXPECT_TRUE(InState(24).doInterp());
    EXPECT_FALSE(InState(13).isRunning());
    EXPECT_TRUE(InState(13).isSlaved());
    EXPECT_FALSE(InState(24).isSlaved());
    EXPECT_TRUE(InState(5).isSlaved());

    EXPECT_EQ(InState(13).vtrStatus(), 10);
    EXPECT_EQ(InState(17).vtrStatus(), 1);
    EXPECT_EQ(InState(23).vtrStatus(), 10);
    EXPECT_EQ(InState(25).vtrStatus(), 2);
    EXPECT_EQ(CTLRunState::m_vtrLookUp[34], 0);
    EXPECT_EQ(CTLRunState::m_vtrLookUp[33], 2);

    std::ostringstream text;
    text << InState(27);
    EXPECT_EQ(text.str(), "27");
}

}  // namespace
}  // namespace mixer::test_tl
