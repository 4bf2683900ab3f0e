#include "mixer/recall/edit_lists/editor/atl_editor.h"

#include "mixer/base/containers/static_node.h"

#include "mixer/core/events/event_manager.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/editing/memo_clipboard.h"
#include "mixer/recall/memories/files/byte_streams.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/mix_description/nodes/mix_descr_reference.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/mix_description/tree/track_id_index.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/cursor_changes.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequencer.h"
#include "mixer/recall/sequences/tracks/track_data_response.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"
#include "support/mixer/continue_in_a_gap.h"
#include "support/mixer/frame_test.h"
#include "wire/byte_reader.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace mixer {
namespace {

using test::ArgClass;
using test::Bytes;
using test::U16;
using test::U32;

constexpr std::uint32_t kAll = 0xFFFFFFFF;
constexpr int kNoMemory = 255;

constexpr test::Target Editor(AtlEditorKeyword keyword)
{
    return {kAtlEditorAddress, keyword};
}

class AtlEditorTest : public test::FrameTest
{
protected:
    template <typename... Values>
    std::vector<Bytes> Request(ArgClass argClass, AtlEditorKeyword keyword, AtlEditorKeyword answer,
                               const Values&... values)
    {
        return panel->Ask({argClass, Editor(keyword), test::Pack(values...)}, Editor(answer));
    }

    // An edit timeline of no memory; its atl id.
    std::uint32_t StartEdit()
    {
        const std::vector<Bytes> answers =
            Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart, AtlEditorKeyword::AtlEdit, kNoMemory,
                    kNoMemory, kNoMemory);
        EXPECT_EQ(answers.size(), 1u);
        return answers.empty() ? 0 : ByteReader(answers.front()).U32();
    }

    // The error answers to a request: code by code.
    std::vector<std::uint32_t> Errors(const std::vector<Bytes>& answers)
    {
        std::vector<std::uint32_t> codes;
        for (const Bytes& answer : answers) {
            ByteReader reader(answer);
            reader.Skip(4 + 1 + 4 + 4);
            codes.push_back(reader.U32());
        }
        return codes;
    }

    // Adds to the timeline a group of references to `count` nodes of the bank's tree, each of which carries a
    // track of its own; under the lock. The group, or null where the bank has fewer nodes.
    static CMixDescrObject* AddBankGroup(CAdvancedTimeline& timeline, int count)
    {
        CMixDescrNode* bank = CMixDescrNode::FindTree("JX48ME1");
        if (bank == nullptr) {
            return nullptr;
        }
        auto* group = new CMixDescrObject("GROUP");
        timeline.GetAtlNode().AppendToSubtree(group);
        int made = 0;
        for (CMixDescrPtr cursor(bank, 0); *cursor != nullptr && made < count; ++cursor) {
            if (*cursor != bank && !CMixDescrNode::IsReference(*cursor)) {
                group->AppendToSubtree(new CMixDescrReference(*cursor, nullptr));
                ++made;
            }
        }
        timeline.ConsolidateTracks();
        return made == count ? group : nullptr;
    }

    // Stores in ME1's register `reg` an edit list whose one group holds references to `count` nodes of the
    // bank's tree, through an edit of the register that then stops; waits for the stop's slices.
    void StoreBankGroup(std::uint8_t reg, int count)
    {
        Locked([] { CMemoStateBuffer::GetInstance(1); });
        const std::vector<Bytes> started =
            Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart, AtlEditorKeyword::AtlEdit,
                    int{Cd::ME1}, int{kMemoCo}, int{reg});
        ASSERT_EQ(started.size(), 1u);
        const std::uint32_t atlId = ByteReader(started.front()).U32();
        RunFields(5);
        Locked([&] {
            CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atlId);
            ASSERT_NE(timeline, nullptr);
            ASSERT_NE(AddBankGroup(*timeline, count), nullptr);
            ASSERT_EQ(CMemo::GetMemo(Cd::ME1, kMemoCo)->WriteRegister(*timeline, reg, 0), 0);
        });
        panel->Send(ArgClass::Absolute, Editor(AtlEditorKeyword::AtlEditStop), test::Pack(U32(atlId)));
        RunFields(5);
        RunUntil([] { return !CFieldSlices::Busy(); }, 500);
    }

    // Where two lists of answers first differ: their common length where one is a part of the other; -1 where
    // they are the same.
    static long FirstDifference(const std::vector<Bytes>& heard, const std::vector<Bytes>& expected)
    {
        const auto [at, _] = std::ranges::mismatch(heard, expected);
        return heard.size() == expected.size() && at == heard.end() ? -1 : at - heard.begin();
    }

    // A track's answer as a read in one piece composes it.
    static Bytes Composed(const CTrackDataResponse& response, bool details)
    {
        Bytes bytes(64 * 1024);
        bytes.resize(response.Compose(bytes, details));
        return bytes;
    }

    // The track data of every track of a timeline: its first answer.
    Bytes TrackData(std::uint32_t atlId, std::uint8_t action = 0)
    {
        const std::vector<Bytes> answers =
            Request(ArgClass::Read, AtlEditorKeyword::TrackDataRequest, AtlEditorKeyword::TrackData,
                    U32(atlId), int{action}, U32(kAll), U32(kAll), U32(kAll), U32(kAll), U16(1), U32(kAll));
        return answers.empty() ? Bytes{} : answers.front();
    }
};

TEST_F(AtlEditorTest, AnEditStartedWithoutAMemoryAnswersItsTrackAndAnEditStopEndsIt)
{
    const std::uint32_t atlId = StartEdit();
    ASSERT_NE(atlId, 0u);
    Locked([atlId] { EXPECT_NE(CAdvancedTimeline::GetAtlByAtlId(atlId), nullptr); });

    // atl id, one response: track id, start 0, the two symbols of an empty track.
    const Bytes bytes = TrackData(atlId);
    ByteReader data(bytes);
    EXPECT_EQ(data.U32(), atlId);
    EXPECT_EQ(data.U16(), 1);
    data.U32();
    EXPECT_EQ(data.U32(), 0u);
    ASSERT_EQ(data.U16(), 2);
    data.U32();
    EXPECT_EQ(data.U8(), 14);  // the start symbol
    data.U32();
    data.U32();
    EXPECT_EQ(data.U8(), 15);  // the end symbol

    EXPECT_TRUE(
        Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStop, AtlEditorKeyword::Error, U32(atlId))
            .empty());
    Locked([atlId] { EXPECT_EQ(CAdvancedTimeline::GetAtlByAtlId(atlId), nullptr); });
    EXPECT_EQ(Errors(Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStop, AtlEditorKeyword::Error,
                             U32(atlId))),
              (std::vector<std::uint32_t>{AtlErrorCode::NoTimeline}));
}

TEST_F(AtlEditorTest, AnEditOfABankRegisterIsPlayedByItsMemoryUntilTheEditStops)
{
    constexpr test::Target kOperation{Cd::ME1, kMemoCo, MemoKeyword::Operation};
    const std::vector<Bytes> answers = Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart,
                                               AtlEditorKeyword::AtlEdit, int{Cd::ME1}, int{kMemoCo}, 5);
    ASSERT_EQ(answers.size(), 1u);
    ByteReader reader(answers.front());
    const std::uint32_t atlId = reader.U32();
    EXPECT_EQ(reader.U8(), Cd::ME1);
    EXPECT_EQ(reader.U8(), kMemoCo);
    EXPECT_EQ(reader.U8(), 5);
    RunFields(5);
    EXPECT_EQ(panel->Read(kOperation), OP_MODE_ATL);

    EXPECT_TRUE(
        Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStop, AtlEditorKeyword::Error, U32(atlId))
            .empty());
    RunFields(5);
    EXPECT_EQ(panel->Read(kOperation), OP_MODE_STOP);
    Locked([atlId] { EXPECT_EQ(CAdvancedTimeline::GetAtlByAtlId(atlId), nullptr); });
}

// The memories and their players go before the editor at a restart; an edit that a memory played, that read
// a register without tracks and that the memory let go, goes with the editor without a word to the player
// that is gone.
TEST_F(AtlEditorTest, AnEditThatReadARegisterWithoutTracksGoesCleanlyAtARestart)
{
    constexpr test::Target kOperation{Cd::ME1, kMemoCo, MemoKeyword::Operation};
    for (const By how : {By::Reset, By::PowerCycle}) {
        // A restart may bring the memory back in the operation it had; an edit starts on a stopped one.
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(5);
        const std::vector<Bytes> started = Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart,
                                                   AtlEditorKeyword::AtlEdit, int{Cd::ME1}, int{kMemoCo}, 5);
        ASSERT_EQ(started.size(), 1u) << static_cast<int>(how);
        const std::uint32_t atlId = ByteReader(started.front()).U32();
        RunFields(5);
        ASSERT_EQ(panel->Read(kOperation), OP_MODE_ATL);
        Locked([atlId] {
            COutputStreamBytes record;
            {
                CAdvancedTimeline bare(nullptr, 0, "BARE", kAll, "ME1_MEMO");
                CMixDescrNode* const reference = bare.GetAtlNode().NthChild(0);
                reference->DetachTimeline();
                bare.GetAtlNode().RemoveFromSubtree(reference);
                CMixDescrNode::DeleteTree(reference);
                bare.ConsolidateTracks();
                bare.Write(record);
            }
            CAdvancedTimeline* const timeline = CAdvancedTimeline::GetAtlByAtlId(atlId);
            ASSERT_NE(timeline, nullptr);
            CInputStreamBytes stream(record.Bytes(), 4, REG_TYPE_TIMELINE);
            timeline->Read(stream);
            EXPECT_EQ(timeline->NumberOfTracks(), 0);
        });
        // The memory stops and lets the edit go; the editor keeps it until the restart.
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(5);
        Locked([atlId] { ASSERT_NE(CAdvancedTimeline::GetAtlByAtlId(atlId), nullptr); });
        Restart(how);
        Locked([atlId] { EXPECT_EQ(CAdvancedTimeline::GetAtlByAtlId(atlId), nullptr); });
    }
}

// A memory that plays its register's edit plays on when the editor deletes or moves the reference that
// carried its only track: the timeline lets the track go and keeps an empty one over the whole bank.
TEST_F(AtlEditorTest, AMemoryPlaysOnWhenItsEditLosesItsOnlyTrack)
{
    constexpr test::Target kOperation{Cd::ME1, kMemoCo, MemoKeyword::Operation};
    for (const AtlEditorKeyword door : {AtlEditorKeyword::TrackDelete, AtlEditorKeyword::TrackMove}) {
        const std::vector<Bytes> started = Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart,
                                                   AtlEditorKeyword::AtlEdit, int{Cd::ME1}, int{kMemoCo}, 5);
        ASSERT_EQ(started.size(), 1u);
        const std::uint32_t atlId = ByteReader(started.front()).U32();
        const Bytes bytes = TrackData(atlId);
        ByteReader data(bytes);
        data.Skip(4 + 2);
        const std::uint32_t track = data.U32();
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackInsertKeyframe, AtlEditorKeyword::TrackData,
                U32(atlId), 0, 1, U32(25), U32(10), U16(1), U32(track));
        const std::vector<Bytes> made =
            Request(ArgClass::Absolute, AtlEditorKeyword::TrackAddChild, AtlEditorKeyword::TrackResponse,
                    U32(kAll), U32(kAll), "MINE", U32(kAll), U32(kAll), 0);
        ASSERT_EQ(made.size(), 1u);
        const std::uint32_t mine = ByteReader(made.front()).U32();
        panel->Set(kOperation, OP_MODE_AUTO);
        RunFields(3);

        if (door == AtlEditorKeyword::TrackDelete) {
            Request(ArgClass::Absolute, door, AtlEditorKeyword::TrackResponse, U32(atlId), U32(track));
        } else {
            Request(ArgClass::Absolute, door, AtlEditorKeyword::TrackResponse, U32(atlId), U32(track),
                    U32(mine), U32(mine));
        }
        Locked([atlId, track] {
            CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atlId);
            ASSERT_NE(timeline, nullptr);
            EXPECT_EQ(*CMixDescrNode::FindTrack(&timeline->GetAtlNode(), track, kAll), nullptr);
            ASSERT_EQ(timeline->NumberOfTracks(), 1);
            EXPECT_TRUE(timeline->IsBasicTimeline());
            EXPECT_EQ(timeline->GetTrack(0)->GetNumObjects(), 2) << "its two symbols";
        });
        RunFields(30);
        panel->Set(kOperation, OP_MODE_CUT);
        RunFields(10);
        EXPECT_TRUE(
            Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStop, AtlEditorKeyword::Error, U32(atlId))
                .empty());
        RunFields(5);
        EXPECT_TRUE(TakeErrors().empty()) << static_cast<int>(door);
    }
}

// A memory that plays an edit which read a register without tracks still has a current track to show: the
// timeline makes one past its count. When the memory lets the edit go, that track lets go of the player too,
// so the edit, which the editor keeps until the restart, reports nothing to a player that went before it.
TEST_F(AtlEditorTest, AnEditThatLostItsTracksUnderItsMemoryGoesCleanlyAtARestart)
{
    constexpr test::Target kOperation{Cd::ME1, kMemoCo, MemoKeyword::Operation};
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(5);
    const std::vector<Bytes> started = Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart,
                                               AtlEditorKeyword::AtlEdit, int{Cd::ME1}, int{kMemoCo}, 5);
    ASSERT_EQ(started.size(), 1u);
    const std::uint32_t atlId = ByteReader(started.front()).U32();
    RunFields(5);
    ASSERT_EQ(panel->Read(kOperation), OP_MODE_ATL);
    Locked([atlId] {
        COutputStreamBytes record;
        {
            CAdvancedTimeline bare(nullptr, 0, "BARE", kAll, "ME1_MEMO");
            CMixDescrNode* const reference = bare.GetAtlNode().NthChild(0);
            reference->DetachTimeline();
            bare.GetAtlNode().RemoveFromSubtree(reference);
            CMixDescrNode::DeleteTree(reference);
            bare.ConsolidateTracks();
            bare.Write(record);
        }
        CAdvancedTimeline* const timeline = CAdvancedTimeline::GetAtlByAtlId(atlId);
        ASSERT_NE(timeline, nullptr);
        CInputStreamBytes stream(record.Bytes(), 4, REG_TYPE_TIMELINE);
        timeline->Read(stream);
        ASSERT_EQ(timeline->NumberOfTracks(), 0);
    });
    // A panel asks the memory for the elements of its current track.
    panel->Set({Cd::ME1, kMemoCo, MemoKeyword::SeqObjectRequest}, U16(1), U16(0));
    RunFields(3);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(5);
    Locked([atlId] {
        const CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atlId);
        ASSERT_NE(timeline, nullptr);
        EXPECT_EQ(timeline->NumberOfTracks(), 0);
        EXPECT_FALSE(timeline->AttachedToClient());
        const CSequence* shown = timeline->GetTrack(-1);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->Client(), nullptr);
    });
    Restart(By::Reset);
    Locked([atlId] { EXPECT_EQ(CAdvancedTimeline::GetAtlByAtlId(atlId), nullptr); });
    EXPECT_TRUE(TakeErrors().empty());
}

