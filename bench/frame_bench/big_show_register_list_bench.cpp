// The register list of a big show: every register of ME1's memory holds a long edit list, and a panel has the
// list built again from the register files, of all registers (keyword 31 with 255) or of one. Each rebuild
// makes the registers' copies on the RAM device again from their files, so its work grows with what the
// registers hold. Measured at two sizes of edit, and on the real clock while the memory plays a register.
#include "big_show.h"
#include "live.h"
#include "live_memory.h"
#include "measures.h"

#include "mixer/core/messaging/video_object_msg.h"
#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_registers.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/mix_description/nodes/mix_descr_reference.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequencer.h"
#include "mixer/transport/vtr_keywords.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "platform/kernel/task.h"

#include <algorithm>
#include <optional>

namespace mixer {
namespace {

using test::ArgClass;
using test::Target;

constexpr _TCmdDestObj kMe1Memo{Cd::ME1, kMemoCo};
constexpr Target kInitList{kMe1Memo, MemoKeyword::InitRegisterList};
constexpr Target kOperation{kMe1Memo, MemoKeyword::Operation};
constexpr Target kRecall{kMe1Memo, MemoKeyword::RecallSnapshot};
constexpr Target kTape{kMe1Memo, VtrKeyword::Tmc};
constexpr std::uint32_t kAll = 0xFFFFFFFF;
constexpr std::uint8_t kEveryRegister = 0xFF;
// The register whose edit is written; every other one gets a copy of its file.
constexpr std::uint8_t kEditRegister = 5;
// The register that plays on the real clock, and what its track holds.
constexpr std::uint8_t kPlayedRegister = 7;
constexpr int kPlayedPairs = 1000;

std::string RegisterFile(std::uint8_t reg)
{
    return "/flash3/tmem_me1/reg." + std::to_string(reg);
}

std::string RegisterCopy(std::uint8_t reg)
{
    return "/appram/tmem_me1/reg." + std::to_string(reg);
}

// The frame writes an edit's register in slices only in a task that serves requests; while one lives, the
// bench's own task stands in for the editor's.
class ServingRequests
{
public:
    ServingRequests() { CFieldSlices::ServesRequests(os::taskIdSelf()); }
    ~ServingRequests() { CFieldSlices::ServesRequests(os::taskNameToId("tAtlEditor")); }
    ServingRequests(const ServingRequests&) = delete;
    ServingRequests& operator=(const ServingRequests&) = delete;
};

// `action` with the video lock, from a task of the virtual clock's fixture or from the real clock's.
using WithLock = std::function<void(const std::function<void()>&)>;

// Writes into `reg` an edit list of `tracks` references, each to one part of ME1's bank tree, as the end of
// an editor's edit writes it, and ends the edit. False where the bank offers too few parts.
bool WriteEditRegister(const WithLock& locked, int tracks, std::uint8_t reg)
{
    bool written = false;
    std::uint32_t atl = 0;
    locked([&] {
        CAdvancedTimeline::_AtlEditStart(Cd::ME1, kMemoCo, reg, kAll, nullptr, nullptr);
        CAdvancedTimeline* timeline = CAdvancedTimeline::Timelines().back();
        atl = timeline->GetAtlId();
        std::vector<CMixDescrNode*> parts;
        CMixDescrNode* bank = CMixDescrNode::FindTree("JX48ME1");
        for (CMixDescrPtr cursor(bank, 0); bank != nullptr && *cursor != nullptr; ++cursor) {
            if (*cursor != bank && !CMixDescrNode::IsReference(*cursor)) {
                parts.push_back(*cursor);
            }
        }
        if (parts.size() < static_cast<std::size_t>(tracks)) {
            return;
        }
        auto* group = new CMixDescrObject("GROUP");
        timeline->GetAtlNode().AppendToSubtree(group);
        for (int n = 0; n < tracks; ++n) {
            group->AppendToSubtree(new CMixDescrReference(parts[static_cast<std::size_t>(n)], nullptr));
        }
        timeline->ConsolidateTracks();
        const ServingRequests serving;
        written = CMemo::GetMemo(Cd::ME1, kMemoCo)->WriteRegister(*timeline, reg, 0) == 0;
    });
    locked([&] { CAdvancedTimeline::_AtlEditStop(atl, nullptr); });
    return written;
}

// Every user register but those of `keep` gets the bytes of `from`'s file, written behind the frame as a
// file server writes them; the list then learns of them from a rebuild. The size of the file, or 0.
std::size_t CopyIntoEveryRegister(std::uint8_t from, std::initializer_list<std::uint8_t> keep)
{
    const std::optional<std::string> bytes = os::readFile(RegisterFile(from).c_str());
    if (!bytes) {
        return 0;
    }
    for (std::uint8_t reg = 0; reg < MEMO_USER_REGISTERS; ++reg) {
        if (reg != from && std::find(keep.begin(), keep.end(), reg) == keep.end() &&
            os::writeFile(RegisterFile(reg).c_str(), *bytes) != os::OK) {
            return 0;
        }
    }
    return bytes->size();
}

// The registers that the list names as edit lists, and of those the ones whose copy on the RAM device holds
// the same bytes as the file.
std::pair<int, int> ListedAndCopied(const WithLock& locked)
{
    int listed = 0;
    int copied = 0;
    locked([&] {
        const CMemo* memo = CMemo::GetMemo(Cd::ME1, kMemoCo);
        for (std::uint8_t reg = 0; reg < MEMO_USER_REGISTERS; ++reg) {
            const TRegisterListEntry* entry = memo->RegisterListEntry(reg);
            if (entry == nullptr || entry->type != REG_TYPE_TIMELINE) {
                continue;
            }
            ++listed;
            const std::optional<std::string> file = os::readFile(RegisterFile(reg).c_str());
            const std::optional<std::string> copy = os::readFile(RegisterCopy(reg).c_str());
            copied += file && copy && *file == *copy ? 1 : 0;
        }
    });
    return {listed, copied};
}

void FixtureLocked(const std::function<void()>& action)
{
    test::FrameTest::Locked(action);
}

const std::vector<std::string> kMeasures{
    "rebuild of the list of every register (keyword 31 with 255), each register an edit list",
    "rebuild of the list entry of one register holding an edit list (keyword 31 with its number)",
    "directory check with init (the check of the Dir keyword that rebuilds the whole list), in a task that "
    "hands the lock over",
};

// The check of the Dir keyword with init, as the state checks send it to the memory.
void CheckDirectoryWithInit()
{
    CVideoObjectMsg check;
    check.keyword = static_cast<std::uint8_t>(MemoKeyword::Dir);
    check.tCdCo = kMe1Memo;
    check.bfd.check = true;
    check.bfd.andInit = true;
    const ServingRequests serving;
    FixtureLocked([&] { CMemo::GetMemo(Cd::ME1, kMemoCo)->ParseMessage(check); });
}

void MeasureRegisterList(test::FrameTest& test, test::TestPanel& panel, int tracks, bench::Costs& costs)
{
    ASSERT_TRUE(WriteEditRegister(FixtureLocked, tracks, kEditRegister));
    test::PlatformTest::RunFields(5);
    test::PlatformTest::RunUntil([] { return !CFieldSlices::Busy(); }, 5000);
    ASSERT_GT(CopyIntoEveryRegister(kEditRegister, {}), 0u);
    const auto measure = [&](std::size_t index, std::uint8_t reg) {
        EXPECT_FALSE(CFieldSlices::Busy()) << kMeasures[index];
        // The copies on the RAM device go first: a rebuild that makes them has its whole work to do.
        for (std::uint8_t n = 0; n < MEMO_USER_REGISTERS; ++n) {
            os::remove(RegisterCopy(n).c_str());
        }
        panel.Forget();
        costs.Measure(kMeasures[index], tracks, [&] {
            if (index == 2) {
                CheckDirectoryWithInit();
            } else {
                panel.Event(kInitList, reg);
            }
            test::PlatformTest::RunFields(2);
            test::PlatformTest::RunUntil([] { return !CFieldSlices::Busy(); }, 5000);
            test::PlatformTest::RunFields(1);
        });
        if (index != 2) {
            EXPECT_EQ(panel.Heard(kInitList).size(), 1u)
                << kMeasures[index] << ": the panels hear the rebuild";
        }
    };
    measure(0, kEveryRegister);
    EXPECT_EQ(ListedAndCopied(FixtureLocked),
              std::make_pair(int{MEMO_USER_REGISTERS}, int{MEMO_USER_REGISTERS}))
        << "every register is listed as an edit list and copied from its file";
    measure(1, kEditRegister);
    EXPECT_EQ(ListedAndCopied(FixtureLocked).second, 1) << "the one register's copy is made again";
    measure(2, kEveryRegister);
    EXPECT_EQ(ListedAndCopied(FixtureLocked),
              std::make_pair(int{MEMO_USER_REGISTERS}, int{MEMO_USER_REGISTERS}))
        << "the check lists every register as its file gives it and makes every copy again";
    EXPECT_TRUE(test.TakeErrors().empty());
}

}  // namespace

TEST_F(BigShowBench, RegisterListRequests)
{
    const int small = static_cast<int>(bench::Setting("FRAME_BENCH_SMALL_EDIT", 1000));
    const int large = static_cast<int>(bench::Setting("FRAME_BENCH_LARGE_EDIT", 4000));
    bench::Costs costs;
    bench::AtEachSize(small, large,
                      [&](int, int tracks) { MeasureRegisterList(*this, *panel, tracks, costs); });
    costs.Report("register list: ", kMeasures, "tracks", small, large);
}

namespace {

// The same requests on the real clock, with every register but one an edit list at the larger size, while
// the memory plays the one that is left: a track of keyframes in turn, each behind its transition.
class BigShowRegisterListLiveBench : public LiveMemoryBench
{
};

TEST_F(BigShowRegisterListLiveBench, RebuildOfTheListLeavesEveryFieldItsTime)
{
    const int tracks = static_cast<int>(bench::Setting("FRAME_BENCH_LARGE_EDIT", 4000));
    CaptureLooks(4);
    WriteTrack(kPlayedRegister, kPlayedPairs);

    // Every other register: the edit list, written once and copied behind the frame, then listed.
    ASSERT_TRUE(WriteEditRegister(RealLocked, tracks, kEditRegister));
    os::taskDelay(5);
    while (CFieldSlices::Busy()) {
        os::taskDelay(1);
    }
    const std::size_t fileSize = CopyIntoEveryRegister(kEditRegister, {kPlayedRegister});
    ASSERT_GT(fileSize, 0u);
    SendAndWait({ArgClass::Event, kInitList, test::Pack(kEveryRegister)}, 10);
    EXPECT_EQ(ListedAndCopied(RealLocked).first, MEMO_USER_REGISTERS - 1);

    SendAndWait({ArgClass::Event, kRecall, test::Pack(int{kPlayedRegister}, 0xFE, 0xFF)}, 10);
    SendAndWait({ArgClass::Absolute, kTape, test::Pack(int{VTRCTL_PLAY})}, 5);
    const CSequence* played = nullptr;
    RealLocked([&] {
        played = m_memo->Player()->GetCurrentTrack();
        EXPECT_EQ(m_memo->State().vtrCtl.tmcState, VTRCTL_PLAY);
    });
    ASSERT_NE(played, nullptr);
    ASSERT_TRUE(AwaitMoving(*played)) << "the played register moves on";

    // Each rebuild hands the lock over for its copies, so it ends as a request in slices does, once the
    // copies of the edit lists, taken away before, are back.
    const auto rebuild = [&](const std::string& what, std::uint8_t reg) {
        std::vector<std::uint8_t> remade;
        for (std::uint8_t n = 0; n < MEMO_USER_REGISTERS; ++n) {
            if (n != kPlayedRegister && (reg == kEveryRegister || reg == n)) {
                remade.push_back(n);
                os::remove(RegisterCopy(n).c_str());
            }
        }
        const auto copied = [&remade] {
            return std::ranges::all_of(
                remade, [](std::uint8_t n) { return os::fileExists(RegisterCopy(n).c_str()); });
        };
        ReportStillness("register list on the real clock: " + what,
                        WhilePlaying(*played, {ArgClass::Event, kInitList, test::Pack(reg)}, 100, copied));
    };
    rebuild("rebuild of every register (keyword 31 with 255), " + std::to_string(MEMO_USER_REGISTERS - 1) +
                " of them edit lists of " + std::to_string(tracks) + " tracks (" +
                bench::Megabytes(static_cast<std::int64_t>(fileSize)) + " each)",
            kEveryRegister);
    rebuild("rebuild of the played register (keyword 31 with its number)", kPlayedRegister);
    rebuild("rebuild of one register holding an edit list (keyword 31 with its number)", kEditRegister);
    RealLocked([&] { EXPECT_EQ(m_memo->State().vtrCtl.tmcState, VTRCTL_PLAY) << "the track plays on"; });
    SendAndWait({ArgClass::Absolute, kTape, test::Pack(int{VTRCTL_STOP})}, 5);
    SendAndWait({ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_STOP})}, 5);
    bench::Report("register list on the real clock: field ticks skipped and refreshes failed",
                  std::to_string(skipped), "0", skipped == 0);
}

}  // namespace

}  // namespace mixer
