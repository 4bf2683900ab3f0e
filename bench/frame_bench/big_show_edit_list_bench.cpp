// The edit lists of a big show: a register's edit of many tracks, each carried by a reference of the edit's
// tree to one part of ME1's bank tree, which offers several thousand. Every request that a panel or the
// editor can ask of such an edit is measured at two sizes.

#include "big_show.h"
#include "live.h"
#include "live_memory.h"
#include "measures.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"

#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/editor/atl_editor.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_registers.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/mix_description/nodes/mix_descr_reference.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/sequences/sequencer.h"
#include "mixer/transport/vtr_keywords.h"
#include "wire/byte_reader.h"

namespace mixer {
namespace {

using test::ArgClass;
using test::Bytes;
using test::U32;

constexpr std::uint32_t kAll = 0xFFFFFFFF;
// The field whose index the frame's default field dominance lets a memory's operation through on.
constexpr int kDominantField = 0;
constexpr test::Target kOperation{Cd::ME1, kMemoCo, MemoKeyword::Operation};
constexpr test::Target kRecall{Cd::ME1, kMemoCo, MemoKeyword::RecallSnapshot};
constexpr test::Target kSelect{Cd::ME1, kMemoCo, MemoKeyword::Select};
constexpr test::Target kStore{Cd::ME1, kMemoCo, MemoKeyword::StoreSnapshot};

constexpr test::Target Editor(AtlEditorKeyword keyword)
{
    return {kAtlEditorAddress, keyword};
}

// The frame writes an edit's register only in a task that serves requests: the editor's at the edit's end,
// the command task at a memory's. There a big write goes in slices. While one lives, the bench's own task
// stands in for the editor's, so that a write that it makes goes as the frame's do.
class ServingRequests
{
public:
    ServingRequests() { CFieldSlices::ServesRequests(os::taskIdSelf()); }
    ~ServingRequests() { CFieldSlices::ServesRequests(os::taskNameToId("tAtlEditor")); }
    ServingRequests(const ServingRequests&) = delete;
    ServingRequests& operator=(const ServingRequests&) = delete;
};

// The parts of ME1's bank tree that can each become a track: every node but the root and references.
std::vector<CMixDescrNode*> BankParts()
{
    std::vector<CMixDescrNode*> parts;
    CMixDescrNode* bank = CMixDescrNode::FindTree("JX48ME1");
    for (CMixDescrPtr cursor(bank, 0); bank != nullptr && *cursor != nullptr; ++cursor) {
        if (*cursor != bank && !CMixDescrNode::IsReference(*cursor)) {
            parts.push_back(*cursor);
        }
    }
    return parts;
}

// The track ids of what BuildTracks put into an edit.
struct BuiltTracks
{
    std::uint32_t bankId = 0;  // ME1's bank tree
    std::uint32_t spare = 0;   // a part of the bank that no reference of the edit refers to
    std::uint32_t group = 0;
    std::uint32_t other = 0;
    std::uint32_t first = 0;  // the group's first two references
    std::uint32_t second = 0;
};

// Into the edit of atl `atl`, straight into its tree: a group of `tracks` references, each to one part of
// ME1's bank tree, beside a second, empty group, and one consolidation for them all. Under the video lock.
void BuildTracks(std::uint32_t atl, int tracks, BuiltTracks& built)
{
    CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atl);
    ASSERT_NE(timeline, nullptr);
    const std::vector<CMixDescrNode*> parts = BankParts();
    ASSERT_GT(parts.size(), static_cast<std::size_t>(tracks + 1));
    auto* group = new CMixDescrObject("GROUP");
    auto* other = new CMixDescrObject("OTHER");
    timeline->GetAtlNode().AppendToSubtree(group);
    timeline->GetAtlNode().AppendToSubtree(other);
    for (int n = 0; n < tracks; ++n) {
        group->AppendToSubtree(new CMixDescrReference(parts[static_cast<std::size_t>(n)], nullptr));
    }
    timeline->ConsolidateTracks();
    built.bankId = CMixDescrNode::FindTree("JX48ME1")->TrackId();
    built.spare = parts[static_cast<std::size_t>(tracks)]->TrackId();
    built.group = group->TrackId();
    built.other = other->TrackId();
    built.first = group->NthChild(0)->TrackId();
    built.second = group->NthChild(1)->TrackId();
}

// One register's edit of `tracks` tracks below a group, beside a second, empty group.
class BigEdit
{
public:
    BigEdit(test::TestPanel& panel, int tracks, std::uint8_t reg)
        : m_panel(panel), m_tracks(tracks), m_reg(reg)
    {
    }