// At a restart the memories and their players go before the editor. Whatever an edit holds and whoever runs
// it at that moment, the edit goes with the editor without a word to what went before it.
TEST_F(AtlEditorTest, ARestartTakesDownAnEditWhateverItHoldsAndWhoeverRunsIt)
{
    constexpr test::Target kOperation{Cd::ME1, kMemoCo, MemoKeyword::Operation};
    enum class Runs
    {
        TapeMotion,   // the editor plays the edit as a tape
        ElementRead,  // a panel reads the elements of the memory's current track
    };
    constexpr std::uint8_t kNested = 4;     // the sequence of another register
    constexpr std::uint8_t kSnapshot = 16;  // the snapshot of another register
    int round = 0;
    for (const std::uint8_t element : {kNested, kSnapshot}) {
        for (const Runs runs : {Runs::TapeMotion, Runs::ElementRead}) {
            const std::string context =
                std::to_string(element) + "/" + std::to_string(static_cast<int>(runs));
            panel->Set(kOperation, OP_MODE_STOP);
            RunFields(5);
            panel->Event({Cd::ME1, kMemoCo, MemoKeyword::StoreSnapshot}, 3, 0xFE, 0xFF);
            RunFields(3);
            const std::vector<Bytes> started =
                Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart, AtlEditorKeyword::AtlEdit,
                        int{Cd::ME1}, int{kMemoCo}, 5);
            ASSERT_EQ(started.size(), 1u) << context;
            const std::uint32_t atlId = ByteReader(started.front()).U32();
            const Bytes bytes = TrackData(atlId);
            ByteReader data(bytes);
            data.Skip(4 + 2);
            const std::uint32_t track = data.U32();
            Request(ArgClass::Absolute, AtlEditorKeyword::TrackInsertKeyframe, AtlEditorKeyword::TrackData,
                    U32(atlId), 0, 1, U32(25), U32(10), U16(1), U32(track));
            Request(ArgClass::Absolute, AtlEditorKeyword::TrackInsertObject, AtlEditorKeyword::TrackData,
                    U32(atlId), 0, int{element}, U32(3), U16(1), U32(track));
            // The start and end symbols, the keyframe with its transition and the element of register 3.
            const Bytes answer = TrackData(atlId);
            ByteReader filled(answer);
            filled.Skip(4 + 2 + 4 + 4);
            EXPECT_EQ(filled.U16(), 5) << context;
            RunFields(3);
            switch (runs) {
            case Runs::TapeMotion:
                EXPECT_TRUE(Request(ArgClass::Absolute, AtlEditorKeyword::AtlTapeMotion,
                                    AtlEditorKeyword::Error, U32(atlId), 1, test::I16(256))
                                .empty())
                    << context;
                RunFields(8);
                break;
            case Runs::ElementRead:
                panel->Set({Cd::ME1, kMemoCo, MemoKeyword::SeqObjectRequest}, U16(4), U16(0));
                RunFields(3);
                break;
            }
            Restart(++round % 2 == 0 ? By::PowerCycle : By::Reset);
            Locked([atlId] { EXPECT_EQ(CAdvancedTimeline::GetAtlByAtlId(atlId), nullptr); });
            EXPECT_TRUE(TakeErrors().empty()) << context;
        }
    }
}

// Two edits of one register, and a register that its memory deletes, stores or recalls while it is edited:
// whichever edit stops, and in whatever order, the memory's player is left with a timeline that lives.
TEST_F(AtlEditorTest, TheMemoryKeepsALiveTimelineWhatEverEndsFirst)
{
    constexpr test::Target kOperation{Cd::ME1, kMemoCo, MemoKeyword::Operation};
    constexpr test::Target kStore{Cd::ME1, kMemoCo, MemoKeyword::StoreSnapshot};
    constexpr test::Target kRecall{Cd::ME1, kMemoCo, MemoKeyword::RecallSnapshot};
    constexpr test::Target kDelete{Cd::ME1, kMemoCo, MemoKeyword::Delete};
    const auto start = [this] {
        const std::vector<Bytes> answers = Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart,
                                                   AtlEditorKeyword::AtlEdit, int{Cd::ME1}, int{kMemoCo}, 5);
        return answers.size() == 1 ? ByteReader(answers.front()).U32() : 0;
    };
    const auto stop = [this](std::uint32_t atlId) {
        Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStop, AtlEditorKeyword::Error, U32(atlId));
        RunFields(3);
    };
    const auto play = [this, kOperation] {
        panel->Set(kOperation, OP_MODE_AUTO);
        RunFields(20);
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(3);
    };
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(3);

    const std::uint32_t first = start();
    const std::uint32_t second = start();
    ASSERT_NE(first, 0u);
    play();
    stop(first);
    play();
    stop(second);
    play();

    for (const test::Target change : {kDelete, kStore, kRecall}) {
        const std::uint32_t edit = start();
        RunFields(3);
        if (change.keyword == kDelete.keyword) {
            panel->Event(change, 5);
        } else {
            panel->Event(change, 5, 0xFE, 0xFF);
        }
        RunFields(5);
        if (change.keyword == kStore.keyword) {
            ExpectError("store refused");  // the memory is in the edit list's mode, not stopped
        }
        TrackData(edit);
        play();
        stop(edit);
        play();
    }
    EXPECT_EQ(panel->Read(kOperation), OP_MODE_STOP);
}

// The memory plays its register's edit while the editor inserts, deletes, clips and pastes the elements under
// its play: each request is served between two fields, and the play goes on with what is left.
TEST_F(AtlEditorTest, EditsOfAnEditThatItsMemoryPlaysLeaveThePlaySound)
{
    constexpr test::Target kOperation{Cd::ME1, kMemoCo, MemoKeyword::Operation};
    const std::vector<Bytes> started = Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart,
                                               AtlEditorKeyword::AtlEdit, int{Cd::ME1}, int{kMemoCo}, 5);
    ASSERT_EQ(started.size(), 1u);
    const std::uint32_t atlId = ByteReader(started.front()).U32();
    const Bytes bytes = TrackData(atlId);
    ByteReader data(bytes);
    data.Skip(4 + 2);
    const std::uint32_t track = data.U32();
    const auto send = [this](AtlEditorKeyword keyword, const Bytes& value) {
        panel->SendRun({{ArgClass::Absolute, Editor(keyword), value}});
        RunFields(2);
    };
    for (int round = 0; round < 3; ++round) {
        for (int n = 0; n < 4; ++n) {
            send(AtlEditorKeyword::TrackInsertKeyframe,
                 test::Pack(U32(atlId), 0, 1, U32(5), U32(3), U16(1), U32(track)));
        }
        panel->Set(kOperation, round == 1 ? OP_MODE_CUT : OP_MODE_AUTO);
        RunFields(3);
        send(AtlEditorKeyword::TrackClipRange,
             test::Pack(U32(atlId), round, U32(kAll), U32(kAll), U32(2), U32(12), U16(1), U32(track)));
        send(AtlEditorKeyword::TrackInsertClipboard, test::Pack(U32(atlId), round, U16(1), U32(track)));
        for (std::uint32_t object = 1; object < 12; ++object) {
            send(AtlEditorKeyword::TrackDeleteObject,
                 test::Pack(U32(atlId), round, U16(1), U32(track), U16(1), U32(object)));
        }
        send(AtlEditorKeyword::AtlCursorTime, test::Pack(U32(atlId), U32(4), 1));
        RunFields(20);
    }
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(3);
    Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStop, AtlEditorKeyword::Error, U32(atlId));
    RunFields(3);
    EXPECT_EQ(panel->Read(kOperation), OP_MODE_STOP);
}

// An edit of register 5 of the first bank whose one long track holds far more keyframes than a field's follow
// runs, each showing one of a few pictures on the program bus.
class AtlEditorFollowTest : public AtlEditorTest
{
protected:
    static constexpr _TCmdDestObj kMe1Memo{Cd::ME1, kMemoCo};
    static constexpr test::Target kOperation{kMe1Memo, MemoKeyword::Operation};
    static constexpr test::Target kSelect{kMe1Memo, MemoKeyword::Select};
    static constexpr test::Target kStore{kMe1Memo, MemoKeyword::StoreSnapshot};
    static constexpr test::Target kElement{kMe1Memo, MemoKeyword::SequenceObject};
    static constexpr test::Target kProgram{Cd::ME1, BankCo::Crossbar, 1};
    static constexpr std::uint8_t kRegister = 5;
    static constexpr std::uint8_t kPaste = 7;
    // Not a divisor of a field's share of pairs, so that where a follow stops short shows another picture
    // than the last keyframe.
    static constexpr int kStates = 5;
    // Far more elements than a field follows.
    static constexpr int kPairs = 3 * CSequence::kFollowElementsPerField;

    void MakeLongTrack()
    {
        StoreLongRegister(kPairs);
        const std::vector<Bytes> started =
            Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart, AtlEditorKeyword::AtlEdit,
                    int{Cd::ME1}, int{kMemoCo}, kRegister);
        ASSERT_EQ(started.size(), 1u);
        atlId = ByteReader(started.front()).U32();
        RunFields(5);
        Locked([&] {
            CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atlId);
            ASSERT_NE(timeline, nullptr);
            for (CMixDescrPtr cursor(&timeline->GetAtlNode(), 0); *cursor != nullptr; ++cursor) {
                CSequence* attached = (*cursor)->AttachedTimeline();
                if (attached != nullptr &&
                    (track == nullptr || attached->GetNumObjects() > track->GetNumObjects())) {
                    track = attached;
                    trackId = (*cursor)->TrackId();
                }
            }
            ASSERT_NE(track, nullptr);
            for (CSequenceObject* at = track->GetFirstObject(); at != nullptr; at = at->GetNextObject(0)) {
                if (at->IsKeyframe()) {
                    keyframeTimes.push_back(track->GetTrackCursorTime(at->GetTrackObjectId()));
                    keyframeIds.push_back(at->GetTrackObjectId());
                    keyframeIndexes.push_back(static_cast<std::uint16_t>(track->GetObjectIndex(at)));
                }
            }
        });
        ASSERT_GE(keyframeTimes.size(), static_cast<std::size_t>(kPairs));
    }

    // Register 5 holds one track of `pairs` transitions and keyframes behind its first keyframe, and a wait
    // of a frame behind every `m_waitEvery`th keyframe where that is not 0.
    void StoreLongRegister(int pairs)
    {
        Locked([this] { memo = CMemo::GetMemo(Cd::ME1, kMemoCo); });
        ASSERT_NE(memo, nullptr);
        std::vector<std::unique_ptr<CSeqKeyframe>> states;
        for (int state = 0; state < kStates; ++state) {
            panel->Set(kProgram, 5 + state);
            RunFields(2);
            Locked([&] {
                auto keyframe = std::make_unique<CSeqKeyframe>(memo, std::uint16_t{1}, std::uint32_t{0});
                memo->Store({0xFE, 0xFF}, keyframe.get(), 1);
                states.push_back(std::move(keyframe));
            });
        }
        panel->Event(kStore, kRegister, 0xFE, 0xFF);
        RunFields(2);
        panel->Set(kSelect, CMemo::MEMO_PRESET, kRegister);
        panel->Set(kOperation, OP_MODE_EDIT);
        RunFields(2);
        Locked([&] {
            CMemoClipboard* const clipboard = memo->Clipboard(0);
            clipboard->Purge();
            int at = 0;
            for (int pair = 0; pair < pairs; ++pair) {
                clipboard->Cut(new CSeqTransition(memo, 3), at++);
                clipboard->Cut(new CSeqKeyframe(*states[static_cast<std::size_t>(pair % kStates)]), at++);
                if (m_waitEvery > 0 && pair % m_waitEvery == m_waitEvery - 1) {
                    clipboard->Cut(new CSeqWaitTime(memo, 1), at++);
                }
            }
        });
        panel->Event(kElement, static_cast<std::uint16_t>(memo->State().numSeqObjects.Get() - 1), kPaste, 0);
        RunFields(2);
        ASSERT_TRUE(RunUntil([] { return !CFieldSlices::Busy(); }, 5000));
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(5);
        ASSERT_TRUE(RunUntil([] { return !CFieldSlices::Busy(); }, 5000));
    }

    bool Behind()
    {
        bool pending = false;
        Locked([&] { pending = track->FollowsBehindCursor(); });
        return pending;
    }

    void MoveTo(std::uint32_t time)
    {
        panel->SendRun({{ArgClass::Absolute, Editor(AtlEditorKeyword::AtlCursorTime),
                         test::Pack(U32(atlId), U32(time), 1)}});
        RunFields(1);
    }

    // What the program bus shows once the video has come to the cursor.
    int CaughtUp()
    {
        for (int field = 0; field < 4 * kPairs && Behind(); ++field) {
            RunFields(1);
        }
        EXPECT_FALSE(Behind());
        RunFields(2);
        return panel->Read(kProgram);
    }

    // The picture of the last keyframe, reached in short steps.
    int AtLastInShortSteps()
    {
        int shown = 0;
        for (const std::uint32_t time : keyframeTimes) {
            MoveTo(time);
            EXPECT_FALSE(Behind()) << "a short step is followed within its field";
            RunFields(1);
            shown = panel->Read(kProgram);
        }
        return shown;
    }

    void StopEdit()
    {
        Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStop, AtlEditorKeyword::Error, U32(atlId));
        RunFields(3);
        EXPECT_TRUE(TakeErrors().empty());
    }

    int m_waitEvery = 0;
    CMemo* memo = nullptr;
    std::uint32_t atlId = 0;
    CSequence* track = nullptr;
    std::uint32_t trackId = 0;
    std::vector<std::uint32_t> keyframeTimes;
    std::vector<std::uint32_t> keyframeIds;
    std::vector<std::uint16_t> keyframeIndexes;
};

// A cursor moved far along a long track is followed by the video a share of the elements a field, while the
// fields go on; where it comes to stand, in either direction and after a move while it caught up, is the
// picture that the same cursor shows when it comes there in short steps.
TEST_F(AtlEditorFollowTest, AFarCursorMoveIsFollowedOverSeveralFieldsToThePictureOfShortSteps)
{
    MakeLongTrack();
    ASSERT_FALSE(HasFatalFailure());
    const auto behind = [this] { return Behind(); };
    const auto moveTo = [this](std::uint32_t time) { MoveTo(time); };
    const auto caughtUp = [this] { return CaughtUp(); };

    // The pictures of the short steps, forward to the last keyframe and back to the start.
    const std::size_t middle = keyframeTimes.size() / 2 + 1;
    const std::size_t last = keyframeTimes.size() - 1;
    const auto shortStep = [&](std::size_t n) {
        moveTo(keyframeTimes[n]);
        EXPECT_FALSE(behind()) << "a short step is followed within its field";
        RunFields(1);
        return panel->Read(kProgram);
    };
    int forwardToMiddle = 0;
    int atLast = 0;
    for (std::size_t n = 0; n <= last; ++n) {
        const int shown = shortStep(n);
        forwardToMiddle = n == middle ? shown : forwardToMiddle;
        atLast = shown;
    }
    int backToMiddle = 0;
    int atStart = 0;
    for (std::size_t n = last + 1; n-- > 0;) {
        const int shown = shortStep(n);
        backToMiddle = n == middle ? shown : backToMiddle;
        atStart = shown;
    }
    moveTo(0);
    RunFields(1);
    atStart = panel->Read(kProgram);
    ASSERT_NE(atLast, forwardToMiddle) << "the test needs keyframes that show different pictures";

    moveTo(keyframeTimes[last]);
    EXPECT_TRUE(behind()) << "the way to the last keyframe takes more than one field";
    EXPECT_EQ(caughtUp(), atLast);
    moveTo(0);
    EXPECT_TRUE(behind()) << "the way back to the start takes more than one field";
    EXPECT_EQ(caughtUp(), atStart);
    moveTo(keyframeTimes[middle]);
    EXPECT_EQ(caughtUp(), forwardToMiddle);
    // Moves while the video catches up, to a place between where it stands and where it was going.
    moveTo(0);
    caughtUp();
    moveTo(keyframeTimes[last]);
    ASSERT_TRUE(behind());
    moveTo(keyframeTimes[middle]);
    EXPECT_EQ(caughtUp(), forwardToMiddle)
        << "a move while the video caught up is followed from where it stood";
    moveTo(keyframeTimes[last]);
    caughtUp();
    moveTo(0);
    ASSERT_TRUE(behind());
    moveTo(keyframeTimes[middle]);
    EXPECT_EQ(caughtUp(), backToMiddle) << "a move while the video caught up is followed from where it stood";

    StopEdit();
}

