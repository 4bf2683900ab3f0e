// A long register changed while the bank's memory plays another one. A store proper waits for the memory
// to stop, but a copy of a register onto another, a rename and a protect go in during play, and each writes
// the register's file again and makes its copy on the RAM device anew. Measured at two lengths of the
// changed register: the longest hold of the video lock, its growth, and the fields in which the played
// register stood still meanwhile.
#include "big_show.h"
#include "live.h"
#include "live_memory.h"
#include "measures.h"

#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/memories/editing/memo_clipboard.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_registers.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequencer.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/transport/vtr_keywords.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "platform/kernel/task.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace mixer {
namespace {

using test::ArgClass;
using test::Target;

constexpr _TCmdDestObj kMe1Memo{Cd::ME1, kMemoCo};
constexpr Target kSelect{kMe1Memo, MemoKeyword::Select};
constexpr Target kOperation{kMe1Memo, MemoKeyword::Operation};
constexpr Target kStore{kMe1Memo, MemoKeyword::StoreSnapshot};
constexpr Target kElement{kMe1Memo, MemoKeyword::SequenceObject};
constexpr Target kCopy{kMe1Memo, MemoKeyword::Copy};
constexpr Target kRename{kMe1Memo, MemoKeyword::Rename};
constexpr Target kProtect{kMe1Memo, MemoKeyword::DeleteProtect};
constexpr Target kDelete{kMe1Memo, MemoKeyword::Delete};
constexpr Target kUndo{kMe1Memo, MemoKeyword::UndoEdit};
constexpr Target kTape{kMe1Memo, VtrKeyword::Tmc};
constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, 1};
constexpr _TCmdDestObj kDefineMemo{0xFE, 0xFF};
constexpr std::uint8_t kPaste = 7;
constexpr std::uint8_t kClipboard = 0;
constexpr std::uint16_t kTransitionFrames = 10;
constexpr int kLooks = 4;
// The long register, the one that a copy of it goes to, and the one that plays meanwhile, with its pairs of
// a transition and a keyframe: enough play for every measure.
constexpr std::uint8_t kLongRegister = 5;
constexpr std::uint8_t kCopyRegister = 12;
constexpr std::uint8_t kPlayedRegister = 7;
constexpr int kPlayedPairs = 400;

const std::vector<std::string> kMeasures{
    "copy of the register onto another (keyword Copy)",
    "rename of the register",
    "protect of the register",
    "undo of the register's delete (keyword UndoEdit at rest brings the register back)",
};

CMemo& Memo()
{
    return *CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
}

// Fields until a request in slices is done, at least `fields`.
void RunFieldsOfRequest(int fields)
{
    test::PlatformTest::RunFields(fields);
    while (CFieldSlices::Busy()) {
        test::PlatformTest::RunFields(1);
    }
}

// Writes into `reg` a sequence of `pairs` transitions, each followed by a keyframe of one of `looks` in turn,
// as a panel's paste in an edit of the register does, and ends the edit.
void WriteSequence(test::TestPanel& panel, const std::vector<std::unique_ptr<CSeqKeyframe>>& looks,
                   std::uint8_t reg, int pairs)
{
    panel.Event(kStore, reg, 0xFE, 0xFF);
    test::PlatformTest::RunFields(2);
    panel.Set(kSelect, CMemo::MEMO_PRESET, reg);
    panel.Set(kOperation, OP_MODE_EDIT);
    test::PlatformTest::RunFields(2);
    ASSERT_EQ(Memo().State().operationMode, OP_MODE_EDIT);
    test::FrameTest::Locked([&] {
        CMemoClipboard* const clipboard = Memo().Clipboard(kClipboard);
        clipboard->Purge();
        for (int pair = 0; pair < pairs; ++pair) {
            clipboard->Cut(new CSeqTransition(&Memo(), kTransitionFrames), 2 * pair);
            clipboard->Cut(new CSeqKeyframe(*looks[static_cast<std::size_t>(pair) % looks.size()]),
                           2 * pair + 1);
        }
    });
    panel.Event(kElement, static_cast<std::uint16_t>(Memo().State().numSeqObjects.Get() - 1), kPaste,
                kClipboard);
    RunFieldsOfRequest(2);
    panel.Forget();
    panel.Set(kOperation, OP_MODE_STOP);
    RunFieldsOfRequest(5);
    panel.Forget();
    ASSERT_EQ(Memo().GetRegisterType(reg), REG_TYPE_SEQUENCE);
}