    template <typename... Values>
    std::vector<Bytes> Ask(AtlEditorKeyword keyword, AtlEditorKeyword answer, const Values&... values)
    {
        // A request of a big edit may take many fields, in slices: it is waited for as long as it takes.
        const test::Target target = Editor(answer);
        const auto answersFrom = [this, target](std::size_t first) {
            std::vector<Bytes> heard;
            const std::vector<test::Message>& all = m_panel.Heard();
            for (std::size_t n = first; n < all.size(); ++n) {
                if (all[n].target == target && !all[n].multicast) {
                    heard.push_back(all[n].value);
                }
            }
            return heard;
        };
        const std::size_t first = m_panel.Heard().size();
        std::vector<Bytes> answers =
            m_panel.Ask({ArgClass::Absolute, Editor(keyword), test::Pack(values...)}, target);
        if (answers.empty()) {
            test::PlatformTest::RunUntil([] { return !CFieldSlices::Busy(); }, 5000);
            test::PlatformTest::RunFields(1);
            answers = answersFrom(first);
        }
        return answers;
    }

    // The edit's atl id, or 0.
    std::uint32_t Start()
    {
        const std::vector<Bytes> answers = Ask(AtlEditorKeyword::AtlEditStart, AtlEditorKeyword::AtlEdit,
                                               int{Cd::ME1}, int{kMemoCo}, int{m_reg});
        m_atlId = answers.size() == 1 ? ByteReader(answers.front()).U32() : 0;
        test::PlatformTest::RunFields(5);
        return m_atlId;
    }

    void Stop()
    {
        Ask(AtlEditorKeyword::AtlEditStop, AtlEditorKeyword::Error, U32(m_atlId));
        test::PlatformTest::RunFields(3);
    }

    void Build()
    {
        BuiltTracks built;
        test::FrameTest::Locked([&] { BuildTracks(m_atlId, m_tracks, built); });
        m_bankId = built.bankId;
        m_spare = built.spare;
        m_group = built.group;
        m_other = built.other;
        m_first = built.first;
        m_second = built.second;
    }

    int Tracks() const
    {
        int count = 0;
        test::FrameTest::Locked([this, &count] {
            const CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(m_atlId);
            count = timeline == nullptr ? 0 : timeline->NumberOfTracks();
        });
        return count;
    }

    // The track id of the edit's last child: what a copy to the edit's root made.
    std::uint32_t LastChild() const
    {
        std::uint32_t id = 0;
        test::FrameTest::Locked([this, &id] {
            CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(m_atlId);
            CMixDescrNode* node = timeline == nullptr ? nullptr : timeline->GetAtlNode().GetSubtree(false);
            for (; node != nullptr && node->GetNext() != nullptr; node = node->GetNext()) {
            }
            id = node == nullptr ? 0 : node->TrackId();
        });
        return id;
    }