// While no cursor of an edit moves, the field's follow steps over its tracks; a cursor moved after the edit
// stood still for many fields is followed within its field, to the picture of one moved field after field.
TEST_F(AtlEditorFollowTest, ACursorMovedAfterTheEditStoodStillIsFollowedInItsField)
{
    constexpr std::size_t kSteps = 2 * kStates;
    constexpr int kStill = 20;
    MakeLongTrack();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<int> shortSteps;
    for (std::size_t n = 0; n < kSteps; ++n) {
        MoveTo(keyframeTimes[n]);
        RunFields(1);
        shortSteps.push_back(panel->Read(kProgram));
    }
    ASSERT_NE(shortSteps[kSteps - 1], shortSteps[kSteps - 2]) << "the test needs pictures that differ";
    MoveTo(0);
    CaughtUp();
    // Forward, then back, each move after the edit stood still.
    for (std::size_t n = 0; n < kSteps; ++n) {
        RunFields(kStill);
        MoveTo(keyframeTimes[n]);
        EXPECT_FALSE(Behind());
        RunFields(1);
        EXPECT_EQ(panel->Read(kProgram), shortSteps[n]) << "forward to keyframe " << n;
    }
    for (std::size_t n = kSteps - 1; n-- > 0;) {
        RunFields(kStill);
        MoveTo(keyframeTimes[n]);
        RunFields(1);
        EXPECT_EQ(panel->Read(kProgram), shortSteps[n]) << "back to keyframe " << n;
    }
    StopEdit();
}

// A cursor set on every track of an edit of many tracks goes in slices, and so does the follow of the moved
// cursors, which the memory's field would otherwise run over every track in one piece: the video comes to
// the picture that the same moves show where the edit has few tracks and the field follows them. Where the
// long track passes a wait on the way, its follow stops there and every track is followed once more, in
// the same slices, for the long track to come on from the wait to its cursor.
class AtlEditorSlicedFollowTest : public AtlEditorFollowTest, public testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        m_waitEvery = GetParam();
        AtlEditorFollowTest::SetUp();
    }
};

TEST_P(AtlEditorSlicedFollowTest, TheFollowOfTheCursorsOfManyTracksGoesInSlicesToThePictureOfAFieldsFollow)
{
    constexpr std::size_t kSteps = 2 * kStates;
    // Each move passes keyframes on its way.
    constexpr std::size_t kKeyframesAMove = 3;
    constexpr int kTracks = 1200;
    MakeLongTrack();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(keyframeTimes.size(), kSteps * kKeyframesAMove);
    int slicedMoves = 0;
    // Sliced moves after whose end the memory's field still had cursors to follow.
    int followedLater = 0;
    const auto changes = [&] {
        std::uint64_t count = 0;
        Locked([&] { count = CCursorChanges::Count(); });
        return count;
    };
    const auto pictures = [&] {
        std::vector<int> shown;
        for (std::size_t n = 0; n < kSteps; ++n) {
            MoveTo(keyframeTimes[n * kKeyframesAMove]);
            int busy = 0;
            for (int field = 0; field < 500 && CFieldSlices::Busy(); ++field) {
                RunFields(1);
                ++busy;
            }
            // A move that went in slices has followed its cursors by its end: the memory's next field
            // finds nothing left to follow and changes no cursor of any track.
            const std::uint64_t before = changes();
            RunFields(1);
            followedLater += busy > 0 && changes() != before ? 1 : 0;
            shown.push_back(panel->Read(kProgram));
            slicedMoves += busy > 0 ? 1 : 0;
        }
        MoveTo(0);
        CaughtUp();
        return shown;
    };
    const std::vector<int> fewTracks = pictures();
    ASSERT_EQ(slicedMoves, 0) << "the moves on a few tracks go in one piece";
    ASSERT_NE(fewTracks[kSteps - 1], fewTracks[kSteps - 2]) << "the test needs pictures that differ";
    Locked([&] {
        CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atlId);
        ASSERT_NE(timeline, nullptr);
        auto* group = new CMixDescrObject("GROUP");
        timeline->GetAtlNode().AppendToSubtree(group);
        // Leaves of the bank's tree, each a track of its own beside the long track of the whole bank.
        CMixDescrNode* bank = CMixDescrNode::FindTree("JX48ME1");
        ASSERT_NE(bank, nullptr);
        int made = 0;
        for (CMixDescrPtr cursor(bank, 0); *cursor != nullptr && made < kTracks; ++cursor) {
            if (*cursor != bank && !CMixDescrNode::IsReference(*cursor) &&
                (*cursor)->GetSubtree(false) == nullptr) {
                group->AppendToSubtree(new CMixDescrReference(*cursor, nullptr));
                ++made;
            }
        }
        ASSERT_EQ(made, kTracks);
        timeline->ConsolidateTracks();
    });
    RunFields(5);
    EXPECT_EQ(pictures(), fewTracks);
    EXPECT_EQ(slicedMoves, static_cast<int>(kSteps)) << "each move of many tracks went in slices";
    EXPECT_EQ(followedLater, 0) << "a field after a move in slices still followed its cursors";
    StopEdit();
}

// Keyframes only, and a wait behind every second keyframe, which each move passes.
INSTANTIATE_TEST_SUITE_P(Registers, AtlEditorSlicedFollowTest, testing::Values(0, 2),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("KeyframesOnly")
                                                    : std::string("AWaitEverySecondKeyframe");
                         });

// A request that takes the bank's picture into a keyframe, right after a far cursor move, takes the picture
// at the cursor, not one that the video passes on its way there; and the video stands at the cursor at once.
TEST_F(AtlEditorFollowTest, AKeyframeUpdateFromTheBankRightAfterAFarCursorMoveTakesThePictureAtTheCursor)
{
    MakeLongTrack();
    ASSERT_FALSE(HasFatalFailure());
    const int atLast = AtLastInShortSteps();
    MoveTo(0);
    const int atStart = CaughtUp();
    ASSERT_NE(atStart, atLast) << "the test needs a last keyframe whose picture the start does not show";

    MoveTo(keyframeTimes.back());
    ASSERT_TRUE(Behind());
    panel->SendRun(
        {{ArgClass::Absolute, Editor(AtlEditorKeyword::TrackKeyframeUpdate),
          test::Pack(U32(atlId), U16(1), U32(trackId), U32(kAll), U16(1), U32(keyframeIds.back()))}});
    EXPECT_FALSE(Behind()) << "the update waited for the video to come to the cursor";
    EXPECT_EQ(CaughtUp(), atLast);
    // Away and back: the keyframe shows what it took.
    MoveTo(0);
    EXPECT_EQ(CaughtUp(), atStart);
    MoveTo(keyframeTimes.back());
    EXPECT_EQ(CaughtUp(), atLast) << "the keyframe holds the picture at the cursor";
    StopEdit();
}

// The same for the memory's own element keyword that changes the keyframe at the cursor to what the bank
// shows now: it takes the register into the memory's edit, with the picture at the cursor.
TEST_F(AtlEditorFollowTest, AMemoryKeyframeEditRightAfterAFarCursorMoveTakesThePictureAtTheCursor)
{
    constexpr std::uint8_t kChangeToNow = 2;
    MakeLongTrack();
    ASSERT_FALSE(HasFatalFailure());
    const int atLast = AtLastInShortSteps();
    MoveTo(0);
    const int atStart = CaughtUp();
    ASSERT_NE(atStart, atLast);

    MoveTo(keyframeTimes.back());
    ASSERT_TRUE(Behind());
    panel->Event(kElement, keyframeIndexes.back(), kChangeToNow, SeqObjKind::Keyframe, U32(0), U16(1));
    RunFields(2);
    ASSERT_EQ(panel->Read(kOperation), OP_MODE_EDIT)
        << "the memory's element edit takes the register into edit";
    // The memory's edit cursor, from the first keyframe to the last, shows what the last keyframe holds.
    constexpr test::Target kCursorIndex{kMe1Memo, MemoKeyword::CursorIndex};
    panel->Set(kCursorIndex, keyframeIndexes[1]);
    RunFields(3);
    EXPECT_NE(panel->Read(kProgram), atLast);
    panel->Set(kCursorIndex, keyframeIndexes.back());
    RunFields(3);
    EXPECT_EQ(panel->Read(kProgram), atLast) << "the keyframe holds the picture at the cursor";
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(5);
    StopEdit();
}

// What a cut or a copy keeps for the next paste belongs to the track it was taken from, and goes with it when
// the edit ends: edit after edit, the node pool holds no more than before the first.
// The editor reads the whole of a long track that its memory plays: the walk along the track goes in slices
// between fields, and the memory plays on in every one of them, where it stood still in the gaps inside one
// track's read. Where the play halts at the stop behind the first keyframe, the read answers the stop, and a
// continue in a gap after it lets the play take it out; a read that names the track twice holds the play
// until it is done. The answers are those of a read in one piece at the request's start.
TEST_F(AtlEditorFollowTest, TheMemoryPlaysOnThroughTheGapsOfTheReadOfItsOwnLongTrack)
{
    constexpr test::Target kAutoRun{kMe1Memo, MemoKeyword::AutoRun};
    // Well past the elements that one track's read once kept in one piece.
    constexpr int kLongPairs = 4000;
    StoreLongRegister(kLongPairs);
    ASSERT_EQ(panel->Read(kOperation), OP_MODE_STOP);
    panel->Set(kAutoRun, 0);  // a cut halts at the stop behind the first keyframe
    RunFields(2);
    const CSequence* played = nullptr;
    std::uint32_t playedAtl = 0;
    std::uint32_t playedTrack = 0;
    const auto runToStop = [&] {
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(3);
        panel->Set(kOperation, OP_MODE_CUT);
        RunFields(1);
        ASSERT_TRUE(RunUntil([&] { return !CFieldSlices::Busy(); }, 500));
        Locked([&] {
            played = memo->Player()->GetCurrentTrack();
            ASSERT_NE(played, nullptr);
            playedAtl = memo->Player()->GetCurrentTimeline()->GetAtlId();
            playedTrack = played->TrackId();
        });
        ASSERT_GT(played->GetNumObjects(), 2 * kLongPairs);
        ASSERT_TRUE(RunUntil(
            [&] {
                return played->HoldsPlayStop() && memo->State().waitStatus == WAIT_STATE_WAITING &&
                       memo->State().waitForWhat == WAIT_USER;
            },
            400));
    };
    // The track as a read in one piece reads it now.
    const auto readNow = [&] {
        std::optional<CTrackDataResponse> response;
        Locked([&] {
            response.emplace(playedTrack);
            const_cast<CSequence*>(played)->TrackDataRequest(*response, 0, kAll, kAll, kAll, kAll);
        });
        return *response;
    };
    // Whether each answer is that read's, as far as the answer has room for the track's objects: what does
    // not fit is cut off and said in the error log.
    const auto asRead = [&](const std::vector<Bytes>& answers, std::size_t count,
                            const CTrackDataResponse& read) {
        if (answers.size() != count) {
            return false;
        }
        for (const Bytes& answer : answers) {
            Bytes composed(answer.size());
            composed.resize(read.Compose(composed, false));
            if (answer.size() < 10 || composed != answer) {
                return false;
            }
        }
        for (const std::string& error : TakeErrors()) {
            if (error.find("Compose") == std::string::npos &&
                error.find("fit into the answer") == std::string::npos) {
                ADD_FAILURE() << error;
            }
        }
        return true;
    };
    // Looked at between two fields without the lock, which a task other than the field's own work takes only
    // once the request in slices is done.
    const auto playTime = [&] { return played->CursorTimeFields(); };
    struct Served
    {
        std::vector<Bytes> answers;
        int busy = 0;
        int moved = 0;
        bool dropped = false;
    };
    // Sends the request; the fields of the request after the stop went, and those in which play moved.
    const auto ask = [&](AtlEditorKeyword keyword, const Bytes& request) {
        Served done;
        panel->Forget();
        panel->Send(ArgClass::Read, Editor(keyword), request);
        std::int32_t before = playTime();
        for (int fields = 0; fields < 500 && (CFieldSlices::Busy() || fields < 2); ++fields) {
            RunFields(1);
            if (CFieldSlices::Busy()) {
                const std::int32_t now = playTime();
                if (!played->HoldsPlayStop()) {
                    done.dropped = true;
                    ++done.busy;
                    done.moved += now > before ? 1 : 0;
                }
                before = now;
            }
        }
        RunFields(2);
        for (const test::Message& message : panel->Heard(Editor(AtlEditorKeyword::TrackData))) {
            ByteReader reader(message.value);
            EXPECT_EQ(reader.U32(), playedAtl);
            EXPECT_EQ(reader.U16(), 1);
            done.answers.emplace_back(message.value.begin() + 6, message.value.end());
        }
        return done;
    };
    // The data of the track, `times` times over.
    const auto served = [&](int times) {
        Bytes request = test::Pack(U32(playedAtl), 0, U32(kAll), U32(kAll), U32(kAll), U32(kAll), U16(times));
        for (int n = 0; n < times; ++n) {
            test::AppendValue(request, U32(playedTrack));
        }
        return ask(AtlEditorKeyword::TrackDataRequest, request);
    };
    test::ContinueInAGap continuing(*memo, kMe1Memo.cd, kMe1Memo.co);

    // The track named twice while play halts at its stop: each answer holds the stop, and the play waits
    // until the read is done.
    runToStop();
    CTrackDataResponse expected = readNow();
    continuing.Arm();
    Served done = served(2);
    EXPECT_TRUE(continuing.Armed()) << "no field of the read let the play go on";
    EXPECT_TRUE(played->HoldsPlayStop());
    EXPECT_TRUE(asRead(done.answers, 2, expected)) << done.answers.size() << " answers";

    // The whole timeline as a group, and then the track: the group's read meets the stop as well, so the
    // play waits until the track is answered too.
    std::vector<Bytes> groupNow;
    const CTrackDataResponse trackNow = readNow();
    CTrackDataResponse merged(playedAtl);
    merged = merged + trackNow;
    for (const CTrackDataResponse* response : {&std::as_const(merged), &trackNow}) {
        Bytes composed(done.answers.front().size());
        composed.resize(response->Compose(composed, false));
        groupNow.push_back(composed);
    }
    done = ask(AtlEditorKeyword::TrackDataRequest,
               test::Pack(U32(playedAtl), 0, U32(kAll), U32(kAll), U32(kAll), U32(kAll), U16(2),
                          U32(playedAtl), U32(playedTrack)));
    EXPECT_TRUE(continuing.Armed()) << "no field of the read let the play go on";
    EXPECT_EQ(done.answers, groupNow);
    TakeErrors();

    // The details of the track's end and then of the stop itself, each looked for along the track: the play
    // waits until both are answered.
    std::vector<Bytes> detailsNow;
    std::uint32_t end = kAll;
    std::uint32_t stop = kAll;
    Locked([&] {
        end = played->GetLastObject()->TrackObjectId(0);
        // An earlier read that let the play go on past its halt leaves no stop to ask for.
        const CSequenceObject* const halt = played->FirstKeyframeStop();
        stop = halt != nullptr ? halt->TrackObjectId(0) : kNoTrackObject;
        for (const std::uint32_t object : {end, stop}) {
            CTrackDataResponse response(playedTrack);
            const_cast<CSequence*>(played)->TrackObjectDetails(response, object);
            detailsNow.push_back(Composed(response, true));
        }
    });
    ASSERT_NE(stop, kNoTrackObject) << "the play has gone on past its halt";
    done = ask(AtlEditorKeyword::TrackObjectDetails,
               test::Pack(U32(playedAtl), U16(1), U32(playedTrack), U16(2), U32(end), U32(stop)));
    EXPECT_TRUE(continuing.Armed()) << "no field of the read let the play go on";
    EXPECT_EQ(done.answers, detailsNow);

    // Named once: the read answers the stop in its first slice, play takes it out in a gap after that and
    // moves in every field from there, many of them inside the track's own walk.
    done = served(1);
    EXPECT_FALSE(continuing.Armed());
    EXPECT_TRUE(done.dropped) << "play took the stop out during the read";
    EXPECT_GE(done.busy, 4) << "the track's own read went on in slices";
    EXPECT_EQ(done.moved, done.busy) << "play moved in every field of the read";
    EXPECT_TRUE(asRead(done.answers, 1, expected)) << done.answers.size() << " answers";

    // Running on: the track as it stands, play moving in every field.
    expected = readNow();
    done = served(1);
    EXPECT_GE(done.busy, 4);
    EXPECT_EQ(done.moved, done.busy);
    EXPECT_TRUE(asRead(done.answers, 1, expected));

    // The details of the track's end, looked for along the whole track and then read there.
    Bytes details;
    Locked([&] {
        CTrackDataResponse response(playedTrack);
        const_cast<CSequence*>(played)->TrackObjectDetails(response, end);
        details = Composed(response, true);
    });
    done = ask(AtlEditorKeyword::TrackObjectDetails,
               test::Pack(U32(playedAtl), U16(1), U32(playedTrack), U16(1), U32(end)));
    EXPECT_GE(done.busy, 4);
    EXPECT_EQ(done.moved, done.busy);
    EXPECT_EQ(done.answers, std::vector<Bytes>{details});
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(3);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(AtlEditorTest, TheClipListOfAnEditGoesWhenTheEditEnds)
{
    constexpr test::Target kOperation{Cd::ME1, kMemoCo, MemoKeyword::Operation};
    const auto used = [] {
        std::size_t bytes = 0;
        Locked([&bytes] { bytes = CStaticNode::UsedBytes(); });
        return bytes;
    };
    const auto send = [this](AtlEditorKeyword keyword, const Bytes& value) {
        panel->SendRun({{ArgClass::Absolute, Editor(keyword), value}});
        RunFields(2);
    };
    // Copy, cut that leaves a wait, cut that closes the gap.
    for (const int mode : {2, 3, 4}) {
        SCOPED_TRACE(mode);
        std::size_t before = 0;
        for (int round = 0; round < 3; ++round) {
            const std::vector<Bytes> started =
                Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart, AtlEditorKeyword::AtlEdit,
                        int{Cd::ME1}, int{kMemoCo}, 5);
            ASSERT_EQ(started.size(), 1u);
            const std::uint32_t atlId = ByteReader(started.front()).U32();
            const Bytes bytes = TrackData(atlId);
            ByteReader data(bytes);
            data.Skip(4 + 2);
            const std::uint32_t track = data.U32();
            for (int n = 0; n < 2; ++n) {
                send(AtlEditorKeyword::TrackInsertKeyframe,
                     test::Pack(U32(atlId), 0, 1, U32(5), U32(3), U16(1), U32(track)));
            }
            send(AtlEditorKeyword::TrackClipRange,
                 test::Pack(U32(atlId), mode, U32(kAll), U32(kAll), U32(0), U32(20), U16(1), U32(track)));
            Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStop, AtlEditorKeyword::Error, U32(atlId));
            RunFields(3);
            ASSERT_EQ(panel->Read(kOperation), OP_MODE_STOP);
            // The first round may leave what a first edit sets up once.
            if (round == 0) {
                before = used();
            } else {
                EXPECT_EQ(used(), before) << "round " << round;
            }
        }
    }
}

