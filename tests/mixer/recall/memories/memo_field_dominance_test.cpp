// A recall that a panel sends in the field that the field dominance holds it back from is run by the command
// task once its field has come, and goes to air on a dominant field, as one sent in the dominant field does;
// the read of a long register then goes in slices, never inside the field tick. A panel's requests act in the
// order they were sent, also where the first of them is held back: what comes behind a held request waits
// behind it, and answers when it has run.
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/scheduling/command_delay.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/memories/editing/memo_clipboard.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/video/buses/bus_keywords.h"
#include "platform/kernel/clock.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace mixer {
namespace {

using test::ArgClass;
using test::Bytes;
using test::Message;
using test::Pack;
using test::Target;

constexpr _TCmdDestObj kMe1Memo{Cd::ME1, kMemoCo};
constexpr Target kSelect{kMe1Memo, MemoKeyword::Select};
constexpr Target kOperation{kMe1Memo, MemoKeyword::Operation};
constexpr Target kStore{kMe1Memo, MemoKeyword::StoreSnapshot};
constexpr Target kRecall{kMe1Memo, MemoKeyword::RecallSnapshot};
constexpr Target kElement{kMe1Memo, MemoKeyword::SequenceObject};
constexpr Target kUndo{kMe1Memo, MemoKeyword::Undo};
constexpr Target kDelete{kMe1Memo, MemoKeyword::Delete};
constexpr Target kPause{kMe1Memo, MemoKeyword::Pause};
constexpr Target kStopNextKFrame{kMe1Memo, MemoKeyword::StopNextKFrame};
constexpr Target kAutoRecall{kMe1Memo, MemoKeyword::DefMemoAutoRecall};
constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
constexpr Target kFieldDominance{kDefaultAppSettings, AppSettingsKeyword::FieldDominance};
constexpr _TCmdDestObj kDefineMemo{0xFE, 0xFF};
constexpr std::uint8_t kPaste = 7;
constexpr std::uint8_t kInsert = 1;
constexpr std::uint8_t kCutElement = 5;
constexpr std::uint8_t kSnapshotRegister = 6;
constexpr std::uint8_t kTrackRegister = 7;

class MemoFieldDominanceTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
        ASSERT_NE(memo, nullptr);
        panel->Set(kFieldDominance, FIELD_1);
        RunFields(2);
    }

    static bool OnAir(std::uint8_t input)
    {
        return test::OnBoard(test::Map().logME[Cd::ME1].logCrossbar.programSrc) == test::CrossbarCode(input);
    }

    void SetProgram(std::uint8_t input)
    {
        panel->Set(kProgram, input);
        RunFields(2);
    }

    // A track of many keyframes, its first with `first` on program: too long to be read inside a field.
    void StoreLongTrack(std::uint8_t reg, std::uint8_t first, int pairs)
    {
        std::vector<std::unique_ptr<CSeqKeyframe>> looks;
        for (const std::uint8_t input : {std::uint8_t{3}, std::uint8_t{4}}) {
            SetProgram(input);
            Locked([&] {
                looks.push_back(std::make_unique<CSeqKeyframe>(memo, std::uint16_t{1}, std::uint32_t{0}));
                memo->Store(kDefineMemo, looks.back().get(), 1);
            });
        }
        SetProgram(first);
        panel->Event(kStore, reg, 0xFE, 0xFF);
        RunFields(2);
        panel->Set(kSelect, CMemo::MEMO_PRESET, reg);
        panel->Set(kOperation, OP_MODE_EDIT);
        RunFields(2);
        RunUntil([] { return !CFieldSlices::Busy(); });
        ASSERT_EQ(memo->State().operationMode, OP_MODE_EDIT);
        Locked([&] {
            CMemoClipboard* const clipboard = memo->Clipboard(0);
            clipboard->Purge();
            for (int pair = 0; pair < pairs; ++pair) {
                clipboard->Cut(new CSeqTransition(memo, std::uint16_t{10}), 2 * pair);
                clipboard->Cut(new CSeqKeyframe(*looks[static_cast<std::size_t>(pair) % looks.size()]),
                               2 * pair + 1);
            }
        });
        const auto end = static_cast<std::uint16_t>(memo->State().numSeqObjects.Get() - 1);
        panel->Event(kElement, end, kPaste, std::uint8_t{0});
        RunFields(2);
        RunUntil([] { return !CFieldSlices::Busy(); });
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        RunUntil([] { return !CFieldSlices::Busy(); });
        ASSERT_EQ(memo->GetRegisterType(reg), REG_TYPE_SEQUENCE);
    }

    // Sends the recall in the field of that index, and counts the fields until its look is on air.
    int FieldsToAir(std::uint8_t reg, int field, std::uint8_t look)
    {
        RunFields(os::sysClkField() == field ? 2 : 1);
        EXPECT_EQ(os::sysClkField(), field);
        panel->Event(kRecall, reg, 0xFE, 0xFF);
        int fields = 0;
        while (!OnAir(look) && fields < 200) {
            RunFields(1);
            ++fields;
        }
        EXPECT_EQ(os::sysClkField(), 1) << "the look went to air after the tick of the dominant field";
        return fields;
    }

    CMemo* memo = nullptr;
};