    test::TestPanel& m_panel;
    int m_tracks = 0;
    std::uint8_t m_reg = 0;
    std::uint32_t m_atlId = 0;
    std::uint32_t m_bankId = 0;
    std::uint32_t m_spare = 0;
    std::uint32_t m_group = 0;
    std::uint32_t m_other = 0;
    std::uint32_t m_first = 0;
    std::uint32_t m_second = 0;
};

// The measures in the order they run on one edit.
const std::vector<std::string> kMeasures{
    "consolidate (a reference added to the edit list)",
    "copy of one track",
    "move of one track",
    "copy of a group of N references",
    "delete of one track",
    "delete of a group of N references",
    "store of the register",
    "end of the edit of the register",
    "read of the register (an edit's start)",
    "recall of the register",
    "recall of the register sent on the field that the field dominance holds back",
    "edit of the register by its memory",
    "store of the register at the end of its memory's edit",
    "list of the children of a group of N references (each answered to the editor that asked)",
    "data of every track (each answered to the editor that asked)",
    "data of a group of N references (one answer for the group)",
    "details of an object looked for on every track",
    "cursor set by time on every track (each answered to the editor that asked)",
    "start of play of the register (its first fields, where every track sets out)",
    "a field of play of the register",
    "cancel of the editor's edit by its memory (the edit's timeline given back, the register read again)",
};

constexpr test::Target kTape{Cd::ME1, kMemoCo, VtrKeyword::Tmc};
constexpr int kFieldsOfPlay = 50;

std::uint8_t TapeState()
{
    std::uint8_t state = 0;
    test::FrameTest::Locked([&state] { state = CMemo::GetMemo(Cd::ME1, kMemoCo)->State().vtrCtl.tmcState; });
    return state;
}

// The tracks of the edit list that ME1's memory plays, counted with its bank's own track; 0 for none.
int WorkingTracks()
{
    int tracks = 0;
    test::FrameTest::Locked([&tracks] {
        const CSequencer* player = CMemo::GetMemo(Cd::ME1, kMemoCo)->Player();
        const CAdvancedTimeline* timeline = player == nullptr ? nullptr : player->GetCurrentTimeline();
        tracks = timeline == nullptr ? 0 : timeline->NumberOfTracks();
    });
    return tracks;
}

void MeasureEditList(test::FrameTest& test, test::TestPanel& panel, int tracks, std::uint8_t reg,
                     bench::Costs& costs)
{
    BigEdit edit(panel, tracks, reg);
    ASSERT_NE(edit.Start(), 0u);
    edit.Build();
    ASSERT_EQ(edit.Tracks(), tracks + 1) << "the bank's track and one for each reference";
    const auto measure = [&](std::size_t index, const std::function<void()>& request) {
        costs.Measure(kMeasures[index], tracks, request);
    };
    const std::uint32_t atl = edit.m_atlId;
    // A request in slices answers when it is done: each waits for the last slice.
    const auto settle = [] {
        test::PlatformTest::RunFields(5);
        test::PlatformTest::RunUntil([] { return !CFieldSlices::Busy(); }, 5000);
    };

    measure(0, [&] {
        EXPECT_FALSE(edit.Ask(AtlEditorKeyword::TrackAddChild, AtlEditorKeyword::TrackResponse, U32(atl),
                              U32(edit.m_group), "ADDED", U32(edit.m_bankId), U32(edit.m_spare), 0)
                         .empty());
    });
    EXPECT_EQ(edit.Tracks(), tracks + 2);
    measure(1, [&] {
        EXPECT_FALSE(edit.Ask(AtlEditorKeyword::TrackCopy, AtlEditorKeyword::TrackResponse, U32(atl),
                              U32(edit.m_first), U32(atl))
                         .empty());
    });
    const std::uint32_t copiedTrack = edit.LastChild();
    measure(2, [&] {
        EXPECT_FALSE(edit.Ask(AtlEditorKeyword::TrackMove, AtlEditorKeyword::TrackResponse, U32(atl),
                              U32(edit.m_second), U32(atl), U32(edit.m_other))
                         .empty());
    });
    measure(3, [&] {
        EXPECT_FALSE(edit.Ask(AtlEditorKeyword::TrackCopy, AtlEditorKeyword::TrackResponse, U32(atl),
                              U32(edit.m_group), U32(atl))
                         .empty());
    });
    // The copies refer to parts that have their tracks already: they take none of their own.
    const std::uint32_t copiedGroup = edit.LastChild();
    std::size_t listed = 0;
    // The test panel logs every answer inside the frame's send: a long log would count its own growth.
    panel.Forget();
    measure(13, [&] {
        const std::size_t first = panel.Heard().size();
        panel.Send(ArgClass::Read, Editor(AtlEditorKeyword::TrackRequest), U32(atl), test::U16(1),
                   U32(edit.m_group));
        settle();
        listed = panel.Heard().size() - first;
    });
    EXPECT_GE(listed, static_cast<std::size_t>(tracks))
        << "every child of the group, to the editor that asked";
    const auto data = [&](std::size_t index, AtlEditorKeyword keyword, const Bytes& values) {
        panel.Forget();
        measure(index, [&] {
            panel.Send(ArgClass::Read, Editor(keyword), values);
            settle();
        });
        return panel.Heard(Editor(AtlEditorKeyword::TrackData)).size();
    };
    EXPECT_GE(
        data(14, AtlEditorKeyword::TrackDataRequest,
             test::Pack(U32(atl), 0, U32(kAll), U32(kAll), U32(kAll), U32(kAll), test::U16(1), U32(kAll))),
        static_cast<std::size_t>(tracks))
        << "every track's data, to the editor that asked";
    EXPECT_EQ(data(15, AtlEditorKeyword::TrackDataRequest,
                   test::Pack(U32(atl), 0, U32(kAll), U32(kAll), U32(kAll), U32(kAll), test::U16(1),
                              U32(edit.m_group))),
              1u)
        << "one answer for the group";
    data(16, AtlEditorKeyword::TrackObjectDetails,
         test::Pack(U32(atl), test::U16(1), U32(kAll), test::U16(1), U32(edit.m_first)));
    panel.Forget();
    measure(17, [&] {
        panel.Send(ArgClass::Absolute, Editor(AtlEditorKeyword::AtlCursorTime),
                   test::Pack(U32(atl), U32(10), 1));
        settle();
        // The memory follows the moved cursors in the field after the request: its hold is the request's,
        // not the next row's.
        test::PlatformTest::RunFields(2);
    });
    EXPECT_GE(panel.Heard(Editor(AtlEditorKeyword::AtlCursor)).size(), static_cast<std::size_t>(tracks))
        << "every track's cursor, to the editor that asked";
    measure(4, [&] {
        EXPECT_FALSE(edit.Ask(AtlEditorKeyword::TrackDelete, AtlEditorKeyword::TrackResponse, U32(atl),
                              U32(copiedTrack))
                         .empty());
    });
    measure(5, [&] {
        EXPECT_FALSE(edit.Ask(AtlEditorKeyword::TrackDelete, AtlEditorKeyword::TrackResponse, U32(atl),
                              U32(copiedGroup))
                         .empty());
    });
    const int kept = edit.Tracks();
    EXPECT_EQ(kept, tracks + 2);
    // What an edit's end and the undo copies of an edit's start write, as a register file's load would
    // put the edit into the register.
    measure(6, [&] {
        const ServingRequests serving;
        test::FrameTest::Locked([&] {
            CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atl);
            ASSERT_NE(timeline, nullptr);
            EXPECT_EQ(CMemo::GetMemo(Cd::ME1, kMemoCo)->WriteRegister(*timeline, reg, 0), 0);
        });
    });
    measure(7, [&] { edit.Stop(); });

