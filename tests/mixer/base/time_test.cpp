/*
 * Checks three layers of time handling: the table of video standards, the binary time that counts
 * fields within a day, and the timecode with its drop-frame numbering, byte forms and text. The
 * binary time takes its fields per second from static state shared by its instances, so a test
 * that depends on the rate sets it first. Most expected values follow from the rate: at 50 fields
 * a second an hour is 180000 fields.
 */
#include "mixer/base/time/binary_time.h"
#include "mixer/base/time/timecode.h"

#include <gtest/gtest.h>

namespace mixer {
namespace {

using enum EVideoStandard;

TEST(VideoStandard, VariantsExistOnlyWhereTheTableHasThem)
{
    EXPECT_EQ(SetVideoStandardSegmentedFrame(Hd1080_50i, true), Hd1080_25sF);
    EXPECT_EQ(SetVideoStandardSegmentedFrame(Hd1080_25sF, false), Hd1080_50i);
    // A standard for which the table has no such variant comes back unchanged.
    EXPECT_EQ(SetVideoStandardSegmentedFrame(Hd1080_24p, true), Hd1080_24p);
    EXPECT_EQ(SetVideoStandardEnhanced525VBlanking(Sd525_59i, true), Sd525_59iLB);
    EXPECT_EQ(SetVideoStandardEnhanced525VBlanking(Sd625_50i, true), Sd625_50i);
}

TEST(VideoStandard, EveryRealStandardIsEitherSdOrHdAndOthersAreNeither)
{
    for (int index = 1; index < kVideoStandardCount; ++index) {
        const EVideoStandard standard = GetVideoStandardFromIndex(index);
        EXPECT_EQ(GetIndexFromVideoStandard(standard), index);
        EXPECT_EQ(VideoStandardIsSD(standard), GetVideoStandardData(standard)->activePixels == 720);
        EXPECT_NE(VideoStandardIsHD(standard), VideoStandardIsSD(standard));
    }
    // A failed lookup must not write its output, so the 7 has to survive.
    int pixels = 7;
    EXPECT_FALSE(GetVideoStandardPixPerLine(EVideoStandard{0x6D}, &pixels));
    EXPECT_EQ(pixels, 7);
    EXPECT_FALSE(VideoStandardIsHD(EVideoStandard{0x6D}) || VideoStandardIsHD(Automatic));
}

TEST(BinaryTime, CarriesAndBorrowsThroughAllUnitsAndWrapsAtMidnight)
{
    TBinaryTime::FieldsPerSecondInit(50);
    EXPECT_EQ(TBinaryTime(180000), TBinaryTime(1, 0, 0, 0));
    // A day has 24 * 3600 * 50 = 4320000 fields, so 4320049 wraps to field 49 after midnight.
    EXPECT_EQ(TBinaryTime(4320049U), TBinaryTime(0, 0, 0, 49));
    // 30 + 25 = 55 fields leave 5 and carry a second, which makes 60 seconds and carries a minute.
    EXPECT_EQ(TBinaryTime(0, 0, 59, 30) += TBinaryTime(0, 0, 0, 25), TBinaryTime(0, 1, 0, 5));
    EXPECT_EQ(TBinaryTime(23, 30, 0, 0) += TBinaryTime(1, 0, 0, 0), TBinaryTime(0, 30, 0, 0));
    EXPECT_EQ(TBinaryTime() -= TBinaryTime(0, 0, 1, 0), TBinaryTime(23, 59, 59, 0));
    EXPECT_EQ(TBinaryTime() += -1, TBinaryTime(23, 59, 59, 49));
    // INT32_MIN has no positive counterpart in 32 bits, so subtracting it cannot simply be done by
    // adding its negation.
    EXPECT_TRUE((TBinaryTime() -= INT32_MIN).IsValid());
    EXPECT_FALSE(TBinaryTime(0, 0, 0, 50).IsValid());
}

TEST(BinaryTime, FollowsTheStandard)
{
    // Without a source the rate is 50. A source is asked for its standard, and a later explicit
    // rate takes precedence over the source that is still set.
    TBinaryTime::SetStandardSource(nullptr);
    EXPECT_EQ(TBinaryTime(0, 0, 1, 0).Fields(), 50U);
    TBinaryTime::SetStandardSource([] { return Sd525_59i; });
    EXPECT_EQ(TBinaryTime(0, 0, 1, 0).Fields(), 60U);
    TBinaryTime::FieldsPerSecondInit(48);
    EXPECT_EQ(TBinaryTime(0, 0, 1, 0).Fields(), 48U);
}

TEST(BinaryTime, BcdCarriesTheOddFieldInTheSecondsButASpeedUsesEveryBit)
{
    // Field 51 is the odd field of frame 25. The frame goes into the last byte as 0x25 and the odd
    // field into the top bit of the seconds, so 0x30 becomes 0xB0.
    const BcdTime bytes{0x10, 0x20, 0xB0, 0x25};
    EXPECT_EQ(TBinaryTime(10, 20, 30, 51).ToBcd(), bytes);
    EXPECT_EQ(TBinaryTime(bytes), TBinaryTime(10, 20, 30, 51));

    // A speed is read as eight decimal digits with 5000.0000 as standstill, and 65536 stands for
    // 1.0. So 5001.0000 gives 65536 and 4999.5000 gives -32768. The smallest step backwards,
    // 4999.9999, has to survive the rounding in both directions.
    EXPECT_EQ(TBinaryTimeSpeed(BcdTime{0x50, 0x01, 0x00, 0x00}).Speed(), 65536);
    EXPECT_EQ(TBinaryTimeSpeed(BcdTime{0x49, 0x99, 0x50, 0x00}).Speed(), -32768);
    const BcdTime slowBack{0x49, 0x99, 0x99, 0x99};
    EXPECT_EQ(TBinaryTimeSpeed(slowBack).ToBcd(), slowBack);
}

TEST(Timecode, DropFrameNumbersEveryFieldOnceAndSkipsTwoFramesAMinute)
{
    int fields = 0;
    for (std::uint8_t minute = 0; minute < 21; ++minute) {
        // Minutes that are not a multiple of ten begin at field 4, which is frame 2, since frames
        // 0 and 1 have no number there. Such a minute has 3596 fields instead of 3600, yet the
        // running count must go up without a gap.
        for (int field = minute % 10 == 0 ? 0 : 4; field < 3600; ++field) {
            const CTimecode::HMS time{0, minute, std::uint8_t(field / 60), std::uint8_t(field % 60 / 2),
                                      field % 2 != 0};
            const CTimecode timecode(time, 60, true);
            ASSERT_EQ(timecode.Fields(), fields++);
            ASSERT_EQ(timecode.getHMS(), time);
        }
    }
    // Drop-frame numbering is not taken on at 50 fields, even when it is asked for.
    EXPECT_FALSE(CTimecode({}, 50, true).getDrpFrm());
}

TEST(Timecode, ByteFormsKeepTheirFlagsWhereEachRateHasThem)
{
    const CTimecode::HMS time{1, 2, 3, 4, true};
    struct Case
    {
        std::uint8_t rate;
        BcdTime ninePin, esLow;
    };
    // The nine-pin form begins with the frames, the other with the hours. In the nine-pin form the
    // odd field is the top bit of the hours at 50 (0x81) and of the seconds at 60 (0x83). The 0x40
    // in the frames marks drop-frame and appears at 60 alone.
    for (const Case& c : {Case{50, {0x04, 0x03, 0x02, 0x81}, {0x01, 0x02, 0x83, 0x04}},
                          Case{60, {0x44, 0x83, 0x02, 0x01}, {0x01, 0x02, 0x83, 0x44}}}) {
        const CTimecode written(time, c.rate, true);
        EXPECT_EQ(written.getSONY(), c.ninePin);
        EXPECT_EQ(written.getESlow(), c.esLow);

        // Begins at zero with another flag setting, so that whatever matches afterwards must have
        // come from the bytes.
        CTimecode read({}, 50, false);
        read.putSONY(c.ninePin, c.rate);
        EXPECT_EQ(read.Fields(), written.Fields());
        const CTimecode::EsHigh high{c.esLow[0], c.esLow[1], c.esLow[2], c.esLow[3], 0xAB, 0xCD};
        read.putEShigh(high, c.rate);
        EXPECT_EQ(read.getEShigh(), high);
    }
}

TEST(Timecode, Text)
{
    CTimecode timecode({25, 0, 0, 0}, 50, false);
    EXPECT_EQ(timecode.GetText(0x0F), "25:00:00:00");
    // The text keeps hour 25, while the byte form reduces it to hour 1 of the next day.
    EXPECT_EQ(timecode.getESlow()[0], 0x01);
    timecode.setValid(false);
    EXPECT_EQ(timecode.GetText(0x0C), "  :  ");

    // At 50 fields, 01:02:03:04 is 3723 seconds * 50 + 4 frames * 2 = 186158. In "1 2" the blank
    // is skipped, which gives 12 seconds or 600 fields. The last text does not suit its format and
    // sets 0 instead of keeping those 600.
    const std::tuple<const char*, int, int> cases[]{{"01:02:03:04", 0x2F, 186158},
                                                    {"03.04", 0x2C, 158},
                                                    {":7", 0x2F, 14},
                                                    {"1 2", 0x24, 600},
                                                    {"01:02", 0x0F, 0}};
    for (const auto& [text, format, fields] : cases) {
        timecode.SetText(text, format);
        EXPECT_EQ(timecode.Fields(), fields) << text;
    }
}

}  // namespace
}  // namespace mixer