struct Cost
{
    bench::LockCost lock;
    int fields = 0;
    int stood = 0;
};

using Costs = std::map<std::string, std::map<int, Cost>>;

// One request while the played register plays: the video lock's cost, and the fields from the request on
// until it is done, of which those in which the played register did not move on.
Cost WhilePlaying(test::TestPanel& panel, const std::function<void()>& request)
{
    const CSequence* const played = Memo().Player()->GetCurrentTrack();
    Cost cost;
    if (played == nullptr) {
        ADD_FAILURE() << "nothing plays";
        return cost;
    }
    cost.lock = bench::Timed([&] {
        std::int32_t before = played->CursorTimeFields();
        request();
        do {
            test::PlatformTest::RunFields(1);
            // The test panel logs what the frame sends it each field, play's answers among them.
            panel.Forget();
            const std::int32_t now = played->CursorTimeFields();
            ++cost.fields;
            cost.stood += now == before ? 1 : 0;
            before = now;
        } while (CFieldSlices::Busy() || cost.fields < 2);
    });
    return cost;
}

void MeasureStore(test::TestPanel& panel, const std::vector<std::unique_ptr<CSeqKeyframe>>& looks,
                  int elements, Costs& costs)
{
    WriteSequence(panel, looks, kLongRegister, elements / 2);
    const std::optional<std::string> file = os::readFile("/flash3/tmem_me1/reg.5");
    ASSERT_TRUE(file.has_value());
    panel.Set(kSelect, CMemo::MEMO_PRESET, kPlayedRegister);
    test::PlatformTest::RunFields(2);
    panel.Set(kTape, VTRCTL_PLAY);
    // The run starts once the read of the played register, in slices, is done.
    RunFieldsOfRequest(4);
    test::PlatformTest::RunFields(4);
    ASSERT_EQ(Memo().State().operationMode, OP_MODE_CUT) << "the played register plays";
    ASSERT_EQ(Memo().State().numSeqObjects.Get(), 2 * kPlayedPairs + 4) << "the played register plays";

    const auto keep = [&](std::size_t index, const Cost& cost) {
        auto [at, fresh] = costs[kMeasures[index]].try_emplace(elements, cost);
        if (!fresh) {
            at->second.lock.longest = std::min(at->second.lock.longest, cost.lock.longest);
            at->second.lock.total = std::min(at->second.lock.total, cost.lock.total);
            at->second.fields = std::min(at->second.fields, cost.fields);
            at->second.stood = std::min(at->second.stood, cost.stood);
        }
    };
    const int runs = static_cast<int>(bench::Setting("FRAME_BENCH_RUNS", 3));
    for (int run = 0; run < runs; ++run) {
        if (Memo().GetRegisterType(kCopyRegister) != REG_TYPE_EMPTY) {
            panel.Event(kDelete, kCopyRegister);
            RunFieldsOfRequest(2);
        }
        EXPECT_EQ(Memo().GetRegisterType(kCopyRegister), REG_TYPE_EMPTY);
        keep(0, WhilePlaying(panel, [&] { panel.Event(kCopy, kLongRegister, kCopyRegister); }));
        EXPECT_EQ(Memo().GetRegisterType(kCopyRegister), REG_TYPE_SEQUENCE) << kMeasures[0];
        EXPECT_EQ(os::readFile("/appram/tmem_me1/reg.12"), os::readFile("/flash3/tmem_me1/reg.12"))
            << kMeasures[0] << ": the copy's copy on the RAM device";

        const std::string name = "LONG" + std::to_string(run);
        keep(1, WhilePlaying(panel, [&] { panel.Event(kRename, kLongRegister, name); }));
        EXPECT_STREQ(Memo().RegisterListEntry(kLongRegister)->longName.data(), name.c_str()) << kMeasures[1];

        keep(2, WhilePlaying(panel, [&] { panel.Set(kProtect, kLongRegister, 1); }));
        EXPECT_EQ(Memo().RegisterListEntry(kLongRegister)->protection, 1) << kMeasures[2];
        panel.Set(kProtect, kLongRegister, 0);
        RunFieldsOfRequest(2);
        EXPECT_EQ(os::readFile("/appram/tmem_me1/reg.5"), os::readFile("/flash3/tmem_me1/reg.5"))
            << "the long register's copy on the RAM device";

        // A delete keeps the register that it takes for an undo, which brings the whole file back.
        panel.Event(kDelete, kCopyRegister);
        RunFieldsOfRequest(2);
        ASSERT_EQ(Memo().GetRegisterType(kCopyRegister), REG_TYPE_EMPTY);
        keep(3, WhilePlaying(panel, [&] { panel.Event(kUndo); }));
        EXPECT_EQ(Memo().GetRegisterType(kCopyRegister), REG_TYPE_SEQUENCE) << kMeasures[3];
        EXPECT_EQ(os::readFile("/appram/tmem_me1/reg.12"), os::readFile("/flash3/tmem_me1/reg.12"))
            << kMeasures[3] << ": its copy on the RAM device";
        ASSERT_EQ(Memo().State().operationMode, OP_MODE_CUT) << "the played register still plays";
    }
    bench::Report("register store during play: size of the register of " + std::to_string(elements) +
                      " elements",
                  bench::Megabytes(static_cast<std::int64_t>(file->size())), "-", true);
    panel.Set(kTape, VTRCTL_STOP);
    panel.Set(kOperation, OP_MODE_STOP);
    RunFieldsOfRequest(4);
    panel.Forget();
}

}  // namespace