TEST_F(MemoFieldDominanceTest, AHeldRecallGoesToAirOnTheDominantFieldThatFollowsIt)
{
    SetProgram(5);
    panel->Event(kStore, kSnapshotRegister, 0xFE, 0xFF);
    RunFields(2);
    // Sent in the dominant field, the recall waits for the next one; held back, it runs on the next one.
    for (const auto& [field, fields] : {std::pair{0, 3}, std::pair{1, 4}}) {
        SetProgram(9);
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        EXPECT_EQ(FieldsToAir(kSnapshotRegister, field, 5), fields) << "sent in field " << field;
    }
}

TEST_F(MemoFieldDominanceTest, AHeldRecallOfALongTrackIsReadInSlicesByTheCommandTask)
{
    StoreLongTrack(kTrackRegister, 6, 60);
    ASSERT_GT(memo->RegisterListEntry(kTrackRegister)->size.Get(), 16U * 1024U);
    panel->Set(kOperation, OP_MODE_STOP);
    RunFields(os::sysClkField() == 1 ? 2 : 1);
    ASSERT_EQ(os::sysClkField(), 1);
    const unsigned sliced = CFieldSlices::Done();
    panel->Event(kRecall, kTrackRegister, 0xFE, 0xFF);
    EXPECT_EQ(memo->State().operationMode, OP_MODE_STOP) << "held for the dominant field";
    RunFields(1);
    RunUntil([] { return !CFieldSlices::Busy(); });
    EXPECT_GT(CFieldSlices::Done(), sliced) << "the read went in slices: never inside the field tick";
    EXPECT_EQ(memo->State().operationMode, OP_MODE_CUT);
    EXPECT_EQ(memo->State().pgmRegisterIndex, kTrackRegister);
    EXPECT_TRUE(TakeErrors().empty());
}

// A STOP is never held back, so it may come before a request that a panel sent ahead of it and that waits
// for the dominant field. It is the operator's latest word: the request held back goes with it, where it ran
// on the dominant field after the STOP and left the memory playing or in an edit.
TEST_F(MemoFieldDominanceTest, AStopTakesAwayTheOperationHeldBackBeforeIt)
{
    StoreLongTrack(kTrackRegister, 6, 2);
    SetProgram(9);
    panel->Event(kStore, kSnapshotRegister, 0xFE, 0xFF);
    RunFields(2);
    for (const auto& [reg, mode] :
         {std::pair{kTrackRegister, OP_MODE_CUT}, std::pair{kTrackRegister, OP_MODE_EDIT},
          std::pair{kSnapshotRegister, OP_MODE_EDIT}}) {
        panel->Set(kSelect, CMemo::MEMO_PRESET, reg);
        RunFields(2);
        RunFields(os::sysClkField() == 1 ? 2 : 1);
        ASSERT_EQ(os::sysClkField(), 1);
        panel->SendRun({{test::ArgClass::Absolute, kOperation, test::Pack(int{mode})},
                        {test::ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_STOP})}});
        RunFields(4);
        RunUntil([] { return !CFieldSlices::Busy(); });
        EXPECT_EQ(memo->State().operationMode, OP_MODE_STOP) << "register " << int{reg} << ", mode " << mode;
        EXPECT_TRUE(OnAir(9)) << "register " << int{reg} << ", mode " << mode;
        // Alone, the request still runs on the dominant field.
        RunFields(os::sysClkField() == 1 ? 2 : 1);
        panel->Set(kOperation, mode);
        EXPECT_EQ(memo->State().operationMode, OP_MODE_STOP) << "held for the dominant field";
        RunFields(2);
        RunUntil([] { return !CFieldSlices::Busy(); });
        EXPECT_EQ(memo->State().operationMode, mode) << "register " << int{reg};
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        RunUntil([] { return !CFieldSlices::Busy(); });
        ASSERT_EQ(memo->State().operationMode, OP_MODE_STOP);
        SetProgram(9);
    }
    EXPECT_TRUE(TakeErrors().empty());
}

