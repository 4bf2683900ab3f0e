// The video store's freeze channels, grab and source, spoken to as a panel does.
#include "mixer/core/objects/source_numbers.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/hardware/options/sys_options.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/tally/tally_keywords.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/tally/tally_walk.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using testing::ElementsAre;

constexpr Target Store(VideoStoreKeyword keyword)
{
    return {kVideoStoreObject, keyword};
}

class VideoStoreTest : public test::FrameTest
{
protected:
    // The three channels as "000" to "111", frame first.
    std::string Frozen()
    {
        std::string flags = "???";
        for (const Bytes& answer : panel->ReadAll(Store(VideoStoreKeyword::Freeze))) {
            if (answer.size() == 2 && answer[0] < flags.size()) {
                flags[answer[0]] = answer[1] != 0 ? '1' : '0';
            }
        }
        return flags;
    }

    int OutputMode() { return panel->Read(Store(VideoStoreKeyword::OutputMode)); }
};

TEST_F(VideoStoreTest, FreezeAndGrabMoveTheChannelsOnlyAsTheirRulesAllow)
{
    enum class Op
    {
        Freeze,
        Grab,
        Mode
    };
    const struct
    {
        Op op;
        std::uint8_t channel;
        std::uint8_t value;
        const char* frozen;
        int mode;
    } steps[] = {
        // clang-format off
        {Op::Freeze, 1, 1, "010", 1},  // a field freezes and reads itself out
        {Op::Freeze, 2, 1, "011", 1},  // the other field joins; the read-out stays
        {Op::Freeze, 0, 1, "011", 1},  // no rule freezes the frame over frozen fields
        {Op::Mode, 0, 0, "011", 0},
        {Op::Freeze, 1, 0, "001", 2},  // the field left over is read out, as the mode was free
        {Op::Freeze, 2, 0, "000", 2},
        {Op::Freeze, 2, 1, "001", 2},
        {Op::Freeze, 3, 0, "001", 2},  // a channel past the last is refused, not taken as the last
        {Op::Freeze, 7, 0, "001", 2},
        {Op::Freeze, 2, 0, "000", 2},
        {Op::Freeze, 0, 1, "100", 2},
        {Op::Mode, 0, 0, "100", 0},
        {Op::Grab, 1, 0, "011", 1},  // a grab of a field over a frozen frame takes both fields
        {Op::Grab, 0, 0, "100", 1},
        {Op::Grab, 2, 0, "011", 1},  // the mode was taken, so it stays
        // clang-format on
    };
    ASSERT_EQ(Frozen(), "000");
    ASSERT_EQ(OutputMode(), 0);
    for (const auto& step : steps) {
        switch (step.op) {
        case Op::Freeze:
            panel->Set(Store(VideoStoreKeyword::Freeze), step.channel, step.value);
            break;
        case Op::Grab:
            panel->Set(Store(VideoStoreKeyword::Grab), step.channel);
            break;
        case Op::Mode:
            panel->Set(Store(VideoStoreKeyword::OutputMode), step.channel);
            break;
        }
        RunFields(2);
        EXPECT_EQ(Frozen(), step.frozen) << "after step to " << step.frozen;
        EXPECT_EQ(OutputMode(), step.mode) << "after step to " << step.frozen;
    }
    ExpectError("index=3, size=3");
    ExpectError("index=7, size=3");
}

// This frame has no video store option, which leaves only the external aux path.
TEST_F(VideoStoreTest, WithoutItsOptionTheStoreTakesASourceOnlyAsAListOfOne)
{
    panel->Set(Store(VideoStoreKeyword::Source), _TVideoInputNumber{5});
    RunFields(2);
    EXPECT_EQ(panel->Read(Store(VideoStoreKeyword::Source)), kBlackInput);

    panel->Set(Store(VideoStoreKeyword::SetExtAux), std::uint8_t{1}, _TVideoInputNumber{6});
    RunFields(2);
    EXPECT_EQ(panel->Read(Store(VideoStoreKeyword::Source)), 6);
    EXPECT_EQ(panel->Read<Bytes>(Store(VideoStoreKeyword::SetExtAux)), (Bytes{1, 6, 0, 0, 0}));

    panel->Set(Store(VideoStoreKeyword::SetExtAux), std::uint8_t{0}, _TVideoInputNumber{7});
    RunFields(2);
    EXPECT_EQ(panel->Read(Store(VideoStoreKeyword::Source)), 6);
}

// The tally follows a store on air to the source that a memory brings, by a cut or at a dissolve's end.
TEST_F(VideoStoreTest, TheTallyFollowsTheSourceThatAMemoryBrings)
{
    constexpr _TCmdDestObj kAppMemo{CD_APP_MEMO, 0};
    const auto isRed = [&](std::uint8_t input) {
        RunFields(5);
        const Bytes red = panel->Read<Bytes>({kTallyOverAll, TallyKeyword::TallyOut});
        const int bit = TallyPlaces()[FindTallyPlace({Cd::Input, input}, kTallyWholeObject)].bit;
        return red.size() > static_cast<std::size_t>(1 + bit / 8) && (red[1 + bit / 8] >> bit % 8 & 1) != 0;
    };
    // The calculation runs in a task of its own: give it some fields to come round to the wanted lamps.
    const auto sources = [&](std::array<bool, 2> wanted) {
        std::array<bool, 2> lit{};
        for (int tries = 0; tries < 5 && lit != wanted; ++tries) {
            lit = {isRed(5), isRed(7)};
        }
        return lit;
    };
    Locked([] { CSysConfig::GetInstance()->SetSOVecIdx(SysOption::VID_STORE, 1, false); });
    panel->Set({Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program}, _TVideoInputNumber{IN_VIDEO_STORE});
    panel->Set(Store(VideoStoreKeyword::Source), _TVideoInputNumber{5});
    panel->Event({kAppMemo, MemoKeyword::StoreSnapshot}, 6, kVideoStoreObject.cd, kVideoStoreObject.co);
    RunFields(2);
    panel->Set(Store(VideoStoreKeyword::Source), _TVideoInputNumber{7});
    ASSERT_THAT(sources({false, true}), ElementsAre(false, true));

    panel->Event({kAppMemo, MemoKeyword::RecallSnapshot}, 6, kVideoStoreObject.cd, kVideoStoreObject.co);
    RunFields(2);
    EXPECT_EQ(panel->Read(Store(VideoStoreKeyword::Source)), 5);
    EXPECT_THAT(sources({true, false}), ElementsAre(true, false)) << "a cut";

    panel->Set(Store(VideoStoreKeyword::Source), _TVideoInputNumber{7});
    panel->Set({kAppMemo, MemoKeyword::Select}, CMemo::MEMO_PRESET, 6);
    panel->Set({kAppMemo, MemoKeyword::AutoTime}, std::uint16_t{10});
    RunFields(2);
    ASSERT_THAT(sources({false, true}), ElementsAre(false, true));
    panel->Set({kAppMemo, MemoKeyword::Operation}, OP_MODE_AUTO);
    RunFields(30);
    EXPECT_EQ(panel->Read(Store(VideoStoreKeyword::Source)), 5);
    EXPECT_THAT(sources({true, false}), ElementsAre(true, false)) << "a dissolve";
}

}  // namespace
}  // namespace mixer
