#include <cstring>

#include "mixer/storage/state/state_areas.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using testing::HasSubstr;
using StateAreaTest = test::UnbootedFrameTest;

TEST_F(StateAreaTest, RecordsFillTheAreaExactlyAndTheLatestIsFound)
{
    CStateArea area(100, true);
    area.Allocate({3, 2}, 40);
    unsigned size = 1;
    EXPECT_EQ(area.GetDataPointer(3, 1, &size), nullptr);
    EXPECT_EQ(size, 0u);

    const void* const second = area.Allocate({3, 2}, 42);
    EXPECT_EQ(area.GetDataPointer({3, 2}, &size), second);
    EXPECT_EQ(size, 42u);
    EXPECT_THAT(Capture([&] { area.Show(); }),
                HasSubstr("000 03 02 00040 0   sizeErr(lkup=42) 001 03 02 00042 2"));

    EXPECT_EQ(area.Allocate({4, 0}, 1), nullptr);
    ExpectError("StateArea too small!");
    EXPECT_NE(area.Allocate({4, 0}, 0), nullptr);
    EXPECT_EQ(area.CheckStateFrame(), 3);

    area.GetBeginAddr()[5] = 0xFF;
    EXPECT_EQ(area.CheckStateFrame(), -1);
    ExpectError("CheckStateFrame failure!");
}

TEST_F(StateAreaTest, TheStoredVersionSurvivesAPowerCut)
{
    const auto start = [](const char* version) {
        CVideoStateBase area(1000, false);
        area.Allocate(kSwVersionRecord, kSwVersionRecordSize);
        return area.CheckAndUpdateSwVersion(kSwVersionRecord, version);
    };
    InEarlierRun([&] { EXPECT_EQ(start("V1"), CVideoStateBase::kOtherVersion); });
    EXPECT_EQ(start("V1"), CVideoStateBase::kSameVersion);
    PowerCycle();
    EXPECT_EQ(start(std::string(128, 'x').c_str()), CVideoStateBase::kVersionTooLong);
    PowerCycle();
    EXPECT_EQ(start("V1.1"), CVideoStateBase::kOtherVersion);
}

TEST_F(StateAreaTest, ADumpIsReadBackAndABrokenOneIsRefused)
{
    CStateArea area(100, true);
    auto* const data = static_cast<char*>(area.Allocate({1, 1}, 4));
    std::memcpy(data, "abcd", 4);
    const std::string dump = Capture([&] { area.PrintContents(1, 1); });
    EXPECT_EQ(dump, "2\n6261 6463 .\n");

    const struct
    {
        std::string input;
        bool accepted;
        const char* result;
    } cases[] = {
        {dump, true, "abcd"},
        {"3 1 2 3 .", false, "----"},
        {"2 4241 .", false, "AB--"},
        {"2 4241 4443?.", false, "ABCD"},
    };
    for (const auto& row : cases) {
        std::memcpy(data, "----", 4);
        TypeOnConsole(row.input);
        EXPECT_EQ(area.ScanContents(1, 1), row.accepted) << row.input;
        EXPECT_EQ(std::string(data, 4), row.result);
    }
}

}  // namespace
}  // namespace mixer
