// The long tracks of a big show: ME1's register holds a bank track of many keyframes, each with its
// transition, and a panel edits, stores, reads, recalls and plays it. A track holds up to 65,535 elements;
// every request that a panel can ask of one is measured at two sizes.
#include "big_show.h"
#include "live.h"
#include "measures.h"

#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/editor/atl_editor.h"
#include "mixer/recall/memories/editing/memo_clipboard.h"
#include "mixer/recall/memories/files/file_info.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequencer.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/transport/vtr_keywords.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"
#include "wire/byte_reader.h"

#include <algorithm>
#include <memory>
#include <unistd.h>

namespace mixer {
namespace {

using test::ArgClass;
using test::Target;

constexpr _TCmdDestObj kMe1Memo{Cd::ME1, kMemoCo};
constexpr Target kSelect{kMe1Memo, MemoKeyword::Select};
constexpr Target kOperation{kMe1Memo, MemoKeyword::Operation};
constexpr Target kStore{kMe1Memo, MemoKeyword::StoreSnapshot};
constexpr Target kRecall{kMe1Memo, MemoKeyword::RecallSnapshot};
constexpr Target kElement{kMe1Memo, MemoKeyword::SequenceObject};
constexpr Target kUndoEdit{kMe1Memo, MemoKeyword::UndoEdit};
constexpr Target kModifyAll{kMe1Memo, MemoKeyword::ModifyAllKeyframes};
constexpr Target kDelete{kMe1Memo, MemoKeyword::Delete};
constexpr Target kTape{kMe1Memo, VtrKeyword::Tmc};
constexpr Target kElementRequest{kMe1Memo, MemoKeyword::SeqObjectRequest};
constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, 1};
constexpr std::uint8_t kRegister = 5;
constexpr std::uint32_t kAll = 0xFFFFFFFF;
constexpr _TCmdDestObj kDefineMemo{0xFE, 0xFF};
// The field whose index the frame's default field dominance lets a memory's operation through on.
constexpr int kDominantField = 0;

// Keyword 33's edit operations.
constexpr std::uint8_t kCut = 5;
constexpr std::uint8_t kPaste = 7;
constexpr std::uint8_t kClipboard = 0;
constexpr std::uint8_t kCutClipboard = 1;
constexpr std::uint8_t kWorkingTimeline = 255;
constexpr std::uint16_t kTransitionFrames = 10;
constexpr int kFieldsOfPlay = 50;
constexpr int kKeyframeStates = 4;

const std::vector<std::string> kMeasures{
    "paste of N/2 elements into a track of N/2",
    "cut of one keyframe",
    "modify all keyframes",
    "undo of the last edit",
    "store of the register (the end of the edit)",
    "read of the register (an edit's start)",
    "recall of the register",
    "recall of the register sent on the field that the field dominance holds back",
    "a field of play of the register",
    "delete of the register (the memory at rest gives up its track)",
    "request of every element (each answered to the panel that asked)",
    "editor's cursor set by time from the track's start to its last keyframe",
    "editor's cursor set by time from the track's last keyframe back to its start",
    "editor's cursor set on the last keyframe by its object id",
};

// The request of each measure, as a panel sends it.
test::Message PasteRequest(std::uint16_t before)
{
    return {ArgClass::Event, kElement, test::Pack(before, kPaste, kClipboard)};
}

test::Message CutRequest(std::uint16_t index)
{
    return {ArgClass::Event, kElement, test::Pack(index, kCut, kCutClipboard)};
}

// From the first element on, as many as there are: the run goes on to the track's end symbol.
test::Message WholeTrackRequest()
{
    return {ArgClass::Event, kElementRequest, test::Pack(std::uint16_t{0xFFFF}, std::uint16_t{0})};
}

// The durations only: every transition gets another time.
test::Message ModifyAllRequest()
{
    return {ArgClass::Event, kModifyAll,
            test::Pack(kWorkingTimeline, CMemo::MODIFY_REPEAT, CMemo::MODIFY_DURATIONS_ONLY,
                       std::uint8_t{255}, std::uint8_t{255}, std::uint16_t{kTransitionFrames + 5},
                       std::uint16_t{0xFFFF})};
}

// Keyframes of a few states of the bank, which the track repeats in turn, as a show's track goes back and
// forth between its looks.
class KeyframeStates
{
public:
    void Capture(CMemo& memo)
    {
        auto keyframe = std::make_unique<CSeqKeyframe>(&memo, std::uint16_t{1}, std::uint32_t{0});
        memo.Store(kDefineMemo, keyframe.get(), 1);
        m_states.push_back(std::move(keyframe));
    }