    BigEdit again(panel, tracks, reg);
    measure(8, [&] { EXPECT_NE(again.Start(), 0u); });
    EXPECT_EQ(again.Tracks(), kept) << "the register holds the edit's tracks";
    measure(20, [&] {
        panel.Set(kOperation, OP_MODE_CANCEL);
        settle();
    });
    EXPECT_EQ(WorkingTracks(), kept) << "the memory holds the register's edit list again";
    again.Stop();
    // A recall sent on the dominant field runs at once; one sent on the other waits for the dominant one.
    const auto onField = [](int field) {
        test::PlatformTest::RunFields(os::sysClkField() == field ? 2 : 1);
        EXPECT_EQ(os::sysClkField(), field);
    };
    // The test panel logs every answer inside the frame's send: a log that the answers of the earlier
    // requests made long would count its own growth into the recall's hold.
    panel.Forget();
    onField(kDominantField);
    measure(9, [&] {
        panel.Event(kRecall, reg, 0xFE, 0xFF);
        settle();
    });
    // The recalled edit list plays: its first fields set every track out, and every field after them steps
    // each of its tracks.
    measure(18, [&] {
        panel.Set(kTape, int{VTRCTL_PLAY});
        test::PlatformTest::RunFields(2);
    });
    EXPECT_EQ(TapeState(), VTRCTL_PLAY);
    panel.Forget();
    measure(19, [&] { test::PlatformTest::RunFields(kFieldsOfPlay); });
    EXPECT_EQ(TapeState(), VTRCTL_PLAY) << "the edit list plays on through the fields measured";
    panel.Set(kTape, int{VTRCTL_STOP});
    settle();
    panel.Set(kOperation, OP_MODE_STOP);
    settle();
    panel.Forget();
    onField(1 - kDominantField);
    measure(10, [&] {
        panel.Event(kRecall, reg, 0xFE, 0xFF);
        settle();
    });
    panel.Set(kOperation, OP_MODE_STOP);
    settle();
    panel.Set(kSelect, 1, reg);
    test::PlatformTest::RunFields(2);
    measure(11, [&] {
        panel.Set(kOperation, OP_MODE_EDIT);
        settle();
    });
    EXPECT_EQ(panel.Read(kOperation), OP_MODE_EDIT);
    measure(12, [&] {
        panel.Set(kOperation, OP_MODE_STOP);
        settle();
    });
    EXPECT_EQ(panel.Read(kOperation), OP_MODE_STOP);
    EXPECT_TRUE(test.TakeErrors().empty());
}

}  // namespace

