/*
 * Drives the frame's timelines view object through a simulated panel and checks the messages that
 * it sends and the queries that it answers. The frame fixture adds two levels of its own to bank
 * 1; tests insert keyframes into them under the lock, let fields run so that changes go out, then
 * decode the raw bytes. Two kinds of message matter: the view of a single level, and a bank's
 * projected line, which merges the times of its levels. Size and count limits are tried on the
 * frame and on views built by hand.
 */
#include "mixer/core/objects/data_base.h"
#include "mixer/video/transform/timelines/level/timeline_level.h"
#include "mixer/video/transform/timelines/view/timelines_vid_obj.h"
#include "support/mixer/frame_test.h"
#include "test_level_object.h"
#include "timeline_fixture.h"

#include <cstring>

namespace mixer::test_tl {
namespace {

using testing::HasSubstr;

constexpr test::Target kDataView{0x53, 0x01, 1};
// A read answers every level, also the nine of each bank's master.
constexpr std::size_t kBankLevels = 4 * 9;
constexpr test::Target kProjected{0x53, 0x01, 2};

// Copies the bytes because times lie at offsets such as 3 and 18, where a double may not be read
// in place. There is no bounds check, so assert the message size first.
double TimeAt(const test::Bytes& bytes, std::size_t offset)
{
    double time = 0;
    std::memcpy(&time, bytes.data() + offset, sizeof(time));
    return time;
}

// Two channel levels of bank 1 registered with the frame's view object, as a master would.
class TimelinesViewTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Locked([this] {
            view = CDataBase::GetInstance()->GetEntry(kTimelinesViewCdCo).TryAs<CTimelinesVidObj>();
            ASSERT_NE(view, nullptr);
            for (int i = 0; i < 2; ++i) {
                levels[i] = std::make_unique<CTimelineLevel>(i == 0 ? TEMaster : TEChan1);
                levels[i]->initBindList(&objects[i]);
                // The view gets a plain pointer while the fixture keeps ownership. The id is built
                // from bank, then level; the message carries the level first.
                view->registerTimeline(levels[i].get(), CViewTLID(1, static_cast<std::uint8_t>(i), 0));
            }
        });
        // The banks' own levels change with the first standard of the frame, and stay marked until a panel
        // has read them once, itself.
        RunSeconds(3);
        panel->ReadAll(kDataView);
        RunFields(4);
        panel->Forget();
    }

    // The levels are members and outlive this call, so the frame is shut down while the pointers
    // registered with the view still point to live objects.
    void TearDown() override
    {
        Shutdown();
        FrameTest::TearDown();
    }

    // The size is set before the insert because the keyframe captures the object's current state.
    void Insert(int level, double time, float size)
    {
        Locked([&] {
            objects[level].SetSize(size);
            CTLTime at(time);
            levels[level]->insertKF(at, 0, kTLKFInsertCapture, kTLMainLineMask);
        });
    }

    CTimelinesVidObj* view = nullptr;
    // Declared before the levels bound to them, so that the levels are destroyed first.
    CTestLevelObject objects[2];
    std::unique_ptr<CTimelineLevel> levels[2];
};

TEST_F(TimelinesViewTest, PanelsReceiveTheLevelsAndTheProjectedLine)
{
    Insert(0, 0, 1);
    Insert(0, 300, 2);
    Insert(1, 0, 1);
    Insert(1, 150, 3);
    Insert(1, 300, 4);
    Locked([this] {
        CTriggerData marker(150, kTriggerActionMarker);
        levels[1]->insertTrigger(marker, 0, kTLMainLineMask);
    });
    panel->Forget();
    RunFields(4);
    const std::vector<test::Message> heard = panel->Heard(kDataView);
    ASSERT_EQ(heard.size(), 2U);
    const test::Bytes& master = heard[0].value;
    // A level message has 18 bytes of header, 10 for each trigger and then 8 for each keyframe
    // time. The channel below has one trigger and three keyframes: 18 + 10 + 24 = 52 bytes, with
    // its keyframes starting at 28.
    ASSERT_EQ(master.size(), 18U + 2 * 8);
    EXPECT_EQ(master[0], 0);  // level
    EXPECT_EQ(master[1], 1);  // bank
    EXPECT_EQ(TimeAt(master, 18 + 8), 300);
    const test::Bytes& channel = heard[1].value;
    ASSERT_EQ(channel.size(), 18U + 10 + 3 * 8);
    EXPECT_EQ(channel[6], 1);  // one trigger
    EXPECT_EQ(channel[8], 3);  // three keyframes
    EXPECT_EQ(TimeAt(channel, 18), 150);
    EXPECT_EQ(channel[18 + 8], kTriggerActionMarker);
    EXPECT_EQ(TimeAt(channel, 28 + 8), 150);

    const std::vector<test::Message> projected = panel->Heard(kProjected);
    ASSERT_GE(projected.size(), 4U);
    // A pass ends with one projected message per bank, so the third from the end is bank 1. Times
    // 0, 300 and 0, 150, 300 merge into three, as shared times count once. The last bank has none
    // and sends just its 3-byte head.
    const test::Bytes& bank = projected[projected.size() - 3].value;
    ASSERT_EQ(bank.size(), 3U + 3 * 8);
    EXPECT_EQ(bank[0], 1);
    EXPECT_EQ(bank[1], 3);
    EXPECT_EQ(TimeAt(bank, 3 + 8), 150);
    EXPECT_EQ(projected.back().value.size(), 3U);

    // The master's keyframe queries follow the projected line.
    Locked([this] {
        EXPECT_EQ(view->getTimeNextKeyframe(1, CTLTime(0)).get(), 150);
        EXPECT_EQ(view->getTimeNextKeyframe(1, CTLTime(150)).get(), 300);
        EXPECT_EQ(view->getTimePrevKeyframe(1, CTLTime(300)).get(), 150);
        EXPECT_EQ(view->getTimeByKeyframeNum(1, 3).get(), 300);
        // Keyframe numbers start at 1, and 258 is answered like 2. Number 4 lies past the last
        // keyframe and gives 0.
        EXPECT_EQ(view->getTimeByKeyframeNum(1, 257).get(), 0);
        EXPECT_EQ(view->getTimeByKeyframeNum(1, 258).get(), 150);
        EXPECT_EQ(view->getTimeByKeyframeNum(1, 4).get(), 0);
    });

    // A changed level goes out in every multicast pass until a panel asks itself.
    panel->Forget();
    Insert(1, 450, 5);
    RunFields(2);
    // Level 0 did not change here but is still marked from before, as no panel has read it, so
    // both levels go out.
    EXPECT_EQ(panel->Heard(kDataView).size(), 2U);
    EXPECT_EQ(panel->ReadAll(kDataView).size(), kBankLevels + 2U);
    panel->Forget();
    Locked([this] { levels[0]->effect(0).setDirty(true); });
    RunFields(2);
    EXPECT_EQ(panel->Heard(kDataView).size(), 1U);
}