TEST_F(AtlEditorTest, ErrorsCarryTheRequestsKeywordAndTheirCode)
{
    const std::uint32_t atlId = StartEdit();
    struct Case
    {
        AtlEditorKeyword keyword;
        Bytes value;
        std::uint32_t code;
    };
    const Case cases[] = {
        {AtlEditorKeyword::AtlEditStop, test::Pack(U32(kAll)), AtlErrorCode::NoTimeline},
        {AtlEditorKeyword::AtlTapeMotion, test::Pack(U32(atlId), 12, test::I16(0)),
         AtlErrorCode::UnknownTapeMotion},
        {AtlEditorKeyword::AtlTapePreset, test::Pack(U32(atlId), 12, U32(0)),
         AtlErrorCode::UnknownTapePreset},
        {AtlEditorKeyword::TrackInsertKeyframe,
         test::Pack(U32(atlId), 0, 4, U32(25), U32(10), U16(1), U32(kAll)),
         AtlErrorCode::WrongTransitionType},
        {AtlEditorKeyword::TrackInsertLoop, test::Pack(U32(atlId), U32(3), U16(1), U32(kAll), U32(1), U32(2)),
         AtlErrorCode::NoTrack},
        {AtlEditorKeyword::AtlEditStart, test::Pack(4, 0x0E, 5),
         AtlErrorCode::EditStartFailed},  // no such memory
    };
    for (const Case& c : cases) {
        const std::vector<Bytes> answers =
            panel->Ask({ArgClass::Absolute, Editor(c.keyword), c.value}, Editor(AtlEditorKeyword::Error));
        ASSERT_EQ(answers.size(), 1u) << static_cast<int>(c.keyword);
        ByteReader reader(answers.front());
        reader.U32();
        EXPECT_EQ(reader.U8(), static_cast<std::uint8_t>(c.keyword));
        reader.Skip(8);
        EXPECT_EQ(reader.U32(), c.code) << static_cast<int>(c.keyword);
    }
}

TEST_F(AtlEditorTest, AShortRequestGetsNoAnswerAndOneLineNamingItsParser)
{
    EXPECT_TRUE(panel
                    ->Ask({ArgClass::Absolute, Editor(AtlEditorKeyword::AtlEditStop), Bytes{1, 2}},
                          Editor(AtlEditorKeyword::Error))
                    .empty());
    RunFields(5);
    const std::vector<std::string> errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("AtlEditStop"), std::string::npos) << errors.front();
    EXPECT_NE(errors.front().find("in ParseAtlEditStopMsg ()."), std::string::npos) << errors.front();
}

TEST_F(AtlEditorTest, AnswersAndRequestsOfTheWrongClassAreNotServed)
{
    // The editor's own answer numbers and the answer class are no requests; a read of an edit is dropped.
    for (const auto& [argClass, keyword] : {std::pair{ArgClass::Answer, AtlEditorKeyword::AtlEditStart},
                                            std::pair{ArgClass::Absolute, AtlEditorKeyword::AtlEdit},
                                            std::pair{ArgClass::Read, AtlEditorKeyword::AtlEditStart}}) {
        EXPECT_TRUE(panel
                        ->Ask({argClass, Editor(keyword), test::Pack(kNoMemory, kNoMemory, kNoMemory)},
                              Editor(AtlEditorKeyword::AtlEdit))
                        .empty());
    }
    // The memories' players keep their own timelines; no edit has begun.
    Locked([] {
        for (const CAdvancedTimeline* timeline : CAdvancedTimeline::Timelines()) {
            EXPECT_FALSE(timeline->AllowEditStop());
        }
    });
}

TEST_F(AtlEditorTest, ARequestToEveryTimelineFindsTheTrackInOneAndOnlyEditsComplainElsewhere)
{
    const std::uint32_t first = StartEdit();
    StartEdit();
    const Bytes firstData = TrackData(first);
    ByteReader data(firstData);
    data.Skip(4 + 2);
    const std::uint32_t track = data.U32();

    // The other timeline lacks the track: an insert says so, a clip of a range does not.
    EXPECT_EQ(Errors(Request(ArgClass::Absolute, AtlEditorKeyword::TrackInsertObject, AtlEditorKeyword::Error,
                             U32(kAll), 0, 12, U32(5), U16(1), U32(track))),
              (std::vector<std::uint32_t>{AtlErrorCode::NoTrack}));
    EXPECT_TRUE(Request(ArgClass::Absolute, AtlEditorKeyword::TrackClipRange, AtlEditorKeyword::Error,
                        U32(kAll), 0, U32(kAll), U32(kAll), U32(0), U32(2), U16(1), U32(track))
                    .empty());
    // The timeline's root stands for all its tracks, but details are given of one track only.
    EXPECT_EQ(Errors(Request(ArgClass::Read, AtlEditorKeyword::TrackObjectDetails, AtlEditorKeyword::Error,
                             U32(first), U16(1), U32(first), U16(1), U32(1))),
              (std::vector<std::uint32_t>{AtlErrorCode::NoTrackData}));
}

TEST_F(AtlEditorTest, AReferenceBelowItsOwnTargetIsRefused)
{
    std::uint32_t tree = 0;
    Locked([&tree] {
        CMemoStateBuffer::GetInstance(1);
        tree = CMixDescrNode::FindTree("JX48")->TrackId();
    });
    // A reference to the bank tree among its own children would never end a walk.
    const std::vector<Bytes> answers =
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackAddChild, AtlEditorKeyword::Error, U32(tree),
                U32(tree), "LOOP", U32(tree), U32(tree), 0);
    EXPECT_EQ(Errors(answers), (std::vector<std::uint32_t>{AtlErrorCode::AddRefused}));
}

// The state buffer's records point at the video objects' nodes of the bank trees, and the registers' tracks
// name them by their paths: a delete or a move would leave a store or a recall working in freed nodes, and a
// rename would leave a register's tracks with a path that finds nothing.
TEST_F(AtlEditorTest, TheNodesOfTheBankTreesAreNeitherDeletedMovedNorRenamed)
{
    std::uint32_t bank = 0;
    std::uint32_t object = 0;
    std::uint32_t group = 0;
    std::uint32_t mixer = 0;
    Locked([&] {
        CMixDescrNode* tree = CMixDescrNode::FindTree("JX48ME1");
        ASSERT_NE(tree, nullptr);
        CMixDescrNode* shown = tree->GetSubtree("ME1");
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(shown->NthChild(0), nullptr);
        bank = tree->TrackId();
        group = shown->TrackId();
        object = shown->NthChild(0)->TrackId();
        mixer = CMixDescrNode::FindTree("JX48")->TrackId();
    });
    const std::vector<Bytes> made =
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackAddChild, AtlEditorKeyword::TrackResponse,
                U32(kAll), U32(kAll), "MINE", U32(kAll), U32(kAll), 0);
    ASSERT_EQ(made.size(), 1u);
    const std::uint32_t mine = ByteReader(made.front()).U32();

    for (const std::uint32_t track : {object, group}) {
        EXPECT_EQ(Errors(Request(ArgClass::Absolute, AtlEditorKeyword::TrackDelete, AtlEditorKeyword::Error,
                                 U32(bank), U32(track))),
                  (std::vector<std::uint32_t>{AtlErrorCode::RemoveRefused}))
            << track;
        EXPECT_EQ(Errors(Request(ArgClass::Absolute, AtlEditorKeyword::TrackMove, AtlEditorKeyword::Error,
                                 U32(bank), U32(track), U32(mine), U32(mine))),
                  (std::vector<std::uint32_t>{AtlErrorCode::RemoveRefused}))
            << track;
    }
    EXPECT_EQ(Errors(Request(ArgClass::Absolute, AtlEditorKeyword::TrackDelete, AtlEditorKeyword::Error,
                             U32(mixer), U32(object))),
              (std::vector<std::uint32_t>{AtlErrorCode::RemoveRefused}));
    for (const std::uint32_t track : {bank, group, object}) {
        EXPECT_EQ(Errors(Request(ArgClass::Absolute, AtlEditorKeyword::TrackNameSet, AtlEditorKeyword::Error,
                                 U32(bank), U16(1), U32(track), "R1")),
                  (std::vector<std::uint32_t>{AtlErrorCode::RemoveRefused}))
            << track;
    }
    EXPECT_EQ(Errors(Request(ArgClass::Absolute, AtlEditorKeyword::TrackNameSet, AtlEditorKeyword::Error,
                             U32(mixer), U16(1), U32(mixer), "R2")),
              (std::vector<std::uint32_t>{AtlErrorCode::RemoveRefused}));
    // The operator's own tree takes a new name.
    const std::vector<Bytes> renamed =
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackNameSet, AtlEditorKeyword::TrackResponse,
                U32(mine), U16(1), U32(mine), "OURS");
    ASSERT_EQ(renamed.size(), 1u);
    Locked([&] {
        CMixDescrNode* tree = CMixDescrNode::FindTree("JX48ME1");
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->TrackId(), bank);
        CMixDescrNode* shown = tree->GetSubtree("ME1");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->NthChild(0)->TrackId(), object);
        ASSERT_NE(CMixDescrNode::FindTree("JX48"), nullptr);
        EXPECT_EQ(CMixDescrNode::FindTree(mine)->GetName(), "OURS");
    });

    // A store and a recall of the bank still walk its nodes.
    constexpr test::Target kStore{Cd::ME1, kMemoCo, MemoKeyword::StoreSnapshot};
    constexpr test::Target kRecall{Cd::ME1, kMemoCo, MemoKeyword::RecallSnapshot};
    panel->Event(kStore, 5, 0xFE, 0xFF);
    RunFields(5);
    panel->Event(kRecall, 5, 0xFE, 0xFF);
    RunFields(5);
}

TEST_F(AtlEditorTest, TheRootsIncludeAnEditTimelinesTree)
{
    const std::uint32_t atlId = StartEdit();
    const std::vector<Bytes> records = Request(ArgClass::Read, AtlEditorKeyword::TrackRequest,
                                               AtlEditorKeyword::TrackResponse, U32(kAll), U16(1), U32(kAll));
    bool found = false;
    for (const Bytes& record : records) {
        ByteReader reader(record);
        const std::uint32_t tree = reader.U32();
        EXPECT_EQ(reader.U16(), 1);
        found = found || (tree == atlId && reader.U32() == atlId);
    }
    EXPECT_TRUE(found);
}