TEST_F(BigShowBench, EditListRequests)
{
    const int small = static_cast<int>(bench::Setting("FRAME_BENCH_SMALL_EDIT", 1000));
    const int large = static_cast<int>(bench::Setting("FRAME_BENCH_LARGE_EDIT", 4000));
    bench::Costs costs;
    // Each run of each size edits a register of its own.
    bench::AtEachSize(small, large, [&](int run, int tracks) {
        MeasureEditList(*this, *panel, tracks,
                        static_cast<std::uint8_t>(5 + 2 * run + (tracks == small ? 0 : 1)), costs);
    });
    costs.Report("edit list: ", kMeasures, "tracks", small, large);
}

namespace {

int RegisterType(std::uint8_t reg)
{
    int type = -1;
    test::FrameTest::Locked([&] { type = CMemo::GetMemo(Cd::ME1, kMemoCo)->GetRegisterType(reg); });
    return type;
}

const std::string kGivenUp = "store of a snapshot, which first gives up the memory's working edit list";
const std::string kEditStartGivesUp =
    "edit start of the register that the memory holds as its working edit list (given up, read, followed)";

// A register's edit list of `tracks` tracks, recalled: the memory at rest then holds it as its working edit
// list, which a store gives up before it takes the register that it stored, and an edit's start of the same
// register before it reads the register into the edit.
void MeasureGivenUp(test::FrameTest& test, test::TestPanel& panel, int tracks, std::uint8_t reg,
                    bench::Costs& costs)
{
    constexpr std::uint8_t kSnapshotRegister = 40;
    const auto settle = [] {
        test::PlatformTest::RunFields(5);
        test::PlatformTest::RunUntil([] { return !CFieldSlices::Busy(); }, 5000);
    };
    BigEdit edit(panel, tracks, reg);
    ASSERT_NE(edit.Start(), 0u);
    edit.Build();
    edit.Stop();
    settle();
    panel.Forget();
    panel.Event(kRecall, reg, 0xFE, 0xFF);
    settle();
    panel.Set(kOperation, OP_MODE_STOP);
    settle();
    ASSERT_EQ(WorkingTracks(), tracks + 1) << "the memory holds the register's edit list";
    panel.Forget();
    costs.Measure(kGivenUp, tracks, [&] {
        panel.Event(kStore, kSnapshotRegister, 0xFE, 0xFF);
        settle();
        test::PlatformTest::RunFields(1);
    });
    EXPECT_EQ(WorkingTracks(), 1) << "the memory holds the stored snapshot alone";
    EXPECT_EQ(RegisterType(kSnapshotRegister), REG_TYPE_SNAPSHOT);
    EXPECT_EQ(RegisterType(reg), REG_TYPE_TIMELINE) << "the edit list stays in its register";

    panel.Event(kRecall, reg, 0xFE, 0xFF);
    settle();
    panel.Set(kOperation, OP_MODE_STOP);
    settle();
    ASSERT_EQ(WorkingTracks(), tracks + 1) << "the memory holds the register's edit list again";
    panel.Forget();
    BigEdit again(panel, tracks, reg);
    // The start runs the edit's first fields too, where every track would come to its cursor.
    costs.Measure(kEditStartGivesUp, tracks, [&] { EXPECT_NE(again.Start(), 0u); });
    EXPECT_EQ(again.Tracks(), tracks + 1);
    again.Stop();
    settle();
    EXPECT_EQ(panel.Read(kOperation), OP_MODE_STOP);
    EXPECT_TRUE(test.TakeErrors().empty());
}

}  // namespace