    // Clipboard 0 gets `pairs` transitions and keyframes: what a paste then puts into the track.
    void Fill(CMemo& memo, int pairs) const
    {
        CMemoClipboard* const clipboard = memo.Clipboard(kClipboard);
        clipboard->Purge();
        for (int pair = 0; pair < pairs; ++pair) {
            clipboard->Cut(new CSeqTransition(&memo, kTransitionFrames), 2 * pair);
            clipboard->Cut(new CSeqKeyframe(*m_states[static_cast<std::size_t>(pair) % m_states.size()]),
                           2 * pair + 1);
        }
    }

private:
    std::vector<std::unique_ptr<CSeqKeyframe>> m_states;
};

constexpr Target Editor(AtlEditorKeyword keyword)
{
    return {kAtlEditorAddress, keyword};
}

// The bank track of an editor's edit of the register, and what its cursor moves to.
struct EditedTrack
{
    CSequence* sequence = nullptr;
    std::uint32_t trackId = 0;
    std::uint32_t lastKeyframeId = 0;
    std::uint32_t lastKeyframeTime = 0;
    std::uint16_t elements = 0;
};

EditedTrack LongestTrack(std::uint32_t atlId)
{
    EditedTrack found;
    test::FrameTest::Locked([&] {
        CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atlId);
        if (timeline == nullptr) {
            return;
        }
        CMixDescrPtr cursor(&timeline->GetAtlNode(), 0);
        cursor.DontFollowReferences().StopAtReferences().VisitAll().VisitEachNodeOnce();
        for (; *cursor != nullptr; ++cursor) {
            CSequence* track = (*cursor)->AttachedTimeline();
            if (track == nullptr || track->GetNumObjects() <= found.elements) {
                continue;
            }
            found.sequence = track;
            found.trackId = (*cursor)->TrackId();
            found.elements = track->GetNumObjects();
            for (CSequenceObject* at = track->GetLastObject(); at != nullptr; at = at->GetPreviousObject(0)) {
                if (at->IsKeyframe()) {
                    found.lastKeyframeId = at->GetTrackObjectId();
                    found.lastKeyframeTime = track->GetTrackCursorTime(found.lastKeyframeId);
                    break;
                }
            }
        }
    });
    return found;
}

// The cursor's time in an editor's cursor answer.
std::uint32_t CursorTime(const test::Bytes& answer)
{
    ByteReader reader(answer);
    reader.Skip(4 * sizeof(std::uint32_t));
    return reader.U32();
}

// The fields, and as many more as a request in slices still takes: it answers when its last slice is done.
void RunFieldsOfRequest(int fields)
{
    test::PlatformTest::RunFields(fields);
    while (CFieldSlices::Busy()) {
        test::PlatformTest::RunFields(1);
    }
}

std::uint16_t ElementCount()
{
    return CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co)->State().numSeqObjects.Get();
}

std::uint8_t TapeState()
{
    return CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co)->State().vtrCtl.tmcState;
}

std::uint8_t OperationMode()
{
    return CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co)->State().operationMode;
}

