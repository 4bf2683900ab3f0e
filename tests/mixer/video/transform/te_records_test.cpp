/*
 * Checks the text that two record types print through dump(). Printed catches standard output
 * while a dump runs, and Count tells how often a fragment occurs in it, so the tests can check
 * order, repetition and absence.
 */
#include "mixer/video/transform/records/te_keyer_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace mixer {
namespace {

std::string Printed(const auto& print)
{
    testing::internal::CaptureStdout();
    print();
    // Text may still sit in the stdio buffer; it has to be flushed before the capture is read, or
    // the end of the dump could be lost.
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(TERecordTest, TheBasicDumpShowsTheStateFirstAndEveryPath)
{
    CTEBasicDataPlusUserView record;
    record.mBasic.mPostPath.mPathType = 4;
    record.mBasic.mPostPath.mHold = 1;
    const std::string text = Printed([&] { record.dump(); });
    // A dump without mEnabledState fails here as well, since npos is the largest value of its
    // type.
    EXPECT_LT(text.find("mEnabledState"), text.find("mSize="));
    EXPECT_NE(text.find("\n Path params not all shown"), std::string::npos);
    EXPECT_EQ(Count(text, "Path= "), 10U);
    EXPECT_NE(text.find("mPostPath=        0.000000e+00\t0.000000e+00\t0.000000e+00 type\t4 hold\t1"),
              std::string::npos);
    EXPECT_NE(text.find("mPerspective=  \t0.000000e+00\t0.000000e+00\t6.000000e-02"), std::string::npos);
}

TEST(TERecordTest, TheEffectDumpRepeatsTheLightsAndLeavesOutTheShadowPath)
{
    CTEAdvancedKeyerData record;
    for (CTELightParams& light : record.mLights) {
        // The lights share one z value, so counting the matching lines below counts the light
        // printouts over the whole dump.
        light.mLightPosition[2] = -16.0F;
    }
    const std::string text = Printed([&] { record.dump(); });
    for (int light = 0; light < kTELights; ++light) {
        EXPECT_NE(text.find("****Light" + std::to_string(light)), std::string::npos);
    }
    EXPECT_EQ(Count(text, "mLightPosition =\t0.000000e+00\t0.000000e+00\t-1.600000e+01"), 4U);
    EXPECT_EQ(text.find("mShadowPath"), std::string::npos);
    EXPECT_NE(text.find("\n mbORLoopOn = \t1"), std::string::npos);
}

}  // namespace
}  // namespace mixer