// The list of a group's children, as long as the show made it, is answered in slices between fields: every
// child once, in the group's order.
TEST_F(AtlEditorTest, TheListOfABigGroupsChildrenLetsTheFieldsRunAndNamesEveryChildInOrder)
{
    constexpr int kTracks = 2000;
    const std::uint32_t atlId = StartEdit();
    std::uint32_t groupId = 0;
    std::vector<std::uint32_t> children;
    Locked([&] {
        CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atlId);
        ASSERT_NE(timeline, nullptr);
        CMixDescrObject* group = AddBankGroup(*timeline, kTracks);
        ASSERT_NE(group, nullptr);
        groupId = group->TrackId();
        for (CMixDescrNode* child = group->NthChild(0); child != nullptr; child = child->GetNext()) {
            children.push_back(child->TrackId());
        }
    });
    ASSERT_EQ(children.size(), static_cast<std::size_t>(kTracks));
    RunFields(2);

    const test::Target response = Editor(AtlEditorKeyword::TrackResponse);
    panel->Forget();
    panel->Send(ArgClass::Read, Editor(AtlEditorKeyword::TrackRequest), U32(atlId), U16(1), U32(groupId));
    int busy = 0;
    for (int fields = 0; fields < 500 && (CFieldSlices::Busy() || fields < 2); ++fields) {
        RunFields(1);
        busy += CFieldSlices::Busy() ? 1 : 0;
    }
    RunFields(2);
    EXPECT_GT(busy, 2) << "the list went in slices";
    const std::vector<test::Message> heard = panel->Heard(response);
    ASSERT_EQ(heard.size(), children.size());
    for (std::size_t n = 0; n < heard.size(); ++n) {
        ByteReader reader(heard[n].value);
        EXPECT_EQ(reader.U32(), atlId);
        reader.Skip(2);
        ASSERT_EQ(reader.U32(), children[n]) << "child " << n;
        ASSERT_EQ(reader.U32(), groupId) << "child " << n;
    }
    EXPECT_TRUE(TakeErrors().empty());
}

// A panel's read that comes while the editor works through a queue of big requests waits for the request in
// hand only: the command task has the lock before the editor begins the next one.
TEST_F(AtlEditorTest, AReadBehindAQueueOfBigEditorRequestsWaitsOnlyForTheOneInHand)
{
    constexpr int kTracks = 2000;
    constexpr int kRequests = 3;
    const std::uint32_t atlId = StartEdit();
    std::uint32_t groupId = 0;
    Locked([&] {
        CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atlId);
        ASSERT_NE(timeline, nullptr);
        CMixDescrObject* group = AddBankGroup(*timeline, kTracks);
        ASSERT_NE(group, nullptr);
        groupId = group->TrackId();
    });
    RunFields(2);

    const test::Target response = Editor(AtlEditorKeyword::TrackResponse);
    const test::Target program{Cd::ME1, BankCo::Crossbar, 1};
    panel->Forget();
    const test::Message list{ArgClass::Read, Editor(AtlEditorKeyword::TrackRequest),
                             test::Pack(U32(atlId), U16(1), U32(groupId))};
    panel->SendRun(std::vector<test::Message>(kRequests, list));
    RunFields(1);
    ASSERT_TRUE(CFieldSlices::Busy()) << "the first list goes in slices";
    panel->SendRun({{ArgClass::Read, program, {}}});
    for (int fields = 0; fields < 1000 && (CFieldSlices::Busy() || fields < 2); ++fields) {
        RunFields(1);
    }
    RunFields(2);
    int lists = 0;
    int listsBeforeRead = -1;
    for (const test::Message& message : panel->Heard()) {
        if (message.target == response) {
            ++lists;
        } else if (message.target == program && message.argClass == ArgClass::Answer) {
            listsBeforeRead = lists;
        }
    }
    EXPECT_EQ(lists, kRequests * kTracks);
    // The answer goes out with the field's feedback, after what the next list sent on its way until then.
    EXPECT_GE(listsBeforeRead, kTracks);
    EXPECT_LT(listsBeforeRead, 2 * kTracks) << "the read was answered before the second list was done";
    EXPECT_TRUE(TakeErrors().empty());
}

// A cursor set by time on thousands of tracks moves them in slices between fields: each track answered once,
// in the order of the timeline's tracks, with the cursor that the track holds afterwards.
TEST_F(AtlEditorTest, TheCursorOfManyTracksLetsTheFieldsRunAndAnswersEachTrackInOrder)
{
    constexpr int kTracks = 1200;
    const std::vector<Bytes> started = Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart,
                                               AtlEditorKeyword::AtlEdit, int{Cd::ME1}, int{kMemoCo}, 5);
    ASSERT_EQ(started.size(), 1u);
    const std::uint32_t atlId = ByteReader(started.front()).U32();
    RunFields(5);
    std::vector<std::pair<std::uint32_t, CSequence*>> tracks;
    Locked([&] {
        CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atlId);
        ASSERT_NE(timeline, nullptr);
        CMixDescrNode* bank = CMixDescrNode::FindTree("JX48ME1");
        ASSERT_NE(bank, nullptr);
        auto* group = new CMixDescrObject("GROUP");
        timeline->GetAtlNode().AppendToSubtree(group);
        int made = 0;
        for (CMixDescrPtr cursor(bank, 0); *cursor != nullptr && made < kTracks; ++cursor) {
            if (*cursor != bank && !CMixDescrNode::IsReference(*cursor)) {
                group->AppendToSubtree(new CMixDescrReference(*cursor, nullptr));
                ++made;
            }
        }
        ASSERT_EQ(made, kTracks);
        timeline->ConsolidateTracks();
        CMixDescrPtr cursor(&timeline->GetAtlNode(), 0);
        cursor.DontFollowReferences().StopAtReferences().VisitAll().VisitEachNodeOnce();
        for (; *cursor != nullptr; ++cursor) {
            if (CSequence* track = (*cursor)->AttachedTimeline()) {
                tracks.emplace_back((*cursor)->TrackId(), track);
            }
        }
    });
    ASSERT_GT(tracks.size(), static_cast<std::size_t>(kTracks));
    RunFields(2);

    // Sends the request, lets the fields run until its last slice, and holds each answer to the cursor of
    // the track in the walk's order.
    const auto moved = [&](AtlEditorKeyword keyword, const Bytes& values) {
        panel->Forget();
        panel->Send(ArgClass::Absolute, Editor(keyword), values);
        int busy = 0;
        for (int fields = 0; fields < 500 && (CFieldSlices::Busy() || fields < 2); ++fields) {
            RunFields(1);
            busy += CFieldSlices::Busy() ? 1 : 0;
        }
        RunFields(2);
        EXPECT_GE(busy, 2) << "the request went in slices";
        const std::vector<test::Message> heard = panel->Heard(Editor(AtlEditorKeyword::AtlCursor));
        ASSERT_EQ(heard.size(), tracks.size());
        Locked([&] {
            for (std::size_t n = 0; n < heard.size(); ++n) {
                const CSequence& track = *tracks[n].second;
                const CSequenceObject* object = track.GetTrackCursorObject();
                ByteReader reader(heard[n].value);
                EXPECT_EQ(reader.U32(), atlId);
                ASSERT_EQ(reader.U32(), tracks[n].first) << "track " << n;
                EXPECT_EQ(reader.U32(), object == nullptr ? kAll : object->TrackObjectId(0)) << "track " << n;
                EXPECT_EQ(reader.U32(), track.GetTrackCursorObjectStartTime()) << "track " << n;
                EXPECT_EQ(reader.U32(), track.GetTrackCursorTime()) << "track " << n;
            }
        });
    };
    moved(AtlEditorKeyword::AtlCursorTime, test::Pack(U32(atlId), U32(10), 1));
    moved(AtlEditorKeyword::AtlCursorTime, test::Pack(U32(atlId), U32(0), 1));
    EXPECT_TRUE(TakeErrors().empty());
}

// The data of thousands of tracks, named one by one or all at once, and the details of an object looked for
// on every track, are answered in slices between fields: the same answers, byte for byte and in the same
// order, as the requests answered in one piece would give.
TEST_F(AtlEditorTest, TheDataAndDetailsOfManyTracksLetTheFieldsRunAndAnswerAsInOnePiece)
{
    constexpr int kTracks = 600;
    // A bank register's edit, which its memory plays meanwhile.
    const std::vector<Bytes> started = Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart,
                                               AtlEditorKeyword::AtlEdit, int{Cd::ME1}, int{kMemoCo}, 5);
    ASSERT_EQ(started.size(), 1u);
    const std::uint32_t atlId = ByteReader(started.front()).U32();
    RunFields(5);
    std::uint32_t groupId = 0;
    std::uint32_t lastSymbol = 0;
    // Each track's answer as one piece composes it, in the order of the timeline's tracks, and the group's.
    std::vector<std::uint32_t> tracks;
    std::vector<Bytes> expected;
    Bytes expectedGroup;
    Bytes expectedDetails;
    const auto composed = &Composed;
    Locked([&] {
        CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atlId);
        ASSERT_NE(timeline, nullptr);
        CMixDescrObject* group = AddBankGroup(*timeline, kTracks);
        ASSERT_NE(group, nullptr);
        groupId = group->TrackId();
        CTrackDataResponse merged(groupId);
        CSequence* last = nullptr;
        for (CMixDescrNode* child = group->NthChild(0); child != nullptr; child = child->GetNext()) {
            CSequence* track = static_cast<CMixDescrReference*>(child)->AttachedTimeline();
            ASSERT_NE(track, nullptr);
            CTrackDataResponse response(child->TrackId());
            track->TrackDataRequest(response, 0, kAll, kAll, kAll, kAll);
            tracks.push_back(child->TrackId());
            expected.push_back(composed(response, false));
            merged = merged + response;
            last = track;
        }
        expectedGroup = composed(merged, false);
        lastSymbol = last->GetLastObject()->TrackObjectId(0);
        CTrackDataResponse details(tracks.back());
        last->TrackObjectDetails(details, lastSymbol);
        expectedDetails = composed(details, true);
    });
    ASSERT_EQ(tracks.size(), static_cast<std::size_t>(kTracks));
    RunFields(2);

    const test::Target answer = Editor(AtlEditorKeyword::TrackData);
    // Sends the request and lets the fields run until its last slice; the answers heard, and whether it
    // took several fields.
    const auto served = [&](ArgClass argClass, AtlEditorKeyword keyword, const Bytes& values) {
        panel->Forget();
        panel->Send(argClass, Editor(keyword), values);
        int busy = 0;
        for (int fields = 0; fields < 500 && (CFieldSlices::Busy() || fields < 2); ++fields) {
            RunFields(1);
            busy += CFieldSlices::Busy() ? 1 : 0;
        }
        RunFields(2);
        EXPECT_GE(busy, 2) << "the request went in slices";
        std::vector<Bytes> heard;
        for (const test::Message& message : panel->Heard(answer)) {
            ByteReader reader(message.value);
            EXPECT_EQ(reader.U32(), atlId);
            EXPECT_EQ(reader.U16(), 1);
            heard.emplace_back(message.value.begin() + 6, message.value.end());
        }
        return heard;
    };

    // As many tracks by their own ids as one request holds.
    constexpr std::size_t kNamed = 340;
    Bytes named = test::Pack(U32(atlId), 0, U32(kAll), U32(kAll), U32(kAll), U32(kAll), U16(kNamed));
    for (std::size_t n = 0; n < kNamed; ++n) {
        test::AppendValue(named, U32(tracks[n]));
    }
    EXPECT_EQ(served(ArgClass::Read, AtlEditorKeyword::TrackDataRequest, named),
              std::vector<Bytes>(expected.begin(), expected.begin() + kNamed));
    // Every track of the timeline: the bank's own track first, then the group's.
    const std::vector<Bytes> all =
        served(ArgClass::Read, AtlEditorKeyword::TrackDataRequest,
               test::Pack(U32(atlId), 0, U32(kAll), U32(kAll), U32(kAll), U32(kAll), U16(1), U32(kAll)));
    ASSERT_EQ(all.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<Bytes>(all.begin() + 1, all.end()), expected);
    // The group: one answer for all its tracks.
    EXPECT_EQ(
        served(ArgClass::Read, AtlEditorKeyword::TrackDataRequest,
               test::Pack(U32(atlId), 0, U32(kAll), U32(kAll), U32(kAll), U32(kAll), U16(1), U32(groupId))),
        std::vector<Bytes>{expectedGroup});
    // The details of the last track's end, looked for on every track.
    EXPECT_EQ(served(ArgClass::Read, AtlEditorKeyword::TrackObjectDetails,
                     test::Pack(U32(atlId), U16(1), U32(kAll), U16(1), U32(lastSymbol))),
              std::vector<Bytes>{expectedDetails});
    EXPECT_TRUE(TakeErrors().empty());
}