TEST_F(BigShowBench, RegisterStoreWhileTheBankPlays)
{
    const int large = static_cast<int>(bench::Setting("FRAME_BENCH_STORE_ELEMENTS", 10000));
    const int small = large / 4;
    CMemo& memo = Memo();
    std::vector<std::unique_ptr<CSeqKeyframe>> looks;
    for (int look = 0; look < kLooks; ++look) {
        panel->Set(kProgram, 5 + look);
        RunFields(2);
        Locked([&] {
            looks.push_back(std::make_unique<CSeqKeyframe>(&memo, std::uint16_t{1}, std::uint32_t{0}));
            memo.Store(kDefineMemo, looks.back().get(), 1);
        });
    }
    WriteSequence(*panel, looks, kPlayedRegister, kPlayedPairs);
    Costs costs;
    MeasureStore(*panel, looks, small, costs);
    MeasureStore(*panel, looks, large, costs);
    for (const std::string& name : kMeasures) {
        const std::string measure = "register store during play: " + name;
        bench::ReportGrowth(measure, "elements", small, costs[name][small].lock, large,
                            costs[name][large].lock);
        const Cost& cost = costs[name][large];
        bench::Report(measure + ", fields in which the playing register stood still (of " +
                          std::to_string(cost.fields) + ", " + std::to_string(large) + " elements)",
                      std::to_string(cost.stood), "0", cost.stood == 0);
    }
    for (const std::string& error : TakeErrors()) {
        ADD_FAILURE() << error;
    }
}

}  // namespace mixer