void MeasureTrack(test::FrameTest& test, test::TestPanel& panel, int elements, bench::Costs& costs)
{
    CMemo* const memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
    ASSERT_NE(memo, nullptr);
    KeyframeStates states;
    for (int state = 0; state < kKeyframeStates; ++state) {
        panel.Set(kProgram, 5 + state);
        test::PlatformTest::RunFields(2);
        test::FrameTest::Locked([&] { states.Capture(*memo); });
    }
    panel.Event(kStore, kRegister, 0xFE, 0xFF);
    test::PlatformTest::RunFields(2);
    panel.Set(kSelect, CMemo::MEMO_PRESET, kRegister);
    panel.Set(kOperation, OP_MODE_EDIT);
    test::PlatformTest::RunFields(2);
    ASSERT_EQ(OperationMode(), OP_MODE_EDIT);

    // Half the track first, then as much again pasted into its middle.
    const int pairs = elements / 4;
    test::FrameTest::Locked([&] { states.Fill(*memo, pairs); });
    panel.Event(kElement, static_cast<std::uint16_t>(ElementCount() - 1), kPaste, kClipboard);
    RunFieldsOfRequest(2);
    const int half = ElementCount();
    ASSERT_EQ(half, 2 * pairs + 4);
    const auto measure = [&](std::size_t index, const std::function<void()>& request) {
        // A request still in slices would count against the next one.
        EXPECT_FALSE(CFieldSlices::Busy()) << kMeasures[index];
        costs.Measure(kMeasures[index], elements, request);
    };
    const auto send = [&](const test::Message& message, int fields) {
        panel.SendRun({message});
        RunFieldsOfRequest(fields);
    };

    measure(0, [&] { send(PasteRequest(static_cast<std::uint16_t>(half / 2)), 2); });
    const int whole = ElementCount();
    EXPECT_EQ(whole, half + 2 * pairs);
    measure(1, [&] { send(CutRequest(static_cast<std::uint16_t>(whole / 2)), 2); });
    EXPECT_EQ(ElementCount(), whole - 2);
    measure(2, [&] { send(ModifyAllRequest(), 2); });
    measure(3, [&] { send({ArgClass::Event, kUndoEdit, {}}, 2); });
    EXPECT_EQ(ElementCount(), whole - 2) << "the undo takes back the change of all keyframes";
    measure(4, [&] { send({ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_STOP})}, 5); });
    EXPECT_EQ(OperationMode(), OP_MODE_STOP);

    // The editor reads the register and moves its cursor along the track, as its time line does.
    const auto ask = [&](AtlEditorKeyword keyword, AtlEditorKeyword answer, const test::Bytes& values) {
        const Target target = Editor(answer);
        const std::size_t first = panel.Heard().size();
        std::vector<test::Bytes> answers = panel.Ask({ArgClass::Absolute, Editor(keyword), values}, target);
        if (answers.empty()) {
            RunFieldsOfRequest(2);
            const std::vector<test::Message>& all = panel.Heard();
            for (std::size_t n = first; n < all.size(); ++n) {
                if (all[n].target == target && !all[n].multicast) {
                    answers.push_back(all[n].value);
                }
            }
        }
        return answers;
    };
    panel.Forget();
    const std::vector<test::Bytes> started =
        ask(AtlEditorKeyword::AtlEditStart, AtlEditorKeyword::AtlEdit,
            test::Pack(int{kMe1Memo.cd}, int{kMe1Memo.co}, int{kRegister}));
    ASSERT_EQ(started.size(), 1u);
    const std::uint32_t atlId = ByteReader(started.front()).U32();
    RunFieldsOfRequest(5);
    const EditedTrack track = LongestTrack(atlId);
    ASSERT_EQ(track.elements, whole - 2) << "the edit holds the register's track";
    ASSERT_GT(track.lastKeyframeTime, 0u);
    const auto cursorAt = [&](std::size_t index, AtlEditorKeyword keyword, const test::Bytes& values) {
        panel.Forget();
        std::vector<test::Bytes> answers;
        // Measured until the video has followed the cursor all the way.
        measure(index, [&] {
            answers = ask(keyword, AtlEditorKeyword::AtlCursor, values);
            bool behind = true;
            for (int field = 0; field < elements && behind; ++field) {
                // The test panel logs what the frame sends it each field from inside the frame's send: a
                // log that grew over the whole way would count its own copies into a field's hold.
                panel.Forget();
                RunFieldsOfRequest(1);
                test::FrameTest::Locked([&] { behind = track.sequence->FollowsBehindCursor(); });
            }
            EXPECT_FALSE(behind) << kMeasures[index];
            RunFieldsOfRequest(1);
        });
        return answers.empty() ? kAll : CursorTime(answers.back());
    };
    EXPECT_EQ(cursorAt(11, AtlEditorKeyword::AtlCursorTime,
                       test::Pack(test::U32(atlId), test::U32(track.lastKeyframeTime), 1)),
              track.lastKeyframeTime);
    EXPECT_EQ(cursorAt(12, AtlEditorKeyword::AtlCursorTime, test::Pack(test::U32(atlId), test::U32(0), 1)),
              0u);
    EXPECT_EQ(
        cursorAt(13, AtlEditorKeyword::AtlCursorIndex,
                 test::Pack(test::U32(atlId), test::U32(track.trackId), test::U32(track.lastKeyframeId), 1)),
        track.lastKeyframeTime);
    ask(AtlEditorKeyword::AtlEditStop, AtlEditorKeyword::Error, test::Pack(test::U32(atlId)));
    RunFieldsOfRequest(5);
    // The edit's start answers every element to the panels, which the test panel logs inside each send.
    panel.Forget();
    measure(5, [&] { send({ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_EDIT})}, 5); });
    EXPECT_EQ(ElementCount(), whole - 2) << "the register holds the edited track";
    panel.Forget();
    measure(10, [&] { send(WholeTrackRequest(), 2); });
    EXPECT_EQ(panel.Heard(kElement).size(), ElementCount()) << "every element, to the panel that asked";
    panel.Forget();
    // The end of this edit stores the register again, in slices: the recall waits for it as a panel's would.
    panel.Set(kOperation, OP_MODE_STOP);
    RunFieldsOfRequest(2);
    // A recall sent on the dominant field runs at once; one sent on the other waits for the dominant one.
    const auto onField = [](int field) {
        test::PlatformTest::RunFields(os::sysClkField() == field ? 2 : 1);
        EXPECT_EQ(os::sysClkField(), field);
    };
    const test::Message recall{ArgClass::Event, kRecall, test::Pack(int{kRegister}, 0xFE, 0xFF)};
    // The test panel logs every answer inside the frame's send: a log that the answers of the earlier
    // requests made long would count its own growth into the recall's hold.
    panel.Forget();
    onField(kDominantField);
    measure(6, [&] { send(recall, 5); });
    panel.Set(kOperation, OP_MODE_STOP);
    RunFieldsOfRequest(5);
    panel.Forget();
    onField(1 - kDominantField);
    measure(7, [&] { send(recall, 5); });
    EXPECT_EQ(OperationMode(), OP_MODE_CUT) << "the held recall plays the register";
    panel.Set(kTape, int{VTRCTL_PLAY});
    test::PlatformTest::RunFields(5);
    EXPECT_EQ(TapeState(), VTRCTL_PLAY);
    measure(8, [&] { test::PlatformTest::RunFields(kFieldsOfPlay); });
    EXPECT_EQ(TapeState(), VTRCTL_PLAY) << "the track plays on through the fields measured";
    panel.Set(kTape, int{VTRCTL_STOP});
    panel.Set(kOperation, OP_MODE_STOP);
    RunFieldsOfRequest(5);
    measure(9, [&] { send({ArgClass::Event, kDelete, test::Pack(kRegister)}, 5); });
    int found = 0;
    test::FrameTest::Locked([&] {
        CFileInfoMemo info;
        found = memo->GetFileInfo(kRegister, info, false, nullptr);
    });
    EXPECT_NE(found, 0) << "the register is gone";
    EXPECT_TRUE(test.TakeErrors().empty());
}

}  // namespace