// The memory plays the edit whose tracks the editor reads, many at a time: the play goes on in every field of
// the read, also where it takes out the stop that it put behind the first keyframe, and the answers are those
// of a read in one piece at the request's start. Only a read that meets that stop after its first slice,
// where the stop's track comes late in its list, holds the play until it has read the track.
TEST_F(AtlEditorTest, AMemoryPlaysOnWhileTheDataOfManyOfItsTracksIsRead)
{
    constexpr int kTracks = 600;
    constexpr std::uint8_t kRegister = 5;
    constexpr test::Target kOperation{Cd::ME1, kMemoCo, MemoKeyword::Operation};
    constexpr test::Target kSelect{Cd::ME1, kMemoCo, MemoKeyword::Select};
    constexpr test::Target kPause{Cd::ME1, kMemoCo, MemoKeyword::Pause};
    CMemo* const memo = CMemo::GetMemo(Cd::ME1, kMemoCo);
    ASSERT_NE(memo, nullptr);
    Locked([] { CMemoStateBuffer::GetInstance(1); });
    // A register of many tracks, the bank's own with keyframes far apart, so that the run from one to the
    // next outlasts a read.
    {
        const std::vector<Bytes> started =
            Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart, AtlEditorKeyword::AtlEdit,
                    int{Cd::ME1}, int{kMemoCo}, int{kRegister});
        ASSERT_EQ(started.size(), 1u);
        const std::uint32_t edit = ByteReader(started.front()).U32();
        RunFields(5);
        const Bytes data = TrackData(edit);
        ByteReader first(data);
        first.Skip(4 + 2);
        const std::uint32_t bankTrack = first.U32();
        for (int n = 0; n < 3; ++n) {
            panel->SendRun({{ArgClass::Absolute, Editor(AtlEditorKeyword::TrackInsertKeyframe),
                             test::Pack(U32(edit), 0, 1, U32(40), U32(3), U16(1), U32(bankTrack))}});
            RunFields(2);
        }
        Locked([&] {
            CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(edit);
            ASSERT_NE(timeline, nullptr);
            for (CSequenceObject* element = timeline->GetTrack(0)->GetFirstObject(); element != nullptr;
                 element = element->GetNextObject(0)) {
                if (auto* transition = dynamic_cast<CSeqTransition*>(element)) {
                    transition->ChangeTransitionTime(40);
                }
            }
            ASSERT_NE(AddBankGroup(*timeline, kTracks), nullptr);
            ASSERT_EQ(memo->WriteRegister(*timeline, kRegister, 0), 0);
        });
        Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStop, AtlEditorKeyword::Error, U32(edit));
        RunFields(5);
        ASSERT_EQ(panel->Read(kOperation), OP_MODE_STOP);
    }
    panel->Set(kSelect, CMemo::MEMO_PRESET, kRegister);
    panel->Set({Cd::ME1, kMemoCo, MemoKeyword::AutoRun}, 0);  // a cut halts at the keyframes
    RunFields(2);
    // What the memory plays, and every track of it in the order of the timeline's answers: the bank's own,
    // which play runs, then the group's.
    std::uint32_t atlId = 0;
    std::uint32_t groupId = 0;
    std::vector<std::uint32_t> ids;
    std::vector<CSequence*> tracks;
    const auto findTracks = [&] {
        ids.clear();
        tracks.clear();
        Locked([&] {
            auto* timeline = const_cast<CAdvancedTimeline*>(memo->Player()->GetCurrentTimeline());
            ASSERT_NE(timeline, nullptr);
            atlId = timeline->GetAtlId();
            ASSERT_EQ(CAdvancedTimeline::GetAtlByAtlId(atlId), timeline);
            ASSERT_EQ(timeline->GetMemo(), static_cast<CSeqMemoIfc*>(memo));
            tracks.push_back(timeline->GetTrack(0));
            ids.push_back(tracks.front()->TrackId());
            CMixDescrNode* group = timeline->GetAtlNode().NthChild(1);
            ASSERT_NE(group, nullptr);
            groupId = group->TrackId();
            for (CMixDescrNode* child = group->NthChild(0); child != nullptr; child = child->GetNext()) {
                ids.push_back(child->TrackId());
                tracks.push_back(static_cast<CMixDescrReference*>(child)->AttachedTimeline());
            }
        });
    };
    // Looked at between two fields without the lock, which a task other than the field's own work takes only
    // once the request in slices is done.
    const auto holdsStop = [&] { return tracks.front()->HoldsPlayStop(); };
    const auto playTime = [&] { return memo->Player()->GetCurrentTrack()->CursorTimeFields(); };
    // A cut runs to the first keyframe and halts at the stop behind it.
    const auto runToStop = [&] {
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(3);
        panel->Set(kOperation, OP_MODE_CUT);
        RunFields(1);
        findTracks();
        ASSERT_EQ(tracks.size(), static_cast<std::size_t>(kTracks + 1));
        const auto atStop = [&] {
            return holdsStop() && memo->State().waitStatus == WAIT_STATE_WAITING &&
                   memo->State().waitForWhat == WAIT_USER;
        };
        ASSERT_TRUE(RunUntil(atStop, 400));
    };
    // The answers of the tracks from `from` to `to`, as reads in one piece now give them; merged into one
    // as for a group.
    const auto readNow = [&](std::size_t from, std::size_t to, bool merge) {
        std::vector<Bytes> answers;
        Locked([&] {
            CTrackDataResponse merged(groupId);
            for (std::size_t n = from; n < to; ++n) {
                CTrackDataResponse response(ids[n]);
                tracks[n]->TrackDataRequest(response, 0, kAll, kAll, kAll, kAll);
                if (merge) {
                    merged = merged + response;
                } else {
                    answers.push_back(Composed(response, false));
                }
            }
            if (merge) {
                answers.push_back(Composed(merged, false));
            }
        });
        return answers;
    };
    // Asks and runs the fields until the request is done. The answers; the fields of the request after the
    // stop went, and those of them in which play moved; whether the stop went during the request.
    struct Served
    {
        std::vector<Bytes> answers;
        int busy = 0;
        int moved = 0;
        bool dropped = false;
    };
    const auto served = [&](const Bytes& request) {
        Served done;
        panel->Forget();
        panel->Send(ArgClass::Read, Editor(AtlEditorKeyword::TrackDataRequest), request);
        std::int32_t before = playTime();
        for (int fields = 0; fields < 500 && (CFieldSlices::Busy() || fields < 2); ++fields) {
            RunFields(1);
            if (CFieldSlices::Busy()) {
                const std::int32_t now = playTime();
                if (!holdsStop()) {
                    done.dropped = true;
                    ++done.busy;
                    done.moved += now > before ? 1 : 0;
                }
                before = now;
            }
        }
        RunFields(2);
        for (const test::Message& message : panel->Heard(Editor(AtlEditorKeyword::TrackData))) {
            ByteReader reader(message.value);
            EXPECT_EQ(reader.U32(), atlId);
            EXPECT_EQ(reader.U16(), 1);
            done.answers.emplace_back(message.value.begin() + 6, message.value.end());
        }
        return done;
    };
    const auto head = [&] { return test::Pack(U32(atlId), 0, U32(kAll), U32(kAll), U32(kAll), U32(kAll)); };
    test::ContinueInAGap continuing(*memo, Cd::ME1, kMemoCo);

    // Every track: the played one comes first, so play goes on from the first gap, takes the stop out there
    // and moves in every field after it.
    runToStop();
    std::vector<Bytes> expected = readNow(0, ids.size(), false);
    continuing.Arm();
    Served done = served(test::Pack(head(), U16(1), U32(kAll)));
    EXPECT_FALSE(continuing.Armed());
    EXPECT_TRUE(done.dropped) << "play took the stop out during the read";
    EXPECT_GE(done.busy, 2) << "the read went on in slices after it";
    EXPECT_EQ(done.moved, done.busy) << "play moved in every field of the read";
    EXPECT_EQ(FirstDifference(done.answers, expected), -1) << done.answers.size() << " answers";

    // The group, which play does not change, while play runs: one answer, and play moves in every field.
    expected = readNow(1, ids.size(), true);
    done = served(test::Pack(head(), U16(1), U32(groupId)));
    EXPECT_GE(done.busy, 2);
    EXPECT_EQ(done.moved, done.busy);
    EXPECT_EQ(FirstDifference(done.answers, expected), -1);

    // A list that names the played track last: play waits until the read has it.
    constexpr std::size_t kNamed = 340;
    runToStop();
    Bytes named = test::Pack(head(), U16(kNamed));
    expected.clear();
    for (std::size_t n = 1; n <= kNamed; ++n) {
        const std::size_t track = n % kNamed;
        test::AppendValue(named, U32(ids[track]));
        expected.push_back(readNow(track, track + 1, false).front());
    }
    continuing.Arm();
    done = served(named);
    EXPECT_FALSE(done.dropped) << "play held until the read met its stop";
    EXPECT_EQ(FirstDifference(done.answers, expected), -1) << done.answers.size() << " answers";
    EXPECT_TRUE(continuing.Armed()) << "no field of the read let the play go on";

    // A list that names the group first, which may hold the played track for all the read knows before it
    // has read it: play waits through the group's read, and goes on once it is done.
    continuing.Disarm();
    runToStop();
    named = test::Pack(head(), U16(kNamed));
    test::AppendValue(named, U32(groupId));
    expected = readNow(1, ids.size(), true);
    for (std::size_t n = 1; n < kNamed; ++n) {
        test::AppendValue(named, U32(ids[n]));
        expected.push_back(readNow(n, n + 1, false).front());
    }
    continuing.Arm();
    done = served(named);
    EXPECT_FALSE(continuing.Armed()) << "play went on after the group";
    EXPECT_TRUE(done.dropped);
    EXPECT_EQ(FirstDifference(done.answers, expected), -1) << done.answers.size() << " answers";
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(AtlEditorTest, ASubscribedPanelHearsAnotherPanelsEdit)
{
    const std::uint32_t atlId = StartEdit();
    const Bytes subscribed = TrackData(atlId, 3);  // subscribe and read
    ByteReader data(subscribed);
    data.U32();
    data.U16();
    const std::uint32_t trackId = data.U32();

    test::TestPanel other("127.0.0.21");
    other.Send(ArgClass::Absolute, Editor(AtlEditorKeyword::TrackInsertObject), U32(atlId), 0, 12, U32(10),
               U16(1), U32(trackId));
    RunFields(10);
    EXPECT_FALSE(other.HasHeard(Editor(AtlEditorKeyword::Error)));
    // The inserting panel gets its answer, the subscriber the change.
    EXPECT_TRUE(other.HasHeard(Editor(AtlEditorKeyword::TrackData)));
    bool heardWait = false;
    for (const test::Message& message : panel->Heard(Editor(AtlEditorKeyword::TrackData))) {
        for (std::size_t at = 0; at + 5 <= message.value.size(); ++at) {
            heardWait = heardWait || (message.value[at] == 12 && message.value.size() >= at + 5 &&
                                      ByteReader(ByteSpan(message.value).subspan(at + 1)).U32() == 10);
        }
    }
    EXPECT_TRUE(heardWait);
}

// An orderly stop while the editor edits through a memory that holds the edit or plays it, beside an edit of
// no memory, each with a panel subscribed to its tracks, lets the trees and the subscriptions go with the
// memories and the editor, and the next start holds none of the edits.
TEST_F(AtlEditorTest, AnOrderlyStopWhileTheEditorEditsThroughAMemoryLetsEveryEditGo)
{
    constexpr test::Target kOperation{Cd::ME1, kMemoCo, MemoKeyword::Operation};
    for (const int operation : {OP_MODE_ATL, OP_MODE_AUTO}) {
        SCOPED_TRACE(operation);
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(5);
        const std::vector<Bytes> started = Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart,
                                                   AtlEditorKeyword::AtlEdit, int{Cd::ME1}, int{kMemoCo}, 5);
        ASSERT_EQ(started.size(), 1u);
        const std::uint32_t atlId = ByteReader(started.front()).U32();
        const Bytes bytes = TrackData(atlId, 3);
        ByteReader data(bytes);
        data.Skip(4 + 2);
        const std::uint32_t track = data.U32();
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackInsertKeyframe, AtlEditorKeyword::TrackData,
                U32(atlId), 0, 1, U32(25), U32(10), U16(1), U32(track));
        ASSERT_EQ(Request(ArgClass::Absolute, AtlEditorKeyword::TrackAddChild,
                          AtlEditorKeyword::TrackResponse, U32(kAll), U32(kAll), "MINE", U32(kAll), U32(kAll),
                          0)
                      .size(),
                  1u);
        const std::uint32_t free = StartEdit();
        TrackData(free, 3);
        ASSERT_EQ(panel->Read(kOperation), OP_MODE_ATL);
        if (operation == OP_MODE_AUTO) {
            panel->Set(kOperation, OP_MODE_AUTO);
        }
        RunFields(1);
        Restart(By::Stop);
        Locked([atlId, free] {
            EXPECT_EQ(CAdvancedTimeline::GetAtlByAtlId(atlId), nullptr);
            EXPECT_EQ(CAdvancedTimeline::GetAtlByAtlId(free), nullptr);
        });
    }
}

// A register of many tracks is read in slices with fields between them: the fields go on meanwhile, the
// answer comes when the read is done, and the edit holds, byte for byte, what a read in one piece holds.
TEST_F(AtlEditorTest, ABigReadLetsTheFieldsRunAndAnswersWhenTheEditHoldsTheWholeRegister)
{
    constexpr test::Target kOperation{Cd::ME1, kMemoCo, MemoKeyword::Operation};
    constexpr std::uint8_t kRegister = 5;
    constexpr int kTracks = 600;
    Locked([] { CMemoStateBuffer::GetInstance(1); });
    const auto start = [this] {
        const std::vector<Bytes> answers =
            Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart, AtlEditorKeyword::AtlEdit,
                    int{Cd::ME1}, int{kMemoCo}, int{kRegister});
        return answers.size() == 1 ? ByteReader(answers.front()).U32() : 0;
    };
    const std::uint32_t first = start();
    ASSERT_NE(first, 0u);
    RunFields(5);
    std::vector<std::uint8_t> stored;
    Locked([&] {
        CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(first);
        ASSERT_NE(timeline, nullptr);
        CMixDescrNode* bank = CMixDescrNode::FindTree("JX48ME1");
        ASSERT_NE(bank, nullptr);
        auto* group = new CMixDescrObject("GROUP");
        timeline->GetAtlNode().AppendToSubtree(group);
        int made = 0;
        for (CMixDescrPtr cursor(bank, 0); *cursor != nullptr && made < kTracks; ++cursor) {
            if (*cursor != bank && !CMixDescrNode::IsReference(*cursor)) {
                group->AppendToSubtree(new CMixDescrReference(*cursor, nullptr));
                ++made;
            }
        }
        ASSERT_EQ(made, kTracks);
        timeline->ConsolidateTracks();
        ASSERT_EQ(timeline->NumberOfTracks(), kTracks + 1);
        ASSERT_EQ(CMemo::GetMemo(Cd::ME1, kMemoCo)->WriteRegister(*timeline, kRegister, 0), 0);
    });
    const auto stop = [this](std::uint32_t atlId) {
        EXPECT_TRUE(
            Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStop, AtlEditorKeyword::Error, U32(atlId))
                .empty());
        RunFields(5);
        EXPECT_EQ(panel->Read(kOperation), OP_MODE_STOP);
    };
    stop(first);
    // The same edit start away from the editor's task reads the register in one piece.
    std::uint32_t whole = 0;
    Locked([&] {
        CAdvancedTimeline::_AtlEditStart(Cd::ME1, kMemoCo, kRegister, kAll, nullptr, nullptr);
        CAdvancedTimeline* timeline = CAdvancedTimeline::Timelines().back();
        whole = timeline->GetAtlId();
        COutputStreamBytes record;
        timeline->Write(record);
        stored = record.Bytes();
    });
    RunFields(5);
    stop(whole);

    // The read of the register, field by field.
    const test::Target answer = Editor(AtlEditorKeyword::AtlEdit);
    const std::size_t heard = panel->Heard(answer).size();
    panel->Send(ArgClass::Absolute, Editor(AtlEditorKeyword::AtlEditStart), int{Cd::ME1}, int{kMemoCo},
                int{kRegister});
    int fields = 0;
    int sliced = 0;
    for (; panel->Heard(answer).size() == heard && fields < 500; ++fields) {
        RunFields(1);
        if (CFieldSlices::Busy()) {
            ++sliced;
            EXPECT_EQ(panel->Heard(answer).size(), heard) << "no answer before the read is done";
        }
    }
    EXPECT_GT(sliced, 2) << "the read ran in slices with fields between them";
    const std::vector<test::Message> answers = panel->Heard(answer);
    ASSERT_EQ(answers.size(), heard + 1);
    ByteReader reader(answers.back().value);
    const std::uint32_t second = reader.U32();
    EXPECT_EQ(reader.U8(), Cd::ME1);
    EXPECT_EQ(reader.U8(), kMemoCo);
    EXPECT_EQ(reader.U8(), kRegister);
    EXPECT_EQ(reader.Remaining(), 0u);
    RunFields(5);
    EXPECT_EQ(panel->Read(kOperation), OP_MODE_ATL);
    Locked([&] {
        CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(second);
        ASSERT_NE(timeline, nullptr);
        EXPECT_EQ(timeline->NumberOfTracks(), kTracks + 1);
        COutputStreamBytes record;
        timeline->Write(record);
        EXPECT_EQ(record.Bytes(), stored);
    });
    stop(second);
    EXPECT_TRUE(TakeErrors().empty());
}