namespace mixer {
namespace {

// The same requests on the real clock, where the drive's work takes the host's time: the long register at
// the larger length, while the memory plays another.
class BigShowRegisterStoreLiveBench : public LiveMemoryBench
{
};

TEST_F(BigShowRegisterStoreLiveBench, ARegisterChangedDuringPlayLeavesEveryFieldItsTime)
{
    const int elements = static_cast<int>(bench::Setting("FRAME_BENCH_STORE_ELEMENTS", 10000));
    CaptureLooks(kLooks);
    WriteTrack(kPlayedRegister, 2 * kPlayedPairs);
    WriteTrack(kLongRegister, elements / 2);
    std::uint8_t longType = REG_TYPE_EMPTY;
    RealLocked([&] { longType = m_memo->GetRegisterType(kLongRegister); });
    ASSERT_EQ(longType, REG_TYPE_SEQUENCE);
    const std::optional<std::string> file = os::readFile("/flash3/tmem_me1/reg.5");
    ASSERT_TRUE(file.has_value());

    SendAndWait({ArgClass::Absolute, kSelect, test::Pack(int{CMemo::MEMO_PRESET}, int{kPlayedRegister})}, 3);
    SendAndWait({ArgClass::Absolute, kTape, test::Pack(int{VTRCTL_PLAY})}, 10);
    const CSequence* played = nullptr;
    RealLocked([&] {
        EXPECT_EQ(m_memo->State().operationMode, OP_MODE_CUT);
        played = m_memo->Player()->GetCurrentTrack();
    });
    ASSERT_NE(played, nullptr);
    ASSERT_TRUE(AwaitMoving(*played)) << "the played register moves on";

    // Each request is over once the register's copy on the RAM device, taken away before, is back.
    const auto measure = [&](const std::string& what, const test::Message& request, const std::string& copy,
                             const std::function<bool()>& changed) {
        os::remove(copy.c_str());
        const std::string row = "register store during play on the real clock: " + what + " of " +
                                std::to_string(elements) + " elements (" +
                                bench::Megabytes(static_cast<std::int64_t>(file->size())) + ")";
        ReportStillness(row, WhilePlaying(*played, request, 60,
                                          [&] { return os::fileExists(copy.c_str()) && changed(); }));
    };
    CMemo& memo = *m_memo;
    measure("copy of the register onto another (keyword Copy)",
            {ArgClass::Event, kCopy, test::Pack(int{kLongRegister}, int{kCopyRegister})},
            "/appram/tmem_me1/reg.12",
            [&] { return memo.GetRegisterType(kCopyRegister) == REG_TYPE_SEQUENCE; });
    measure("rename of the register", {ArgClass::Event, kRename, test::Pack(int{kLongRegister}, "LONG")},
            "/appram/tmem_me1/reg.5", [&] {
                return std::string_view(memo.RegisterListEntry(kLongRegister)->longName.data()) == "LONG";
            });
    measure("protect of the register", {ArgClass::Absolute, kProtect, test::Pack(int{kLongRegister}, 1)},
            "/appram/tmem_me1/reg.5", [&] { return memo.RegisterListEntry(kLongRegister)->protection != 0; });
    SendAndWait({ArgClass::Event, kDelete, test::Pack(int{kCopyRegister})}, 5);
    RealLocked([&] { EXPECT_EQ(memo.GetRegisterType(kCopyRegister), REG_TYPE_EMPTY); });
    measure("undo of the register's delete (keyword UndoEdit at rest brings the register back)",
            {ArgClass::Event, kUndo, {}}, "/appram/tmem_me1/reg.12",
            [&] { return memo.GetRegisterType(kCopyRegister) == REG_TYPE_SEQUENCE; });
    RealLocked([&] { EXPECT_EQ(memo.State().vtrCtl.tmcState, VTRCTL_PLAY) << "the track plays on"; });
    SendAndWait({ArgClass::Absolute, kTape, test::Pack(int{VTRCTL_STOP})}, 5);
    SendAndWait({ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_STOP})}, 5);
    bench::Report("register store during play on the real clock: field ticks skipped and refreshes failed",
                  std::to_string(skipped), "0", skipped == 0);
}

}  // namespace
}  // namespace mixer