TEST_F(BigShowBench, WorkingEditListGivenUp)
{
    const int small = static_cast<int>(bench::Setting("FRAME_BENCH_SMALL_EDIT", 1000));
    // A working edit list a little larger than the other measures' largest, as a long show builds one.
    const int large = static_cast<int>(bench::Setting("FRAME_BENCH_GIVEN_UP_EDIT", 4320));
    bench::Costs costs;
    bench::AtEachSize(small, large, [&](int run, int tracks) {
        MeasureGivenUp(*this, *panel, tracks,
                       static_cast<std::uint8_t>(5 + 2 * run + (tracks == small ? 0 : 1)), costs);
    });
    costs.Report("edit list: ", {kGivenUp, kEditStartGivesUp}, "tracks", small, large);
}

namespace {

// The same requests on the real clock, at the larger size, each sent as a panel sends it; the measure is
// how late the field ticks come while the frame serves it.
class BigShowLiveBench : public LiveMemoryBench
{
protected:
    // Sends the request and waits until the editor has served everything queued and a few fields ran.
    static void Serve(int socket, const test::Message& request)
    {
        bench::SendMessage(socket, request);
        for (int field = 0; field < 10 * os::sysClkRateGet(); ++field) {
            os::taskDelay(1);
            const VideoLock lock;
            const auto* editor = FindObject<CAtlEditor>(kAtlEditorAddress);
            if (field >= 5 && !CFieldSlices::Busy() && (editor == nullptr || editor->QueuedRequests() == 0)) {
                break;
            }
        }
        os::taskDelay(5);
    }

    // Sends a request of a memory and waits until a request in slices is done, to its end.
    static void ServeMemory(int socket, const test::Message& request)
    {
        bench::SendMessage(socket, request);
        os::taskDelay(10);
        for (int field = 0; CFieldSlices::Busy() && field < 10 * os::sysClkRateGet(); ++field) {
            os::taskDelay(1);
        }
    }

    // Starts the edit of `reg` as the editor's keyword does, and returns its atl id.
    static std::uint32_t StartEdit(std::uint8_t reg)
    {
        std::uint32_t atl = 0;
        {
            const VideoLock lock;
            CAdvancedTimeline::_AtlEditStart(Cd::ME1, kMemoCo, reg, kAll, nullptr, nullptr);
            atl = CAdvancedTimeline::Timelines().back()->GetAtlId();
        }
        os::taskDelay(10);
        return atl;
    }