// The registers, each with the look that it brings to air first, and the looks around them.
constexpr std::uint8_t kSnapshot = kSnapshotRegister;  // look 5
constexpr std::uint8_t kTrack = kTrackRegister;        // looks 6, then 3 and 4
constexpr std::uint8_t kOther = 8;                     // look 7
constexpr std::uint8_t kSpare = 9;                     // empty
constexpr std::uint8_t kBase = 3;                      // on air at the start
constexpr std::uint8_t kUndone = 9;                    // what an undo brings back
constexpr std::uint8_t kLooks[] = {3, 4, 5, 6, 7, 9};

Message Request(ArgClass argClass, Target target, const Bytes& value)
{
    return {argClass, target, value};
}

Message Select(int side, std::uint8_t reg)
{
    return Request(ArgClass::Absolute, kSelect, Pack(static_cast<std::uint8_t>(side), reg));
}

Message Operation(int mode)
{
    return Request(ArgClass::Absolute, kOperation, Pack(static_cast<std::uint8_t>(mode)));
}

Message Event(Target target, std::uint8_t reg)
{
    return Request(ArgClass::Event, target, Pack(reg, std::uint8_t{0xFE}, std::uint8_t{0xFF}));
}

struct Outcome
{
    int mode = 0;
    int program = 0;
    int preset = 0;
    int onAir = 0;
    std::vector<Bytes> answers;  // to the later request, where it is a read
    std::vector<int> types;      // of the registers above, in their order
    std::vector<unsigned> sizes;

    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Outcome& outcome)
{
    stream << "mode " << outcome.mode << ", program " << outcome.program << ", preset " << outcome.preset
           << ", look " << outcome.onAir << ", registers";
    for (std::size_t index = 0; index < outcome.types.size(); ++index) {
        stream << " " << outcome.types[index] << "/" << outcome.sizes[index];
    }
    stream << ", answers";
    for (const Bytes& answer : outcome.answers) {
        stream << " [";
        for (const std::uint8_t byte : answer) {
            stream << " " << int{byte};
        }
        stream << " ]";
    }
    return stream;
}

struct Pair
{
    const char* name;
    std::vector<Message> before;  // sets the memory up, each in a field of its own
    Message held;
    Message later;
    bool read = false;  // the later request is a read: its answers count
};

class MemoHeldOrderTest : public MemoFieldDominanceTest
{
protected:
    void SetUp() override
    {
        MemoFieldDominanceTest::SetUp();
        // Every recall leaves the define memo as it is, so that every run stores the same objects.
        panel->Set(kAutoRecall, 0);
        RunFields(2);
        StoreTrack();
        Store(kSnapshot, 5);
        Store(kOther, 7);
    }

    static int Look()
    {
        for (const std::uint8_t look : kLooks) {
            if (OnAir(look)) {
                return look;
            }
        }
        return 0;
    }

    // A store that comes behind a request that starts play or an edit is refused, and says so.
    std::vector<std::string> UnexpectedErrors()
    {
        std::vector<std::string> errors = TakeErrors();
        std::erase_if(errors, [](const std::string& error) {
            return error.find("store refused: the memory is in operation mode") != std::string::npos;
        });
        return errors;
    }

    void Settle()
    {
        RunFields(2);
        RunUntil([] { return !CFieldSlices::Busy(); });
    }

    void Store(std::uint8_t reg, std::uint8_t look)
    {
        SetProgram(look);
        panel->Event(kStore, reg, 0xFE, 0xFF);
        Settle();
    }

    void Send(const Message& message) { panel->SendRun({message}); }

    // Looks 6, 3 and 4, with transitions between them.
    void StoreTrack()
    {
        StoreLongTrack(kTrack, 6, 2);
        m_trackSize = memo->RegisterListEntry(kTrack)->size.Get();
    }

    // The same start for every run: stopped, program `kOther` after a cut from look 9, preset `kSnapshot`,
    // look 3 on air, the registers as stored and the spare one empty.
    void Prepare(const std::vector<Message>& before)
    {
        panel->Set(kOperation, OP_MODE_STOP);
        Settle();
        panel->Set(kStopNextKFrame, 0);
        if (memo->GetRegisterType(kSpare) != REG_TYPE_EMPTY) {
            panel->Event(kDelete, kSpare);
        }
        if (memo->RegisterListEntry(kTrack)->size.Get() != m_trackSize) {
            StoreTrack();
        }
        Store(kSnapshot, 5);
        Store(kOther, 7);
        SetProgram(kUndone);
        panel->Set(kSelect, CMemo::MEMO_PROGRAM, kOther);
        RunFields(4);
        panel->Set(kSelect, CMemo::MEMO_PRESET, kSnapshot);
        SetProgram(kBase);
        for (const Message& message : before) {
            Send(message);
            Settle();
        }
        const std::vector<std::string> errors = UnexpectedErrors();
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    }