// A copy of a big group and the end of a big edit work in slices with fields between them: the fields go
// on meanwhile, each answers when it is done, and they leave what requests in one piece leave: the copy is
// found where a search of the whole tree finds it, and the register holds the edit byte for byte.
TEST_F(AtlEditorTest, ABigCopyAndABigEditEndLetTheFieldsRunAndLeaveWhatOnePieceLeaves)
{
    constexpr test::Target kOperation{Cd::ME1, kMemoCo, MemoKeyword::Operation};
    constexpr std::uint8_t kRegister = 5;
    constexpr int kTracks = 600;
    Locked([] { CMemoStateBuffer::GetInstance(1); });
    const std::vector<Bytes> started =
        Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart, AtlEditorKeyword::AtlEdit, int{Cd::ME1},
                int{kMemoCo}, int{kRegister});
    ASSERT_EQ(started.size(), 1u);
    const std::uint32_t atlId = ByteReader(started.front()).U32();
    RunFields(5);
    std::uint32_t groupId = 0;
    Locked([&] {
        CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atlId);
        ASSERT_NE(timeline, nullptr);
        CMixDescrObject* group = AddBankGroup(*timeline, kTracks);
        ASSERT_NE(group, nullptr);
        groupId = group->TrackId();
    });
    // Sends the request and runs the fields until it is answered: the number of fields in which it was
    // still at work.
    const auto sliced = [this](AtlEditorKeyword keyword, AtlEditorKeyword answer, const Bytes& value) {
        const std::size_t heard = panel->Heard(Editor(answer)).size();
        panel->Send(ArgClass::Absolute, Editor(keyword), value);
        int busy = 0;
        for (int fields = 0; fields < 500 && (CFieldSlices::Busy() || fields < 2); ++fields) {
            RunFields(1);
            if (CFieldSlices::Busy()) {
                ++busy;
                EXPECT_EQ(panel->Heard(Editor(answer)).size(), heard)
                    << "no answer before the request is done";
            }
        }
        RunFields(2);
        return busy;
    };

    const std::size_t copies = panel->Heard(Editor(AtlEditorKeyword::TrackResponse)).size();
    EXPECT_GT(sliced(AtlEditorKeyword::TrackCopy, AtlEditorKeyword::TrackResponse,
                     test::Pack(U32(atlId), U32(groupId), U32(atlId), U32(atlId))),
              2)
        << "the copy ran in slices";
    // The copy, then the edit's root and nothing above it.
    EXPECT_EQ(panel->Heard(Editor(AtlEditorKeyword::TrackResponse)).size(), copies + 2);
    std::vector<std::uint8_t> edit;
    Locked([&] {
        CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atlId);
        ASSERT_NE(timeline, nullptr);
        EXPECT_EQ(timeline->NumberOfTracks(), kTracks + 1) << "the copies refer to parts with tracks";
        CMixDescrNode* copy = timeline->GetAtlNode().NthChild(2);
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->TrackId(), groupId);
        EXPECT_GT(CTrackIdIndexes::Kept(), 0) << "the edit's index took the copy in";
        std::vector<std::pair<CMixDescrNode*, std::vector<CMixDescrNode*>>> indexed;
        for (CMixDescrNode* node = copy; node != nullptr;
             node = node == copy ? copy->GetSubtree(false) : node->GetNext()) {
            const CMixDescrPtr found =
                CMixDescrNode::FindTrack(&timeline->GetAtlNode(), node->TrackId(), kAll);
            indexed.emplace_back(*found, found.Path());
        }
        EXPECT_EQ(indexed.size(), static_cast<std::size_t>(kTracks + 1));
        // The same searches over the whole tree, with no index to ask.
        CTrackIdIndexes::Clear();
        std::size_t n = 0;
        for (CMixDescrNode* node = copy; node != nullptr && n < indexed.size();
             node = node == copy ? copy->GetSubtree(false) : node->GetNext(), ++n) {
            const CMixDescrPtr walked =
                CMixDescrNode::FindTrack(&timeline->GetAtlNode(), node->TrackId(), kAll);
            EXPECT_EQ(indexed[n].first, node);
            EXPECT_EQ(indexed[n].first, *walked);
            EXPECT_EQ(indexed[n].second, walked.Path());
        }
        COutputStreamBytes record;
        timeline->Write(record);
        edit = record.Bytes();
    });

    EXPECT_GT(sliced(AtlEditorKeyword::AtlEditStop, AtlEditorKeyword::Error, test::Pack(U32(atlId))), 2)
        << "the end of the edit ran in slices";
    EXPECT_TRUE(panel->Heard(Editor(AtlEditorKeyword::Error)).empty());
    EXPECT_EQ(panel->Read(kOperation), OP_MODE_STOP);
    Locked([&] { EXPECT_EQ(CAdvancedTimeline::GetAtlByAtlId(atlId), nullptr); });
    // The register read back, and the same edit ended in one piece away from the editor's task.
    const auto read = [this](std::vector<std::uint8_t>& bytes) {
        std::uint32_t id = 0;
        Locked([&] {
            CAdvancedTimeline::_AtlEditStart(Cd::ME1, kMemoCo, kRegister, kAll, nullptr, nullptr);
            CAdvancedTimeline* timeline = CAdvancedTimeline::Timelines().back();
            EXPECT_EQ(timeline->NumberOfTracks(), kTracks + 1);
            id = timeline->GetAtlId();
            COutputStreamBytes record;
            timeline->Write(record);
            bytes = record.Bytes();
        });
        RunFields(5);
        return id;
    };
    std::vector<std::uint8_t> inSlices;
    const std::uint32_t again = read(inSlices);
    EXPECT_GT(inSlices.size(), edit.size() / 2);
    Locked([again] { CAdvancedTimeline::_AtlEditStop(again, nullptr); });
    RunFields(5);
    std::vector<std::uint8_t> whole;
    const std::uint32_t last = read(whole);
    EXPECT_EQ(inSlices, whole) << "the end in slices stored the register as one in one piece does";
    Locked([last] { CAdvancedTimeline::_AtlEditStop(last, nullptr); });
    RunFields(5);
    EXPECT_EQ(panel->Read(kOperation), OP_MODE_STOP);
    EXPECT_TRUE(TakeErrors().empty());
}

// The editor's task deleted between two slices of a big edit's end is unwound from there, where it can wait
// for nothing: the timeline stays among the edits and goes with the editor, as an edit that no stop ended
// does, whether the end was in the memory's store of the register, in the delete of the edit's references or
// in the removal of its tracks. Nothing of it is left behind.
TEST_F(AtlEditorTest, AnEditorDeletedInTheMiddleOfABigEditEndLeavesNothingOfTheEdit)
{
    constexpr test::Target kOperation{Cd::ME1, kMemoCo, MemoKeyword::Operation};
    constexpr int kTracks = 600;
    for (const int fields : {2, 6, 9}) {
        SCOPED_TRACE(fields);
        // The memory may come back from the restart in the edit it had; an edit starts on a stopped one.
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(5);
        Locked([] { CMemoStateBuffer::GetInstance(1); });
        int trees = 0;
        Locked([&] { trees = CMixDescrNode::CatalogSize(); });
        const std::vector<Bytes> started = Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart,
                                                   AtlEditorKeyword::AtlEdit, int{Cd::ME1}, int{kMemoCo}, 5);
        ASSERT_EQ(started.size(), 1u);
        const std::uint32_t atlId = ByteReader(started.front()).U32();
        RunFields(5);
        Locked([&] {
            CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atlId);
            ASSERT_NE(timeline, nullptr);
            CMixDescrNode* bank = CMixDescrNode::FindTree("JX48ME1");
            ASSERT_NE(bank, nullptr);
            auto* group = new CMixDescrObject("GROUP");
            timeline->GetAtlNode().AppendToSubtree(group);
            int made = 0;
            for (CMixDescrPtr cursor(bank, 0); *cursor != nullptr && made < kTracks; ++cursor) {
                if (*cursor != bank && !CMixDescrNode::IsReference(*cursor)) {
                    group->AppendToSubtree(new CMixDescrReference(*cursor, nullptr));
                    ++made;
                }
            }
            ASSERT_EQ(made, kTracks);
            timeline->ConsolidateTracks();
            EXPECT_EQ(CMixDescrNode::CatalogSize(), trees + 1);
        });

        panel->Send(ArgClass::Absolute, Editor(AtlEditorKeyword::AtlEditStop), test::Pack(U32(atlId)));
        ASSERT_TRUE(RunUntil([] { return CFieldSlices::Busy(); }, 20));
        RunFields(fields);
        ASSERT_TRUE(CFieldSlices::Busy()) << "the end of the edit goes on in the fields that follow";
        ASSERT_EQ(os::taskDelete(os::taskNameToId("tAtlEditor")), os::OK);
        EXPECT_FALSE(CFieldSlices::Busy());
        RunFields(2);
        Locked([&] {
            EXPECT_NE(CAdvancedTimeline::GetAtlByAtlId(atlId), nullptr) << "the edit is still there";
        });

        Restart(By::Stop);
        EXPECT_EQ(TakePoolGrowth(), "");
        Locked([&] { EXPECT_EQ(CMixDescrNode::CatalogSize(), trees) << "the edit's tree went with it"; });
    }
}

// An edit's read of its register makes the index of the bank's thousands of parts, which the editor's
// searches go through, in the slices of the request: the refresh has its fields meanwhile, and in a gap no
// index half made serves a search. Once the edit has begun it serves, and finds a part that a track refers
// to.
TEST_F(AtlEditorTest, AnEditsReadMakesTheIndexOfTheBankInSlices)
{
    static constexpr std::uint8_t kRegister = 7;
    constexpr int kTracks = 20;
    Locked([] { CMemoStateBuffer::GetInstance(1); });
    const auto start = [this] {
        const std::vector<Bytes> started =
            Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart, AtlEditorKeyword::AtlEdit,
                    int{Cd::ME1}, int{kMemoCo}, int{kRegister});
        EXPECT_EQ(started.size(), 1u);
        RunFields(5);
        RunUntil([] { return !CFieldSlices::Busy(); }, 500);
        return started.empty() ? 0 : ByteReader(started.front()).U32();
    };
    const std::uint32_t first = start();
    CMixDescrNode* part = nullptr;
    Locked([&] {
        CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(first);
        ASSERT_NE(timeline, nullptr);
        CMixDescrObject* group = AddBankGroup(*timeline, kTracks);
        ASSERT_NE(group, nullptr);
        part = **group->NthChild(kTracks - 1);
        ASSERT_EQ(CMemo::GetMemo(Cd::ME1, kMemoCo)->WriteRegister(*timeline, kRegister, 0), 0);
    });
    ASSERT_TRUE(
        Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStop, AtlEditorKeyword::Error, U32(first))
            .empty());
    RunFields(5);
    RunUntil([] { return !CFieldSlices::Busy(); }, 500);

    CMixDescrNode* bank = nullptr;
    Locked([&] {
        bank = CMixDescrNode::FindTree("JX48ME1");
        CTrackIdIndexes::Clear();
    });
    ASSERT_NE(bank, nullptr);
    const test::Target answer = Editor(AtlEditorKeyword::AtlEdit);
    const std::size_t heard = panel->Heard(answer).size();
    panel->Send(ArgClass::Absolute, Editor(AtlEditorKeyword::AtlEditStart), int{Cd::ME1}, int{kMemoCo},
                int{kRegister});
    // Asked in a gap, where the request keeps the lock from this task and stands still meanwhile.
    int gapsBeforeTheBanksIndex = 0;
    for (int field = 0; field < 500 && panel->Heard(answer).size() == heard; ++field) {
        RunFields(1);
        if (CFieldSlices::Busy()) {
            const std::vector<CMixDescrNode*> inUse = CTrackIdIndexes::InUse();
            gapsBeforeTheBanksIndex += std::ranges::count(inUse, bank) == 0 ? 1 : 0;
        }
    }
    ASSERT_EQ(panel->Heard(answer).size(), heard + 1);
    EXPECT_GE(gapsBeforeTheBanksIndex, 2) << "the bank's index was made over several fields";
    const std::uint32_t second = ByteReader(panel->Heard(answer).back().value).U32();
    Locked([&] {
        CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(second);
        ASSERT_NE(timeline, nullptr);
        EXPECT_EQ(timeline->NumberOfTracks(), kTracks + 1);
        EXPECT_EQ(std::ranges::count(CTrackIdIndexes::InUse(), bank), 1);
        // The part that the group's last track refers to, found by its id through the bank's index.
        ASSERT_NE(part, nullptr);
        CMixDescrPtr found;
        ASSERT_TRUE(CTrackIdIndexes::Answer(bank, part->TrackId(), found));
        EXPECT_EQ(*found, part);
    });
    EXPECT_TRUE(
        Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStop, AtlEditorKeyword::Error, U32(second))
            .empty());
    RunFields(5);
    RunUntil([] { return !CFieldSlices::Busy(); }, 500);
    EXPECT_TRUE(TakeErrors().empty());
}