TEST_F(BigShowBench, KeyframeRequests)
{
    const int small = static_cast<int>(bench::Setting("FRAME_BENCH_SMALL_TRACK", 1000));
    const int large = static_cast<int>(bench::Setting("FRAME_BENCH_LARGE_TRACK", 10000));
    bench::Costs costs;
    bench::AtEachSize(small, large, [&](int, int elements) { MeasureTrack(*this, *panel, elements, costs); });
    costs.Report("long track: ", kMeasures, "elements", small, large);
}

namespace {

// The same requests on the real clock, at the larger size, each sent as a panel sends it; the measure is
// how late the field ticks come while the frame serves it.
class BigShowKeyframeLiveBench : public bench::LiveFrameTest
{
protected:
    static void ReportLate(const std::string& measure, const bench::Ticks& ticks)
    {
        bench::ReportLateness("long track on the real clock: " + measure, ticks);
    }
};

TEST_F(BigShowKeyframeLiveBench, KeyframeRequestsLeaveEveryFieldItsTime)
{
    const int elements = static_cast<int>(bench::Setting("FRAME_BENCH_LARGE_TRACK", 10000));
    const int socket = bench::PanelSocket(bench::kPanelAddress);
    const auto sendAndWait = [socket](const test::Message& message, int fields) {
        bench::SendMessage(socket, message);
        os::taskDelay(fields);
        while (CFieldSlices::Busy()) {
            os::taskDelay(1);
        }
    };
    CMemo* memo = nullptr;
    {
        const VideoLock lock;
        memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
    }
    ASSERT_NE(memo, nullptr);
    KeyframeStates states;
    for (int state = 0; state < kKeyframeStates; ++state) {
        sendAndWait({ArgClass::Absolute, kProgram, test::Pack(5 + state)}, 3);
        const VideoLock lock;
        states.Capture(*memo);
    }
    sendAndWait({ArgClass::Event, kStore, test::Pack(int{kRegister}, 0xFE, 0xFF)}, 5);
    sendAndWait({ArgClass::Absolute, kSelect, test::Pack(int{CMemo::MEMO_PRESET}, int{kRegister})}, 3);
    sendAndWait({ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_EDIT})}, 5);
    const int pairs = elements / 4;
    {
        const VideoLock lock;
        ASSERT_EQ(OperationMode(), OP_MODE_EDIT);
        states.Fill(*memo, pairs);
    }
    sendAndWait(PasteRequest(static_cast<std::uint16_t>(ElementCount() - 1)), 20);
    const auto request = [&](std::size_t index, const test::Message& message, int fields) {
        ReportLate(kMeasures[index], Lateness([&] { sendAndWait(message, fields); }));
    };
    request(0, PasteRequest(static_cast<std::uint16_t>(ElementCount() / 2)), 20);
    request(1, CutRequest(static_cast<std::uint16_t>(ElementCount() / 2)), 10);
    request(2, ModifyAllRequest(), 10);
    request(3, {ArgClass::Event, kUndoEdit, {}}, 10);
    request(4, {ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_STOP})}, 10);
    // The editor's edit of the register, its cursor moved along the track, each move measured until the video
    // has followed it all the way.
    std::uint32_t atlId = 0;
    {
        const VideoLock lock;
        CAdvancedTimeline::_AtlEditStart(kMe1Memo.cd, kMe1Memo.co, kRegister, kAll, nullptr, nullptr);
        atlId = CAdvancedTimeline::Timelines().back()->GetAtlId();
    }
    os::taskDelay(10);
    while (CFieldSlices::Busy()) {
        os::taskDelay(1);
    }
    const EditedTrack track = LongestTrack(atlId);
    ASSERT_NE(track.sequence, nullptr);
    const auto followed = [&](std::size_t index, AtlEditorKeyword keyword, const test::Bytes& values) {
        ReportLate(kMeasures[index], Lateness([&] {
                       bench::SendMessage(socket, {ArgClass::Absolute, Editor(keyword), values});
                       os::taskDelay(2);
                       for (int field = 0; field < elements; ++field) {
                           bool followed = false;
                           {
                               // Looked at under the lock, but never held over the wait: the refresh
                               // needs it in every field.
                               const VideoLock lock;
                               followed = !CFieldSlices::Busy() && !track.sequence->FollowsBehindCursor();
                           }
                           if (followed) {
                               break;
                           }
                           os::taskDelay(1);
                       }
                       os::taskDelay(2);
                   }));
    };
    followed(11, AtlEditorKeyword::AtlCursorTime,
             test::Pack(test::U32(atlId), test::U32(track.lastKeyframeTime), 1));
    followed(12, AtlEditorKeyword::AtlCursorTime, test::Pack(test::U32(atlId), test::U32(0), 1));
    followed(13, AtlEditorKeyword::AtlCursorIndex,
             test::Pack(test::U32(atlId), test::U32(track.trackId), test::U32(track.lastKeyframeId), 1));
    sendAndWait({ArgClass::Absolute, Editor(AtlEditorKeyword::AtlEditStop), test::Pack(test::U32(atlId))},
                10);
    request(5, {ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_EDIT})}, 10);
    request(10, WholeTrackRequest(), 10);
    sendAndWait({ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_STOP})}, 10);
    request(6, {ArgClass::Event, kRecall, test::Pack(int{kRegister}, 0xFE, 0xFF)}, 10);
    sendAndWait({ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_STOP})}, 10);
    // Sent just after the tick of the field that the field dominance holds it back from.
    while (os::sysClkField() == kDominantField) {
        os::taskDelay(1);
    }
    request(7, {ArgClass::Event, kRecall, test::Pack(int{kRegister}, 0xFE, 0xFF)}, 10);
    sendAndWait({ArgClass::Absolute, kTape, test::Pack(int{VTRCTL_PLAY})}, 5);
    ReportLate(kMeasures[8], Lateness([] { os::taskDelay(kFieldsOfPlay); }));
    // The register plays on while a panel asks for every element of its track, and while the editor reads
    // the whole track of the timeline that plays it: looked at in each field of the request, without the
    // lock, which the bench's task would take only once the request is done.
    {
        const CSequence* played = nullptr;
        std::uint32_t playedAtl = 0;
        std::uint32_t playedTrack = 0;
        {
            const VideoLock lock;
            played = memo->Player()->GetCurrentTrack();
            const CAdvancedTimeline* timeline = memo->Player()->GetCurrentTimeline();
            playedAtl = timeline != nullptr ? timeline->GetAtlId() : 0;
            playedTrack = played != nullptr ? played->TrackId() : kAll;
        }
        ASSERT_NE(played, nullptr);
        ASSERT_NE(playedAtl, 0u);
        const auto standing = [&](const std::string& what, const test::Message& message) {
            bench::SendMessage(socket, message);
            // Each field from the one in which the request's task took it up to its last slice.
            int fields = 0;
            int stood = 0;
            std::int32_t before = played->CursorTimeFields();
            for (int field = 0; field < 10 * elements; ++field) {
                os::taskDelay(1);
                const std::int32_t now = played->CursorTimeFields();
                if (!CFieldSlices::Busy()) {
                    if (fields > 0 || field >= 10) {
                        break;
                    }
                } else {
                    ++fields;
                    stood += now == before ? 1 : 0;
                }
                before = now;
            }
            bench::Report("long track on the real clock: fields of " + what +
                              " in which the playing register stood still (of " + std::to_string(fields) +
                              ")",
                          std::to_string(stood), "0", stood == 0 && fields > 0);
        };
        standing("a request of every element", WholeTrackRequest());
        standing("the editor's read of the whole played track",
                 {ArgClass::Read, Editor(AtlEditorKeyword::TrackDataRequest),
                  test::Pack(test::U32(playedAtl), 0, test::U32(kAll), test::U32(kAll), test::U32(kAll),
                             test::U32(kAll), test::U16(1), test::U32(playedTrack))});
    }
    sendAndWait({ArgClass::Absolute, kTape, test::Pack(int{VTRCTL_STOP})}, 5);
    sendAndWait({ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_STOP})}, 5);
    request(9, {ArgClass::Event, kDelete, test::Pack(kRegister)}, 10);
    close(socket);
    bench::Report("long track on the real clock: field ticks skipped and refreshes failed",
                  std::to_string(skipped), "0", skipped == 0);
}

}  // namespace

}  // namespace mixer