    static void ReportLate(const std::string& measure, const bench::Ticks& ticks)
    {
        bench::ReportLateness("edit list on the real clock: " + measure, ticks);
    }
};

TEST_F(BigShowLiveBench, EditListRequestsLeaveEveryFieldItsTime)
{
    const int tracks = static_cast<int>(bench::Setting("FRAME_BENCH_LARGE_EDIT", 4000));
    constexpr std::uint8_t kRegister = 5;
    const int socket = m_socket;
    const auto editor = [](AtlEditorKeyword keyword, const Bytes& value) {
        return test::Message{ArgClass::Absolute, Editor(keyword), value};
    };
    std::uint32_t atl = StartEdit(kRegister);
    const auto lastChild = [&atl] {
        const VideoLock lock;
        CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atl);
        CMixDescrNode* node = timeline == nullptr ? nullptr : timeline->GetAtlNode().GetSubtree(false);
        for (; node != nullptr && node->GetNext() != nullptr; node = node->GetNext()) {
        }
        return node == nullptr ? 0 : node->TrackId();
    };
    BuiltTracks built;
    {
        const VideoLock lock;
        BuildTracks(atl, tracks, built);
    }
    ASSERT_FALSE(HasFatalFailure());
    const auto [bankId, spare, group, other, first, second] = built;
    os::taskDelay(10);
    const auto request = [&](const std::string& measure, const test::Message& message) {
        ReportLate(measure, Lateness([&] { Serve(socket, message); }));
    };
    request(kMeasures[0], editor(AtlEditorKeyword::TrackAddChild,
                                 test::Pack(U32(atl), U32(group), "ADDED", U32(bankId), U32(spare), 0)));
    request(kMeasures[1], editor(AtlEditorKeyword::TrackCopy, test::Pack(U32(atl), U32(first), U32(atl))));
    const std::uint32_t copiedTrack = lastChild();
    request(kMeasures[2],
            editor(AtlEditorKeyword::TrackMove, test::Pack(U32(atl), U32(second), U32(atl), U32(other))));
    request(kMeasures[3], editor(AtlEditorKeyword::TrackCopy, test::Pack(U32(atl), U32(group), U32(atl))));
    const std::uint32_t copiedGroup = lastChild();
    // The editor's reads, each answered to the panel that asked.
    const auto read = [](AtlEditorKeyword keyword, const Bytes& value) {
        return test::Message{ArgClass::Read, Editor(keyword), value};
    };
    request(kMeasures[13],
            read(AtlEditorKeyword::TrackRequest, test::Pack(U32(atl), test::U16(1), U32(group))));
    request(kMeasures[14],
            read(AtlEditorKeyword::TrackDataRequest, test::Pack(U32(atl), 0, U32(kAll), U32(kAll), U32(kAll),
                                                                U32(kAll), test::U16(1), U32(kAll))));
    request(kMeasures[15],
            read(AtlEditorKeyword::TrackDataRequest, test::Pack(U32(atl), 0, U32(kAll), U32(kAll), U32(kAll),
                                                                U32(kAll), test::U16(1), U32(group))));
    request(kMeasures[16], read(AtlEditorKeyword::TrackObjectDetails,
                                test::Pack(U32(atl), test::U16(1), U32(kAll), test::U16(1), U32(first))));
    request(kMeasures[17], editor(AtlEditorKeyword::AtlCursorTime, test::Pack(U32(atl), U32(10), 1)));
    request(kMeasures[4], editor(AtlEditorKeyword::TrackDelete, test::Pack(U32(atl), U32(copiedTrack))));
    request(kMeasures[5], editor(AtlEditorKeyword::TrackDelete, test::Pack(U32(atl), U32(copiedGroup))));
    ReportLate(kMeasures[6], Lateness([&] {
                   {
                       const ServingRequests serving;
                       const VideoLock lock;
                       CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atl);
                       ASSERT_NE(timeline, nullptr);
                       CMemo::GetMemo(Cd::ME1, kMemoCo)->WriteRegister(*timeline, kRegister, 0);
                   }
                   os::taskDelay(5);
               }));
    request(kMeasures[7], editor(AtlEditorKeyword::AtlEditStop, test::Pack(U32(atl))));
    // The read as a panel asks for it, served by the editor.
    ReportLate(kMeasures[8], Lateness([&] {
                   Serve(socket, editor(AtlEditorKeyword::AtlEditStart,
                                        test::Pack(int{Cd::ME1}, int{kMemoCo}, int{kRegister})));
               }));
    {
        const VideoLock lock;
        atl = CAdvancedTimeline::Timelines().back()->GetAtlId();
    }
    bench::SendMessage(socket, {ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_CANCEL})});
    os::taskDelay(10);
    request(kMeasures[7] + " that read it", editor(AtlEditorKeyword::AtlEditStop, test::Pack(U32(atl))));
    // A request in slices is measured to its end.
    const auto memory = [&](const std::string& measure, const test::Message& message) {
        ReportLate(measure, Lateness([&] { ServeMemory(socket, message); }));
    };
    memory(kMeasures[9], {ArgClass::Event, kRecall, test::Pack(int{kRegister}, 0xFE, 0xFF)});
    ReportLate(kMeasures[18], Lateness([&] {
                   bench::SendMessage(socket, {ArgClass::Absolute, kTape, test::Pack(int{VTRCTL_PLAY})});
                   os::taskDelay(5);
               }));
    ReportLate(kMeasures[19], Lateness([] { os::taskDelay(kFieldsOfPlay); }));
    {
        const VideoLock lock;
        EXPECT_EQ(CMemo::GetMemo(Cd::ME1, kMemoCo)->State().vtrCtl.tmcState, VTRCTL_PLAY)
            << "the edit list plays on through the fields measured";
    }
    bench::SendMessage(socket, {ArgClass::Absolute, kTape, test::Pack(int{VTRCTL_STOP})});
    os::taskDelay(5);
    bench::SendMessage(socket, {ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_STOP})});
    os::taskDelay(10);
    // Sent just after the tick of the field that the field dominance holds it back from.
    while (os::sysClkField() == kDominantField) {
        os::taskDelay(1);
    }
    memory(kMeasures[10], {ArgClass::Event, kRecall, test::Pack(int{kRegister}, 0xFE, 0xFF)});
    bench::SendMessage(socket, {ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_STOP})});
    os::taskDelay(10);
    bench::SendMessage(socket, {ArgClass::Absolute, kSelect, test::Pack(1, int{kRegister})});
    os::taskDelay(5);
    memory(kMeasures[11], {ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_EDIT})});
    memory(kMeasures[12], {ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_STOP})});
    bench::Report("edit list on the real clock: field ticks skipped and refreshes failed",
                  std::to_string(skipped), "0", skipped == 0);
}