    Outcome Run(const Pair& pair, bool apart)
    {
        Prepare(pair.before);
        RunFields(os::sysClkField() == 1 ? 2 : 1);
        EXPECT_EQ(os::sysClkField(), 1) << "not the dominant field";
        Send(pair.held);
        if (apart) {
            RunFields(1);
        }
        Outcome outcome;
        if (pair.read) {
            outcome.answers = panel->Ask(pair.later, pair.later.target);
        } else {
            Send(pair.later);
        }
        RunFields(100);
        RunUntil([] { return !CFieldSlices::Busy(); });
        const TMemo& state = memo->State();
        outcome.mode = state.operationMode;
        outcome.program = state.pgmRegisterIndex;
        outcome.preset = state.prstRegisterIndex;
        outcome.onAir = Look();
        for (const std::uint8_t reg : {kSnapshot, kTrack, kOther, kSpare}) {
            outcome.types.push_back(memo->GetRegisterType(reg));
            outcome.sizes.push_back(memo->RegisterListEntry(reg)->size.Get());
        }
        return outcome;
    }

    unsigned m_trackSize = 0;
};

TEST_F(MemoHeldOrderTest, ARequestHeldForItsFieldIsNotOvertakenByALaterOne)
{
    const Message storeSpare = Event(kStore, kSpare);
    const Message cutElement =
        Request(ArgClass::Event, kElement, Pack(std::uint16_t{1}, kCutElement, std::uint8_t{0}));
    const std::vector<Message> presetTrack{Select(CMemo::MEMO_PRESET, kTrack)};
    const std::vector<Message> editTrack{Select(CMemo::MEMO_PRESET, kTrack), Operation(OP_MODE_EDIT)};
    const std::vector<Pair> pairs{
        {"a cut by a select, then a delete of its register",
         {},
         Select(CMemo::MEMO_PROGRAM, kSnapshot),
         Event(kDelete, kSnapshot)},
        {"a play by a select, then a store", {}, Select(CMemo::MEMO_PROGRAM, kTrack), storeSpare},
        {"a play by a select, then a stop", {}, Select(CMemo::MEMO_PROGRAM, kTrack), Operation(OP_MODE_STOP)},
        {"a select, then a read of it",
         {},
         Select(CMemo::MEMO_PRESET, kTrack),
         Request(ArgClass::Read, kSelect, {}),
         true},
        {"a select, then a cut, held too", {}, Select(CMemo::MEMO_PRESET, kTrack), Operation(OP_MODE_CUT)},
        {"a select that ends an edit, then a store", editTrack, Select(CMemo::MEMO_PRESET, kOther),
         storeSpare},
        {"a select that ends an edit, then an element cut", editTrack, Select(CMemo::MEMO_PRESET, kOther),
         cutElement},
        {"a cut that ends an edit, then an element cut", editTrack, Operation(OP_MODE_CUT), cutElement},
        {"a cut of a track, then a store", presetTrack, Operation(OP_MODE_CUT), storeSpare},
        {"a cut of a track, then the halt at the next keyframe", presetTrack, Operation(OP_MODE_CUT),
         Request(ArgClass::Absolute, kStopNextKFrame, Pack(std::uint8_t{1}))},
        {"a cut of a track, then a read of the mode", presetTrack, Operation(OP_MODE_CUT),
         Request(ArgClass::Read, kOperation, {}), true},
        {"an edit, then a store", {}, Operation(OP_MODE_EDIT), storeSpare},
        {"a recall of a track, then a store", {}, Event(kRecall, kTrack), storeSpare},
        {"a recall of a snapshot, then a delete of it",
         {},
         Event(kRecall, kSnapshot),
         Event(kDelete, kSnapshot)},
        {"an undo that stops a play, then a store",
         {Select(CMemo::MEMO_PROGRAM, kTrack)},
         Request(ArgClass::Event, kUndo, {}),
         storeSpare},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        const Outcome together = Run(pair, false);
        const Outcome apart = Run(pair, true);
        EXPECT_EQ(together, apart);
        EXPECT_TRUE(UnexpectedErrors().empty());
    }
}