TEST_F(TimelinesViewTest, AViewTooLargeForOneMessageIsRefusedWithItsLine)
{
    // 18 + 170 * 8 = 1378 bytes.
    for (int i = 0; i < 170; ++i) {
        Insert(1, i * 6.0, static_cast<float>(i));
    }
    panel->Forget();
    TakeConsole();
    RunFields(3);
    EXPECT_TRUE(panel->Heard(kDataView).empty());
    EXPECT_THAT(TakeConsole(), HasSubstr("a view of 1378 bytes does not fit one message, not sent"));
    Insert(1, 170 * 6.0, 1);
    // The read leaves out the oversized level but still answers the other registered one.
    EXPECT_EQ(panel->ReadAll(kDataView).size(), kBankLevels + 1U);
}

TEST_F(TimelinesViewTest, AProjectedLineTooLongToSendStillAnswersTheMastersQueries)
{
    // 171 times make a projected message of 1371 bytes, one more than a keyword message carries.
    constexpr int kKeyframes = 171;
    for (int i = 0; i < kKeyframes; ++i) {
        Insert(1, i * 6.0, static_cast<float>(i));
    }
    panel->Forget();
    RunFields(3);
    panel->ReadAll(kProjected);
    Locked([this] {
        EXPECT_EQ(view->getTimeByKeyframeNum(1, 1).get(), 0);
        EXPECT_EQ(view->getTimeByKeyframeNum(1, 100).get(), 99 * 6.0);
        // Numbers map to times as (number - 1) * 6, so 171 gives 1020 and 172, past the end, gives
        // 0.
        EXPECT_EQ(view->getTimeByKeyframeNum(1, kKeyframes).get(), (kKeyframes - 1) * 6.0);
        EXPECT_EQ(view->getTimeByKeyframeNum(1, kKeyframes + 1).get(), 0);
    });
    EXPECT_THAT(TakeConsole(), HasSubstr("ERROR: send buf size too small, skipping message write"));
}

// Views built by hand: more times than a 16-bit count holds.
using TimelineViewMessageTest = TimelineTest;

TEST_F(TimelineViewMessageTest, AViewWhoseCountWouldWrapIsRefusedWhole)
{
    // In 16 bits this count would read as 2, and the message would pass for a short, valid one.
    constexpr int kTimes = 65536 + 2;
    CTimelineLevelDataView level(CViewTLID(0, 1, 0), nullptr);
    CTimelinesProjectedView projected;
    for (int i = 0; i < kTimes; ++i) {
        level.getFirstTLData().insertNextKF(CViewTLNode{i * 6.0});
        projected.insert(i * 6.0);
    }
    CKFData buffer;
    CTimelineTransportHdr header;
    EXPECT_EQ(level.bufferForTransport(header, buffer), -1);
    EXPECT_EQ(projected.bufferForTransport(1, buffer), -1);
    // A refusal leaves the buffer empty, with no partial header or times.
    EXPECT_EQ(buffer.getSize(), 0);
    EXPECT_EQ(projected.getTimeByKeyframeNum(200), 199 * 6.0);
    TakeConsole();
}

TEST_F(TimelinesViewTest, KeywordsAboveTheLastAreReported)
{
    panel->Send(test::ArgClass::Absolute, {0x53, 0x01, 4}, std::uint8_t{0});
    RunFields(2);
    ExpectError("SYSTEM_ERROR");
}

}  // namespace
}  // namespace mixer::test_tl