// The store of a snapshot while the memory at rest holds a recalled edit list a little larger than the other
// measures' largest: the store gives the working edit list up, in slices, before it takes the snapshot.
TEST_F(BigShowLiveBench, AStoreThatGivesUpTheWorkingEditListLeavesEveryFieldItsTime)
{
    const int tracks = static_cast<int>(bench::Setting("FRAME_BENCH_GIVEN_UP_EDIT", 4320));
    constexpr std::uint8_t kRegister = 5;
    constexpr std::uint8_t kSnapshotRegister = 40;
    const int socket = m_socket;
    const std::uint32_t atl = StartEdit(kRegister);
    {
        BuiltTracks built;
        const VideoLock lock;
        BuildTracks(atl, tracks, built);
    }
    ASSERT_FALSE(HasFatalFailure());
    os::taskDelay(10);
    Serve(socket, {ArgClass::Absolute, Editor(AtlEditorKeyword::AtlEditStop), test::Pack(U32(atl))});
    ServeMemory(socket, {ArgClass::Event, kRecall, test::Pack(int{kRegister}, 0xFE, 0xFF)});
    ServeMemory(socket, {ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_STOP})});
    ASSERT_EQ(WorkingTracks(), tracks + 1) << "the memory holds the register's edit list";
    ReportLate(
        kGivenUp + " (" + std::to_string(tracks) + " tracks)", Lateness([&] {
            ServeMemory(socket, {ArgClass::Event, kStore, test::Pack(int{kSnapshotRegister}, 0xFE, 0xFF)});
            os::taskDelay(2);
        }));
    EXPECT_EQ(WorkingTracks(), 1) << "the memory holds the stored snapshot alone";
    EXPECT_EQ(RegisterType(kSnapshotRegister), REG_TYPE_SNAPSHOT);
    EXPECT_EQ(RegisterType(kRegister), REG_TYPE_TIMELINE) << "the edit list stays in its register";
    bench::Report("edit list on the real clock: field ticks skipped and refreshes failed (working edit list "
                  "given up)",
                  std::to_string(skipped), "0", skipped == 0);
}

}  // namespace

}  // namespace mixer