// Only the latest word of one keyword counts: a later request of the held one's own keyword takes its place,
// where nothing waits between them, and a STOP takes a held operation away.
TEST_F(MemoHeldOrderTest, ALaterRequestOfTheHeldKeywordStillTakesItsPlace)
{
    const std::vector<Pair> pairs{
        {"a cut by a select, then a select of the preset",
         {},
         Select(CMemo::MEMO_PROGRAM, kSnapshot),
         Select(CMemo::MEMO_PRESET, kTrack)},
        {"a cut of a track, then a stop",
         {Select(CMemo::MEMO_PRESET, kTrack)},
         Operation(OP_MODE_CUT),
         Operation(OP_MODE_STOP)},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        const Outcome outcome = Run(pair, false);
        EXPECT_EQ(outcome.mode, OP_MODE_STOP);
        EXPECT_EQ(outcome.program, kOther) << "the held request never ran";
        EXPECT_EQ(outcome.onAir, kBase);
    }
    // With a request between them, the STOP waits its turn: the cut plays, the store is refused, play stops.
    Prepare({Select(CMemo::MEMO_PRESET, kTrack)});
    RunFields(os::sysClkField() == 1 ? 2 : 1);
    panel->SendRun({Operation(OP_MODE_CUT), Event(kStore, kSpare), Operation(OP_MODE_STOP)});
    EXPECT_EQ(memo->State().pgmRegisterIndex, kOther) << "all three wait for the dominant field";
    RunFields(4);
    RunUntil([] { return !CFieldSlices::Busy(); });
    EXPECT_EQ(memo->State().operationMode, OP_MODE_STOP);
    EXPECT_EQ(memo->State().pgmRegisterIndex, kTrack);
    EXPECT_EQ(memo->GetRegisterType(kSpare), REG_TYPE_EMPTY);
    EXPECT_TRUE(UnexpectedErrors().empty());
}

// A continue held for its field ends the wait only there; what comes behind it, a read of the wait too, waits
// and sees the wait ended, while a later continue of its own takes its place.
TEST_F(MemoHeldOrderTest, RequestsBehindAHeldPauseWaitForIt)
{
    constexpr std::uint8_t kWaiting = 10;
    Store(kWaiting, 5);
    panel->Set(kSelect, CMemo::MEMO_PRESET, kWaiting);
    panel->Set(kOperation, OP_MODE_EDIT);
    Settle();
    const auto end = static_cast<std::uint16_t>(memo->State().numSeqObjects.Get() - 1);
    panel->Event(kElement, end, kInsert, SeqObjKind::WaitUser);
    Settle();
    panel->Set(kOperation, OP_MODE_STOP);
    Settle();
    const Message resume = Request(ArgClass::Absolute, kPause, Pack(std::uint8_t{0}));
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "a field apart" : "in one field");
        panel->Set(kSelect, CMemo::MEMO_PRESET, kWaiting);
        panel->Set(kOperation, OP_MODE_CUT);
        ASSERT_TRUE(RunUntil([&] { return memo->State().waitForWhat == WAIT_USER; }, 100));
        RunFields(os::sysClkField() == 1 ? 2 : 1);
        ASSERT_EQ(os::sysClkField(), 1);
        Send(resume);
        EXPECT_EQ(memo->State().waitForWhat, WAIT_USER) << "held for the dominant field";
        if (apart) {
            RunFields(1);
        }
        const std::vector<Bytes> answers = panel->Ask(Request(ArgClass::Read, kPause, {}), kPause);
        ASSERT_FALSE(answers.empty());
        EXPECT_EQ(answers.front().at(0), WAIT_CONTINUE) << "the read came behind the continue";
        EXPECT_EQ(memo->State().waitForWhat, WAIT_CONTINUE);
        panel->Set(kOperation, OP_MODE_STOP);
        Settle();
    }
    // Behind a continue held back, a select and a STOP wait too, and take their turns after it.
    panel->Set(kSelect, CMemo::MEMO_PRESET, kWaiting);
    panel->Set(kOperation, OP_MODE_CUT);
    ASSERT_TRUE(RunUntil([&] { return memo->State().waitForWhat == WAIT_USER; }, 100));
    RunFields(os::sysClkField() == 1 ? 2 : 1);
    panel->SendRun({resume, Select(CMemo::MEMO_PRESET, kSnapshot), Operation(OP_MODE_STOP)});
    EXPECT_EQ(memo->State().operationMode, OP_MODE_CUT) << "the STOP waits behind the continue";
    EXPECT_EQ(memo->State().prstRegisterIndex, kWaiting);
    Settle();
    EXPECT_EQ(memo->State().waitForWhat, WAIT_CONTINUE);
    EXPECT_EQ(memo->State().operationMode, OP_MODE_STOP);
    EXPECT_EQ(memo->State().prstRegisterIndex, kSnapshot);
    EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace
}  // namespace mixer