// A memory at rest that holds a big register's edit list as its working list gives it up at an edit's start
// track by track, in the slices of the request, and the edit's tracks come to their cursors in the request's
// last slices, so that the memory's next field finds nothing left to follow. The editor's task deleted in a
// gap of the giving up finishes the change in one piece: the player holds the new timeline whole, and no
// track of the list it gave up still reports to it.
TEST_F(AtlEditorTest, AnEditStartGivesUpABigWorkingListInSlicesAndAnEditorDeletedThereLeavesItWhole)
{
    constexpr test::Target kOperation{Cd::ME1, kMemoCo, MemoKeyword::Operation};
    constexpr test::Target kRecall{Cd::ME1, kMemoCo, MemoKeyword::RecallSnapshot};
    static constexpr std::uint8_t kRegister = 5;
    constexpr int kTracks = 1200;
    ASSERT_NO_FATAL_FAILURE(StoreBankGroup(kRegister, kTracks));
    // The memory at rest with the register's edit list as its working list.
    const auto rest = [this] {
        panel->Event(kRecall, kRegister, 0xFE, 0xFF);
        RunFields(5);
        RunUntil([] { return !CFieldSlices::Busy(); }, 500);
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(5);
        RunUntil([] { return !CFieldSlices::Busy(); }, 500);
    };
    const CAdvancedTimeline* working = nullptr;
    const auto player = [] { return CMemo::GetMemo(Cd::ME1, kMemoCo)->Player(); };
    // How many of a timeline's tracks report to the player.
    const auto bound = [&player](const CAdvancedTimeline& timeline) {
        int count = 0;
        for (int n = 0; n < timeline.NumberOfTracks(); ++n) {
            const CSequence* track = timeline.GetTrack(n);
            count += track != nullptr && track->Client() == player() ? 1 : 0;
        }
        return count;
    };
    // Whether the working list has let some of its tracks go, not all. Asked in a gap, where the request
    // keeps the lock from this task: the tasks share one thread, and the request's stands still meanwhile.
    const auto givingUp = [&] {
        const int held = bound(*working);
        return player()->GetCurrentTimeline() == working && held > 0 && held < kTracks + 1;
    };
    rest();
    Locked([&] {
        working = player()->GetCurrentTimeline();
        ASSERT_FALSE(player()->HasAttachedTimeline());
        ASSERT_EQ(working->NumberOfTracks(), kTracks + 1);
        EXPECT_EQ(bound(*working), kTracks + 1);
    });

    const test::Target answer = Editor(AtlEditorKeyword::AtlEdit);
    std::size_t heard = panel->Heard(answer).size();
    panel->Send(ArgClass::Absolute, Editor(AtlEditorKeyword::AtlEditStart), int{Cd::ME1}, int{kMemoCo},
                int{kRegister});
    int partlyGivenUp = 0;
    for (int field = 0; field < 500 && panel->Heard(answer).size() == heard; ++field) {
        RunFields(1);
        partlyGivenUp += givingUp() ? 1 : 0;
    }
    ASSERT_EQ(panel->Heard(answer).size(), heard + 1);
    EXPECT_GE(partlyGivenUp, 2) << "the working list let its tracks go over several fields";
    std::uint64_t changes = 0;
    Locked([&] {
        EXPECT_TRUE(player()->HasAttachedTimeline());
        EXPECT_EQ(bound(*working), 0) << "no track of the list given up reports to the player";
        EXPECT_EQ(bound(*player()->GetCurrentTimeline()), kTracks + 1);
        changes = CCursorChanges::Count();
    });
    RunFields(1);
    Locked([&] { EXPECT_EQ(CCursorChanges::Count(), changes) << "the next field found cursors to follow"; });
    const std::uint32_t second = ByteReader(panel->Heard(answer).back().value).U32();
    EXPECT_TRUE(
        Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStop, AtlEditorKeyword::Error, U32(second))
            .empty());
    RunFields(5);
    RunUntil([] { return !CFieldSlices::Busy(); }, 500);

    // The same start, with the editor's task deleted in a gap of the giving up.
    rest();
    Locked([&] {
        working = player()->GetCurrentTimeline();
        ASSERT_FALSE(player()->HasAttachedTimeline());
        ASSERT_EQ(bound(*working), kTracks + 1);
    });
    int trees = 0;
    Locked([&] { trees = CMixDescrNode::CatalogSize(); });
    heard = panel->Heard(answer).size();
    panel->Send(ArgClass::Absolute, Editor(AtlEditorKeyword::AtlEditStart), int{Cd::ME1}, int{kMemoCo},
                int{kRegister});
    ASSERT_TRUE(RunUntil(givingUp, 50)) << "the giving up goes in slices";
    ASSERT_EQ(os::taskDelete(os::taskNameToId("tAtlEditor")), os::OK);
    EXPECT_FALSE(CFieldSlices::Busy());
    RunFields(2);
    EXPECT_EQ(panel->Heard(answer).size(), heard) << "a start cut off is not answered";
    Locked([&] {
        EXPECT_EQ(working->NumberOfTracks(), kTracks + 1) << "the working list is whole";
        EXPECT_EQ(bound(*working), 0) << "no track of the list given up reports to the player";
        const CAdvancedTimeline* current = player()->GetCurrentTimeline();
        EXPECT_NE(current, working);
        EXPECT_TRUE(current->AttachedToClient());
        EXPECT_EQ(bound(*current), current->NumberOfTracks()) << "the player holds the new timeline whole";
    });
    Restart(By::Stop);
    EXPECT_EQ(TakePoolGrowth(), "");
    Locked(
        [&] { EXPECT_EQ(CMixDescrNode::CatalogSize(), trees) << "the cut-off edit went with the editor"; });
}

// The recall of a big edit list without keyframes looks at every track for keyframes before it resets the
// tracks, and the look goes in the slices that the resets go in: the first slice that resets tracks holds
// the rest of the look too, and so resets fewer tracks than a whole slice, where it held the whole look on
// top of a whole slice's resets.
TEST_F(AtlEditorTest, ARecallLooksForKeyframesInTheSlicesThatResetTheTracks)
{
    constexpr test::Target kRecall{Cd::ME1, kMemoCo, MemoKeyword::RecallSnapshot};
    static constexpr std::uint8_t kRegister = 5;
    constexpr int kTracks = 2000;
    ASSERT_NO_FATAL_FAILURE(StoreBankGroup(kRegister, kTracks));

    // The tracks of the played timeline that carry their index as their id, as the reset for the play
    // leaves them; the read attaches them twice, the second time with new ids. Asked in a gap, where the
    // request stands still; the first track carries 0 either way.
    const auto timeline = [] {
        const CSequencer* player = CMemo::GetMemo(Cd::ME1, kMemoCo)->Player();
        return player == nullptr ? nullptr : player->GetCurrentTimeline();
    };
    const auto reset = [&timeline] {
        int count = 0;
        for (int n = 0; timeline() != nullptr && n < timeline()->NumberOfTracks(); ++n) {
            const CSequence* track = timeline()->GetTrack(n);
            count += track != nullptr && track->Tlid() == static_cast<std::uint32_t>(n) ? 1 : 0;
        }
        return count;
    };
    const auto whole = [&timeline] {
        const CAdvancedTimeline* played = timeline();
        if (played == nullptr || played->NumberOfTracks() != kTracks + 1) {
            return false;
        }
        for (int n = 0; n < played->NumberOfTracks(); ++n) {
            if (played->GetTrack(n) == nullptr) {
                return false;
            }
        }
        return true;
    };
    const auto secondTrackReset = [&timeline] {
        const CSequence* track =
            timeline() != nullptr && timeline()->NumberOfTracks() > 1 ? timeline()->GetTrack(1) : nullptr;
        return track != nullptr && track->Tlid() == 1;
    };
    panel->Event(kRecall, kRegister, 0xFE, 0xFF);
    // Once the read's last attach has given the second track a new id, the first gap where it carries its
    // index again ends the first slice of resets.
    bool attachedAgain = false;
    std::optional<int> firstSliceOfResets;
    for (int field = 0; field < 500 && (field < 5 || CFieldSlices::Busy()); ++field) {
        RunFields(1);
        if (!CFieldSlices::Busy() || firstSliceOfResets) {
            continue;
        }
        if (!secondTrackReset()) {
            attachedAgain = whole();
        } else if (attachedAgain) {
            firstSliceOfResets = reset();
        }
    }
    ASSERT_FALSE(CFieldSlices::Busy());
    ASSERT_TRUE(firstSliceOfResets.has_value()) << "the tracks were reset over several fields";
    EXPECT_LT(*firstSliceOfResets, CAdvancedTimeline::kTracksResetPerSlice)
        << "the first slice of resets also held the end of the look for keyframes";
    EXPECT_GT(*firstSliceOfResets, 0);
    Locked([&] { EXPECT_EQ(reset(), kTracks + 1) << "every track reset for the play"; });
    EXPECT_TRUE(TakeErrors().empty());
}

// The delete of a big group lets go of what refers into it and frees its references in slices, with fields
// between them, and answers when it is done. The editor's task deleted in a gap, before the frees began or
// in the middle of them, leaves nothing of the group behind.
TEST_F(AtlEditorTest, ABigGroupDeleteFreesItsReferencesInSlicesAndAnEditorDeletedThereLeavesNothing)
{
    constexpr test::Target kOperation{Cd::ME1, kMemoCo, MemoKeyword::Operation};
    // Enough references that making the set of what goes takes a gap of its own.
    constexpr int kTracks = 3300;
    Locked([] { CMemoStateBuffer::GetInstance(1); });
    const test::Target answer = Editor(AtlEditorKeyword::TrackResponse);
    for (const bool beforeTheFrees : {false, true}) {
        SCOPED_TRACE(beforeTheFrees ? "cut off before the frees" : "cut off among the frees");
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(5);
        int trees = 0;
        Locked([&] { trees = CMixDescrNode::CatalogSize(); });
        const std::vector<Bytes> started = Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart,
                                                   AtlEditorKeyword::AtlEdit, int{Cd::ME1}, int{kMemoCo}, 5);
        ASSERT_EQ(started.size(), 1u);
        const std::uint32_t atlId = ByteReader(started.front()).U32();
        RunFields(5);
        std::uint32_t groupId = 0;
        CMixDescrObject* group = nullptr;
        CAdvancedTimeline* timeline = nullptr;
        Locked([&] {
            CAdvancedTimeline* edit = CAdvancedTimeline::GetAtlByAtlId(atlId);
            ASSERT_NE(edit, nullptr);
            timeline = edit;
            group = AddBankGroup(*edit, kTracks);
            ASSERT_NE(group, nullptr);
            groupId = group->TrackId();
        });
        ASSERT_NE(group, nullptr);
        // Asked in a gap, where the request keeps the lock from this task; the tasks share one thread.
        const auto inTree = [&] {
            for (const CMixDescrNode* child = timeline->GetAtlNode().GetSubtree(false); child != nullptr;
                 child = child->GetNext()) {
                if (child == group) {
                    return true;
                }
            }
            return false;
        };
        // The count of references destroyed counts down.
        const int before = CMixDescrReference::Destroyed();
        const auto freed = [before] { return before - CMixDescrReference::Destroyed(); };
        const std::size_t heard = panel->Heard(answer).size();
        panel->Send(ArgClass::Absolute, Editor(AtlEditorKeyword::TrackDelete),
                    test::Pack(U32(atlId), U32(groupId)));
        if (beforeTheFrees) {
            ASSERT_TRUE(RunUntil([&] { return CFieldSlices::Busy() && !inTree() && freed() == 0; }, 50))
                << "the group out of the tree and nothing freed yet, in a gap";
        } else {
            int partly = 0;
            for (int field = 0; field < 500 && panel->Heard(answer).size() == heard; ++field) {
                RunFields(1);
                if (CFieldSlices::Busy() && freed() > 0 && freed() < kTracks) {
                    ++partly;
                    EXPECT_EQ(panel->Heard(answer).size(), heard) << "no answer before the delete is done";
                }
            }
            EXPECT_GE(partly, 2) << "the references were freed over several fields";
            ASSERT_GT(panel->Heard(answer).size(), heard);
            Locked([&] {
                EXPECT_EQ(freed(), kTracks);
                EXPECT_EQ(CAdvancedTimeline::GetAtlByAtlId(atlId)->NumberOfTracks(), 1)
                    << "the bank's track alone";
            });
            // The next delete is cut off among the frees, once the group of the next edit is half freed.
            panel->Send(ArgClass::Absolute, Editor(AtlEditorKeyword::AtlEditStop), test::Pack(U32(atlId)));
            RunFields(5);
            RunUntil([] { return !CFieldSlices::Busy(); }, 500);
            panel->Set(kOperation, OP_MODE_STOP);
            RunFields(5);
            const std::vector<Bytes> again =
                Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart, AtlEditorKeyword::AtlEdit,
                        int{Cd::ME1}, int{kMemoCo}, 6);
            ASSERT_EQ(again.size(), 1u);
            const std::uint32_t next = ByteReader(again.front()).U32();
            RunFields(5);
            std::uint32_t nextGroup = 0;
            Locked([&] {
                CAdvancedTimeline* edit = CAdvancedTimeline::GetAtlByAtlId(next);
                ASSERT_NE(edit, nullptr);
                CMixDescrObject* made = AddBankGroup(*edit, kTracks);
                ASSERT_NE(made, nullptr);
                nextGroup = made->TrackId();
            });
            const int start = CMixDescrReference::Destroyed();
            panel->Send(ArgClass::Absolute, Editor(AtlEditorKeyword::TrackDelete),
                        test::Pack(U32(next), U32(nextGroup)));
            ASSERT_TRUE(RunUntil(
                [start] {
                    const int gone = start - CMixDescrReference::Destroyed();
                    return CFieldSlices::Busy() && gone > 0 && gone < kTracks;
                },
                50));
        }
        ASSERT_EQ(os::taskDelete(os::taskNameToId("tAtlEditor")), os::OK);
        EXPECT_FALSE(CFieldSlices::Busy());
        RunFields(2);
        Restart(By::Stop);
        EXPECT_EQ(TakePoolGrowth(), "");
        Locked([&] { EXPECT_EQ(CMixDescrNode::CatalogSize(), trees) << "the edits went with the editor"; });
    }
}

// A memory that ends the editor's big edit by its own operation keyword (a cancel) gives the edit's timeline
// back track by track in the slices of the request, and takes its own timeline again: the edit's tracks no
// longer report to the player, every track of the memory's own does.
TEST_F(AtlEditorTest, AMemoryThatCancelsABigEditGivesItsTimelineBackInSlices)
{
    constexpr test::Target kOperation{Cd::ME1, kMemoCo, MemoKeyword::Operation};
    constexpr std::uint8_t kRegister = 5;
    constexpr int kTracks = 1200;
    Locked([] { CMemoStateBuffer::GetInstance(1); });
    const std::vector<Bytes> started =
        Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStart, AtlEditorKeyword::AtlEdit, int{Cd::ME1},
                int{kMemoCo}, int{kRegister});
    ASSERT_EQ(started.size(), 1u);
    const std::uint32_t atlId = ByteReader(started.front()).U32();
    RunFields(5);
    CAdvancedTimeline* edit = nullptr;
    Locked([&] {
        edit = CAdvancedTimeline::GetAtlByAtlId(atlId);
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(AddBankGroup(*edit, kTracks), nullptr);
        ASSERT_EQ(CMemo::GetMemo(Cd::ME1, kMemoCo)->WriteRegister(*edit, kRegister, 0), 0);
    });
    ASSERT_NE(edit, nullptr);
    RunFields(5);
    ASSERT_EQ(panel->Read(kOperation), OP_MODE_ATL);
    const auto player = [] { return CMemo::GetMemo(Cd::ME1, kMemoCo)->Player(); };
    // How many of a timeline's tracks report to the player; asked in a gap too, where the request keeps the
    // lock from this task: the tasks share one thread.
    const auto bound = [&player](const CAdvancedTimeline& timeline) {
        int count = 0;
        for (int n = 0; n < timeline.NumberOfTracks(); ++n) {
            const CSequence* track = timeline.GetTrack(n);
            count += track != nullptr && track->Client() == player() ? 1 : 0;
        }
        return count;
    };
    panel->Send(ArgClass::Absolute, kOperation, int{OP_MODE_CANCEL});
    int partly = 0;
    for (int field = 0; field < 500 && (field < 2 || CFieldSlices::Busy()); ++field) {
        RunFields(1);
        const int held = bound(*edit);
        partly += CFieldSlices::Busy() && held > 0 && held < kTracks + 1 ? 1 : 0;
    }
    EXPECT_GE(partly, 2) << "the edit's tracks let the player go over several fields";
    RunFields(2);
    EXPECT_EQ(panel->Read(kOperation), OP_MODE_STOP);
    Locked([&] {
        EXPECT_FALSE(player()->HasAttachedTimeline());
        EXPECT_EQ(bound(*edit), 0);
        const CAdvancedTimeline* own = player()->GetCurrentTimeline();
        EXPECT_EQ(bound(*own), own->NumberOfTracks());
    });
    EXPECT_TRUE(
        Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStop, AtlEditorKeyword::Error, U32(atlId))
            .empty());
    RunFields(5);
    EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace
}  // namespace mixer
