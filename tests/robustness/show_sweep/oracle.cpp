// What play shows: after a tape motion, a memory's bank must show what the same register shows when it is
// played to that position. A second frame, in a process of its own, plays the register for the sweep, so
// that the sweep's own frame goes on exactly as the steps leave it.
//
// The second frame gets the memory's folder as the sweep's frame held it when the play began, and the
// memory's define memo. It plays the register from a stop to the timecode where the sweep's memory stands:
// forward by a goto from the stop, which starts the register from its beginning and runs it on to the time
// (to the frame, and a step on to a second field), and backwards by a reverse play from its end, field by
// field until the time comes (a field that the play passes over tells nothing), continuing at once each wait
// that has no time of its own, which holds the time where it stands, and letting each wait for a time run
// out with the time, which a continue would cut short. It reads the bank there: the goto stands, and the
// reverse play, which runs on, is read in the field it comes to the time, all its parts asked at once (its
// start from the stop may come a field or two late). It plays twice, from two different pictures of the
// bank: what differs between the two is not the register's to decide (an object that the define memo or the
// keyframes leave out, the way into the first keyframe from the picture that stood), and is not compared.
//
// The exceptions that the frame makes on purpose:
// - a memory that the operators or another memory touched while it played shows what they made of it, so a
//   play is watched only from its start from a stop, and only until something else touches its bank;
// - the two directions of play name the sides of a transition the other way round, and both put the same
//   picture on air: a tape that stands (a goto, a step, a hold, a halt at a keyframe, a continue) may show
//   either, a tape that plays shows its own direction's, also while a wait holds it; the memory's tape
//   status tells the one from the other in cut and auto, where the memory keeps it (a fade may show either),
//   and a run that a select started in real time tells play throughout: a tape motion on such a run sets
//   the player's speed and may leave the status saying so, but the run goes on the way it started, which
//   is the player's own direction; a run in real time whose time goes against that way has turned round,
//   and is a finding (unless a trigger drives its memory, which may stop and start it within a step); a
//   tape told to run back past the place where its run began, where steps or a goto left it ahead of
//   anything its register sets (behind a wait for a time at the start, say), cannot move: its track keeps
//   its way, and the tape stands as it stood, whatever its status says; a register without an end (a wait
//   for the operator) that a tape ran back past its start stands the day before, on the picture of its
//   start, at a time that a play backwards from its end, which counts back from 00:00:00:00 too, reaches at
//   another place: it is not judged there, nor anywhere later in that play, whose motions count from where
//   its run began (a goto from there to a time of the register goes back to that place); anywhere else the
//   tape time that a run in real time or an auto run tells, from its start on, is the field where its track
//   stands, and one that stands a field or more away from it is a finding;
// - a tape that waits at its very start, ahead of its first keyframe, shows the picture that stood when
//   play began, where a goto to that time goes on through the keyframe; a play that a wait holds further on
//   shows what the elements before the wait left, where a goto to its time lets the wait through and plays
//   what comes after it there (a keyframe at the wait's own time, a cut to one, a transition that begins
//   there or has begun), so there the second frame's forward play is no goto: it plays the register from its
//   start, as a tape or in real time as the memory played, continuing every other wait that has no time of
//   its own and letting waits for a time run out, until the same wait holds it at the time; where such a
//   wait stands behind a transition, with nothing but waits, triggers and loops that take no time between
//   the two and the keyframe after them, the transition took that keyframe at its end, and the buses and
//   the key that the wait holds are held to a goto onto the keyframe as well; a halt at a keyframe holds play
//   on the keyframe, ahead of the transition after it, which a goto to that time prepares, and which then
//   puts the keyframe after it on preset, also at its very start, and a play backwards comes there from that
//   transition too: a play halted so, with a transition from there on, is not judged;
// - on the way into the first keyframe the transition runs from the picture that stood, whose next-transition
//   selection, background interpolation and keyers decide whether it runs as a whole, and which the two
//   pictures do not hold (the first keyframe, for the transition, is the first that holds it: keyframes that
//   leave it out before that one leave it as it stood, and a backward play there keeps what the keyframe
//   after them left): a tape there is not compared, unless forward play started it from a stop and no other
//   motion has moved it since (after a goto, a step or a turn the transition starts again from what is on
//   air at that moment, part of the way, and what it then takes whole or part by part depends on that
//   picture, which neither of the second frame's is), and such a tape, as a run in real time, is held to the
//   transitions that can run from the amount that stood, or an edge, to what play shows on the keyframe, or
//   an edge, along the transition's own curve (where another keyframe at the same time puts a mix of its
//   own on air, the transition still runs towards the mix that the first keyframe records); one that ran as a
//   whole ends at an edge where play shows the keyframe's mix, and the bank keeps the edge after the
//   keyframe, and the transition that follows starts from it: up to the next keyframe, an edge there and any
//   amount on that transition pass, until the memory has stood on the next keyframe or beyond, from where
//   steps or a play backwards take that transition back from the keyframe as play does (a goto, which may
//   take the memory from its start again, or a stand ahead of the first keyframe loosens it once more);
//   backwards from the end the keyframes after the last one that holds the transition leave it as it stood in
//   the same way, and the way back into that keyframe runs from there: a play begun backwards that runs
//   straight there, in real time or as a tape that a reverse play started, keeps the amount that stood up to
//   the transition behind that keyframe and is held there to the transitions that can run from it, or an
//   edge, to what play shows on the keyframe, or an edge (where a plain transition alone stands between the
//   keyframe and the next, and neither a loop nor another register played as a sequence comes after it); any
//   other play begun backwards has its transition amount judged again only once it has stood on that keyframe
//   or before it;
// - an auto run plays as a tape at the speed that fits its sequence into the auto time, and may stand between
//   two fields of its time; a wait holds it for ticks while its time runs on at that speed, so that after a
//   wait its elements no longer start at their own times, late by a part of a field that the second frame,
//   which stands at whole fields, cannot play: it is judged only until it comes to its first wait in its own
//   direction, forward or backwards (a run backwards, from the end, not at all where a wait lies in a loop);
//   a tape motion on it, or an auto run of a snapshot (whose transition takes the auto time), is not watched;
//   an auto run that stands inside its time through two fields or more that its memory played, where its
//   status says it plays and no wait or pause holds it, has frozen on air, and is a finding
//   (FRAME_SHOW_AUTO_STANDS=0 leaves that out); a field in which a request in slices held the memory's play
//   still is not counted, which a listener to the field tick tells, since the sweep's reads wait for the
//   request's end and never see a hold, wherever it began or ended between two samples;
// - a fade that the lever or the operation begins from a stop goes where the lever takes it, and a tape
//   motion leaves it where it stands, so such a play is not watched;
// - a register whose sequence holds a trigger that moves or recalls a memory, or another register played as
//   a sequence, plays differently as a tape and as a cut, and is not judged;
// - nor is one with a loop that goes round more than once about nothing that takes time: a tape or a run goes
//   round it a pass a field, where a goto passes it within one, so what follows it comes later to the tape;
// - the transition is judged by how far it has gone on air, not by where its lever stands: a recall sets the
//   lever from the fader, and a keyframe whose transition the bank already holds is not recalled;
// - a continue that cuts a wait short starts the next element at once while the time runs on from the wait,
//   so a play that was continued is not judged while it runs; one that cut a wait for a time short stays
//   ahead of its time by what it cut off, also where a step or a goto leaves it standing and after a move
//   back, and is judged no more.
//
// A tape that runs a field a field is judged too, by how far its bank's transition has gone, read in the very
// field of its time (the panel's reads of the picture take a field each), against a play to that time that
// stands there, forward and backwards alike; FRAME_SHOW_REVERSE_AMOUNT=0 leaves the backward runs out. A run
// that a select or the operation keyword started plays in real time, and squeezes a transition that it came
// to late so that it still ends on time: on a transition it is held, in the field of its time and in the
// field where the read of the picture ends, to what such a transition shows (late_transition.cpp), against
// the transition as a play that stands shows it field by field; elsewhere to what that play shows at the
// time. In the field of a keyframe a tape that runs backwards shows the transition behind the keyframe at its
// far end, where forward play shows the keyframe with the mix it holds (the lever part of the way, or none):
// either passes there. The sweep's clock never moves within a memory's step of play (the virtual clock's
// time moves only while every task waits, and its stress mode lets a tick in only at the least urgent ready
// task), so a run's transition is squeezed only for coming late: the further squeeze for a step that takes
// real ticks is held by the play engine's own tests.
#include "show_sweep.h"

#include "elements.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequencer.h"
#include "mixer/recall/sequences/structure/seq_extern_sequence.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/transitions/seq_trans_s_linear.h"
#include "mixer/recall/sequences/triggers/seq_trigger.h"
#include "mixer/storage/files/disk_buffer.h"
#include "mixer/transport/vtr_keywords.h"
#include "mixer/video/transition/object/transi.h"
#include "mixer/video/transition/state/transi_state.h"
#include "platform/kernel/clock.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mixer::show {

namespace {

// A little stream of lengths and bytes between the two processes.
class Wire
{
public:
    Wire() = default;
    explicit Wire(std::string bytes) : m_bytes(std::move(bytes)) {}

    void Put(const std::string& text)
    {
        PutNumber(static_cast<std::uint32_t>(text.size()));
        m_bytes += text;
    }
    void Put(const Bytes& bytes) { Put(std::string(bytes.begin(), bytes.end())); }
    void PutNumber(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8) {
            m_bytes.push_back(static_cast<char>(value >> shift & 0xFF));
        }
    }

    std::uint32_t TakeNumber()
    {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32 && m_at < m_bytes.size(); shift += 8) {
            value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(m_bytes[m_at++])) << shift;
        }
        return value;
    }
    std::string Take()
    {
        const std::size_t size = std::min<std::size_t>(TakeNumber(), m_bytes.size() - m_at);
        std::string text = m_bytes.substr(m_at, size);
        m_at += size;
        return text;
    }
    Bytes TakeBytes()
    {
        const std::string text = Take();
        return Bytes(text.begin(), text.end());
    }

    const std::string& Data() const { return m_bytes; }

private:
    std::string m_bytes;
    std::size_t m_at = 0;
};

bool WriteWhole(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool ReadWhole(int fd, std::string& bytes, std::size_t size)
{
    bytes.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t read = ::read(fd, bytes.data() + done, size - done);
        if (read <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(read);
    }
    return true;
}

bool SendMessage(int fd, const Wire& wire)
{
    Wire length;
    length.PutNumber(static_cast<std::uint32_t>(wire.Data().size()));
    return WriteWhole(fd, length.Data()) && WriteWhole(fd, wire.Data());
}

std::optional<Wire> ReceiveMessage(int fd)
{
    std::string head;
    if (!ReadWhole(fd, head, 4)) {
        return std::nullopt;
    }
    const std::uint32_t size = Wire(head).TakeNumber();
    std::string body;
    if (!ReadWhole(fd, body, size)) {
        return std::nullopt;
    }
    return Wire(std::move(body));
}

// The parts of a bank's picture that the oracle compares. The transition is how far the bank's whole
// transition has gone, as it goes on air: the lever's own value is not the register's to decide, since a
// recall sets it from where the fader stands, and a keyframe whose transition the bank holds already is not
// recalled at all, which leaves the lever where it was.
constexpr int kParts = 4;
constexpr const char* kPartNames[kParts] = {"program", "preset", "key 1 opacity", "transition"};
constexpr int kTransitionPart = 3;

// Where a part is read; for the transition, its lever, which is also how a start picture sets it.
Target PartTarget(std::uint8_t bank, int part)
{
    switch (part) {
    case 0:
        return Target{bank, BankCo::Crossbar, 1};
    case 1:
        return Target{bank, BankCo::Crossbar, 2};
    case 2:
        return Target{bank, BankCo::Key1, 0x0d};
    default:
        return Target{bank, BankCo::Transi, 0x0d};
    }
}

std::array<Bytes, kParts> ReadPicture(TestPanel& who, std::uint8_t bank)
{
    std::array<Bytes, kParts> picture;
    for (int part = 0; part < kParts; ++part) {
        const std::vector<Bytes> answers = who.ReadAll(PartTarget(bank, part));
        picture[static_cast<std::size_t>(part)] = answers.empty() ? Bytes{0xEE} : answers.front();
    }
    // The lever is read as a panel reads it, so that a picture takes the fields it always took, but what is
    // judged is the amount on air.
    std::int16_t amount = 0;
    test::FrameTest::Locked([bank, &amount] { amount = static_cast<std::int16_t>(TransitionAmount(bank)); });
    picture[kTransitionPart] = {static_cast<std::uint8_t>(amount & 0xFF),
                                static_cast<std::uint8_t>(static_cast<std::uint16_t>(amount) >> 8)};
    return picture;
}

// The picture of the one field in which play stands at the time, for a play that runs on: the reads go out
// in one datagram, so that the frame answers them all in the field they were asked in, and the transition
// is the amount of that field. Read one after the other, each part would come a field later than the one
// before, and a reverse play would show its key or its mix some fields past the time.
std::array<Bytes, kParts> ReadPictureOfTheField(TestPanel& who, std::uint8_t bank, int amount)
{
    std::array<Bytes, kParts> picture;
    std::vector<Message> reads;
    for (int part = 0; part < kTransitionPart; ++part) {
        reads.push_back(Message{ArgClass::Read, PartTarget(bank, part), {}});
    }
    const std::size_t first = who.Heard().size();
    const auto answered = [&who, &picture, first, bank] {
        int found = 0;
        for (int part = 0; part < kTransitionPart; ++part) {
            Bytes& bytes = picture[static_cast<std::size_t>(part)];
            bytes.clear();
            for (std::size_t i = first; i < who.Heard().size() && bytes.empty(); ++i) {
                const Message& heard = who.Heard()[i];
                if (heard.target == PartTarget(bank, part) && !heard.multicast) {
                    bytes = heard.value;
                }
            }
            found += bytes.empty() ? 0 : 1;
        }
        return found == kTransitionPart;
    };
    who.SendRun(reads);
    test::FrameTest::RunUntil(answered, TestPanel::kPatience);
    for (int part = 0; part < kTransitionPart; ++part) {
        if (picture[static_cast<std::size_t>(part)].empty()) {
            picture[static_cast<std::size_t>(part)] = Bytes{0xEE};
        }
    }
    picture[kTransitionPart] = {static_cast<std::uint8_t>(amount & 0xFF),
                                static_cast<std::uint8_t>(static_cast<std::uint16_t>(amount) >> 8)};
    return picture;
}

// Whether the bank shows a part as play shows it. A transition that a tape turned round may round its amount
// the other way, by one; and as for a tape that runs, in the field of a keyframe, or where play shows the
// transition at an end, a tape that ran backwards may stand at the far end of the transition on the other
// side.
bool ShowsAlike(int part, const Bytes& shown, const Bytes& played, bool onKeyframe)
{
    if (part != kTransitionPart || shown.size() != 2 || played.size() != 2) {
        return shown == played;
    }
    const auto amount = [](const Bytes& bytes) {
        return static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
    };
    const auto edge = [](int value) { return value == VC_AMOUNT_MIN || value == VC_AMOUNT_MAX; };
    const int bank = amount(shown);
    const int play = amount(played);
    return std::abs(bank - play) <= 1 || (edge(bank) && (onKeyframe || edge(play)));
}

std::string HexBytes(const Bytes& bytes)
{
    std::string text;
    for (const std::uint8_t byte : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%02x", byte);
        text += (text.empty() ? "" : " ") + std::string(two);
    }
    return text;
}

std::string TimeText(const BcdTime& tc)
{
    char text[24];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x", tc[0], tc[1], tc[2] & 0x7F, tc[3]);
    return std::string(text) + ((tc[2] & 0x80) != 0 ? " second field" : "");
}

// How a memory stands, and the amount of its bank's transition, all of one field.
struct Memory
{
    std::uint8_t mode = OP_MODE_STOP;
    BcdTime tc{};
    // The tape status, and which way it says that the tape runs: 1 forward, -1 backwards, 0 standing.
    std::uint8_t status = VTRCTL_STOP;
    int travel = 0;
    int preset = -1;
    bool tape = false;
    bool waiting = false;
    std::uint8_t awaited = 0;
    int amount = 0;
    // Played in real time (a select or the operation keyword started it in cut or auto), not as a tape.
    bool realTime = false;
    // Where the play's cursor stands in the memory's time, in fields and their parts, and how many fields of
    // that time a tick plays: one in cut, the sequence's length over the auto time in auto.
    double position = 0.0;
    double rate = 1.0;
    // The way the player runs the memory's time: 1 forward, -1 backwards. A run in real time keeps the way
    // it started in, whatever a tape motion writes into the tape status since.
    int played = 1;
    // The length of what it plays, in fields (kNone where it has no end).
    std::uint32_t total = kNone;
    // The player runs as a tape, whatever the mode.
    bool tapeMode = false;
    std::uint8_t presetType = REG_TYPE_EMPTY;
};

// The way a tape runs by its status; the device part's jog counts as standing, as the memory takes it.
int Travel(std::uint8_t status)
{
    switch (status) {
    case VTRCTL_PLAY:
    case VTRCTL_FAST_FORWARD:
        return 1;
    case VTRCTL_REV_PLAY:
    case VTRCTL_REWIND:
        return -1;
    default:
        return 0;
    }
}

Memory MemoryOf(std::uint8_t bank);

// The directions of play that a memory's picture is held to: a tape that plays shows its own direction's
// picture, also while a wait holds it, and one that stands may show either. The tape status says which for
// a tape; a run in real time goes the way it started, and a tape motion on it changes its speed and so the
// status that the memory reports, but not the way it runs.
std::vector<int> DirectionsToJudge(const Memory& memory)
{
    const int travel = memory.realTime ? memory.played : memory.travel;
    if (travel > 0) {
        return {0};
    }
    if (travel < 0) {
        return {1};
    }
    return {0, 1};
}

Memory MemoryOf(std::uint8_t bank)
{
    Memory memory;
    test::FrameTest::Locked([bank, &memory] {
        if (CMemo* memo = CMemo::GetMemo(bank, kMemoCo)) {
            const TMemo& state = memo->State();
            memory.mode = state.operationMode;
            memory.tc = state.vtrCtl.tc;
            memory.status = state.vtrCtl.tmcState;
            // The memory keeps its tape status up only while it plays in cut or auto; a fade goes where its
            // lever or its run to the next keyframe takes it, whatever the status still says.
            memory.travel = state.operationMode == OP_MODE_CUT || state.operationMode == OP_MODE_AUTO
                                ? Travel(memory.status)
                                : 0;
            memory.preset = state.prstRegisterIndex;
            memory.tape = memo->GetCurrentTMCStatus() != 0;
            memory.waiting = state.waitStatus == WAIT_STATE_WAITING;
            memory.awaited = state.waitForWhat;
            memory.realTime =
                (memory.mode == OP_MODE_CUT || memory.mode == OP_MODE_AUTO) && !memo->TapeControl();
            memory.presetType = state.prstRegisterType;
            const CSequencer* player = memo->Player();
            memory.tapeMode = player != nullptr && player->TapeMode();
            const CAdvancedTimeline* timeline = player == nullptr ? nullptr : player->GetCurrentTimeline();
            if (const CSequence* track = timeline == nullptr ? nullptr : timeline->GetTrack(-1)) {
                memory.played = track->TimecodeDirection();
                memory.total = track->Eot();
                memory.position = track->CursorTimeFields() + track->CursorFraction().Raw() / 4294967296.0;
                // An auto run plays as a tape at the speed that fits the sequence into the auto time, in
                // 256ths of the normal speed; without the tape it scales its ticks to that time.
                const std::uint32_t length = track->PlayLength();
                if (memory.mode == OP_MODE_AUTO && memory.tapeMode) {
                    memory.rate = std::abs(track->TapeSpeed()) / 256.0;
                } else if (memory.mode == OP_MODE_AUTO && length != 0 && length != track->Eot()) {
                    memory.rate = static_cast<double>(track->Eot()) / length;
                }
                // A tape told to run back past the place where its run began, where steps or a goto left it
                // ahead of anything its register sets, cannot move: its track has nothing to turn round from
                // and keeps its way, and the tape stands as it stood, whatever its status says.
                if (memory.travel != 0 && memory.tapeMode && !track->HasPlayedAnElement() &&
                    track->TimecodeDirection() != memory.travel) {
                    memory.travel = 0;
                }
            }
        }
        memory.amount = TransitionAmount(bank);
    });
    return memory;
}

int Fields(const BcdTime& tc)
{
    return static_cast<int>(TBinaryTime(tc).Fields());
}

// A time of the day before: a register without an end, played back past its start, and played backwards
// from its end, counts its time back from 00:00:00:00 into it.
bool DayBefore(const BcdTime& tc)
{
    return tc[0] >= 0x12;
}

// Whether play in `direction` sets the bank's transition at the element: a keyframe that holds the
// transition, not marked to be passed over going that way. A keyframe that leaves the transition out leaves
// it as it stood, so for the transition the first keyframe of what a memory plays is the first that holds it,
// and the way into that one runs from the picture that stood when play began, however many keyframes of
// other objects come before it; backwards from the end the same holds of the last one. A dataframe that is
// not a keyframe of its own is taken to hold it.
bool SetsTransition(const CSequenceObject& element, std::uint8_t bank,
                    EPlayDirection direction = PLAY_FORWARD)
{
    if (!element.IsKeyframe()) {
        return false;
    }
    const auto* keyframe = dynamic_cast<const CSeqKeyframe*>(&element);
    if (keyframe == nullptr) {
        return true;
    }
    const std::uint32_t passedOver = direction == PLAY_FORWARD ? kForwardMark : kReverseMark;
    const std::uint8_t* const entry = keyframe->OwnEntry(_TCmdDestObj{bank, BankCo::Transi});
    return entry != nullptr && KeyframeEntry::Length(entry) != 0 &&
           (KeyframeEntry::Marks(entry) & passedOver) == 0;
}

// The track of what the memory plays; nothing where it has none.
const CSequence* PlayedTrack(const CMemo* memo)
{
    const CSequencer* player = memo == nullptr ? nullptr : memo->Player();
    const CAdvancedTimeline* timeline = player == nullptr ? nullptr : player->GetCurrentTimeline();
    return timeline == nullptr ? nullptr : timeline->GetTrack(-1);
}

// The field of the memory's time at which play comes to the first keyframe of what it plays that sets the
// bank's transition; -1 when the track holds none.
int FirstKeyframeField(std::uint8_t bank)
{
    int field = -1;
    test::FrameTest::Locked([bank, &field] {
        const CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
        const CSequence* track = PlayedTrack(memo);
        for (const CSequenceObject* element = track == nullptr ? nullptr : track->GetFirstObject();
             element != nullptr && field < 0; element = element->GetNextObject(0)) {
            if (SetsTransition(*element, bank)) {
                field = static_cast<int>(element->GetAbsoluteTime());
            }
        }
    });
    return field;
}

// The field at which a play backwards from the end comes to the last keyframe that sets the bank's
// transition, where keyframes after it leave the transition out: until it comes there, that play shows the
// transition as it stood when it began. Nothing where the last keyframe sets it, since a play backwards
// starts on that one, or where none does, since then the transition is never the register's.
std::optional<int> LastKeyframeBehindOthers(std::uint8_t bank)
{
    std::optional<int> field;
    test::FrameTest::Locked([bank, &field] {
        const CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
        const CSequence* track = PlayedTrack(memo);
        bool keyframeAfter = false;
        for (const CSequenceObject* element = track == nullptr ? nullptr : track->GetFirstObject();
             element != nullptr; element = element->GetNextObject(0)) {
            if (SetsTransition(*element, bank, PLAY_REVERSE)) {
                field = static_cast<int>(element->GetAbsoluteTime());
                keyframeAfter = false;
            } else if (element->IsKeyframe()) {
                keyframeAfter = true;
            }
        }
        if (!keyframeAfter) {
            field.reset();
        }
    });
    return field;
}

// The waits of what the memory plays, in the order of the track.
std::vector<WaitSpan> WaitsOf(std::uint8_t bank)
{
    std::vector<WaitSpan> waits;
    test::FrameTest::Locked([bank, &waits] {
        CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
        const CSequence* track = PlayedTrack(memo);
        int loops = 0;
        for (const CSequenceObject* element = track == nullptr ? nullptr : track->GetFirstObject();
             element != nullptr; element = element->GetNextObject(0)) {
            if (element->IsLoopBegin(PLAY_FORWARD)) {
                ++loops;
            } else if (element->IsLoopEnd(PLAY_FORWARD)) {
                loops = std::max(0, loops - 1);
            }
            if (!element->IsWait()) {
                continue;
            }
            // A wait with no time of its own holds an auto run only as long as something outside does.
            const std::uint32_t duration = element->GetDuration(memo);
            const int length = duration == kNone ? 0 : 2 * static_cast<int>(duration);
            waits.push_back(WaitSpan{static_cast<int>(element->GetAbsoluteTime()), length, loops > 0});
        }
    });
    return waits;
}

// The transition in front of the first keyframe of what the memory plays.
std::optional<CurveTransition> FirstTransitionOf(std::uint8_t bank)
{
    std::optional<CurveTransition> first;
    test::FrameTest::Locked([bank, &first] {
        CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
        const CSequence* track = PlayedTrack(memo);
        for (const CSequenceObject* element = track == nullptr ? nullptr : track->GetFirstObject();
             element != nullptr && !SetsTransition(*element, bank); element = element->GetNextObject(0)) {
            if (element->IsTransition()) {
                first = CurveTransition{static_cast<int>(element->GetAbsoluteTime()),
                                        2 * static_cast<int>(element->GetDuration(memo)),
                                        dynamic_cast<const CSeqTranSLinear*>(element) != nullptr};
            }
        }
    });
    return first;
}

// The transition behind the last keyframe of what the memory plays that sets the bank's transition, where
// keyframes after it leave the transition out: a play backwards from the end takes the way back into that
// keyframe on it, from the picture that stood. Nothing where anything else than transitions stands between
// that keyframe and the next, where more than one of them has a length, or where a loop or another register
// played as a sequence comes after the keyframe, since then the times of the track are not those at which
// the play comes to its elements.
std::optional<CurveTransition> LastTransitionOf(std::uint8_t bank)
{
    std::optional<CurveTransition> last;
    test::FrameTest::Locked([bank, &last] {
        CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
        const CSequence* track = PlayedTrack(memo);
        const CSequenceObject* keyframe = nullptr;
        for (const CSequenceObject* element = track == nullptr ? nullptr : track->GetFirstObject();
             element != nullptr; element = element->GetNextObject(0)) {
            if (SetsTransition(*element, bank, PLAY_REVERSE)) {
                keyframe = element;
            }
        }
        if (keyframe == nullptr) {
            return;
        }
        int withLength = 0;
        bool plain = true;
        bool reachedNext = false;
        for (const CSequenceObject* element = keyframe->GetNextObject(0); element != nullptr;
             element = element->GetNextObject(0)) {
            if (element->IsLoopBegin(PLAY_FORWARD) || element->IsLoopEnd(PLAY_FORWARD) ||
                dynamic_cast<const CSeqExternSequence*>(element) != nullptr) {
                return;
            }
            if (reachedNext) {
                continue;
            }
            if (element->IsKeyframe()) {
                reachedNext = true;
            } else if (!element->IsTransition()) {
                plain = false;
            } else if (element->GetDuration(memo) != 0) {
                ++withLength;
                last = CurveTransition{static_cast<int>(element->GetAbsoluteTime()),
                                       2 * static_cast<int>(element->GetDuration(memo)),
                                       dynamic_cast<const CSeqTranSLinear*>(element) != nullptr};
            }
        }
        if (!plain || !reachedNext || withLength != 1) {
            last.reset();
        }
    });
    return last;
}

// The first keyframe of what the memory plays, and the one after it; what play shows on it is left to the
// caller.
FirstKeyframe FirstKeyframeOf(std::uint8_t bank)
{
    FirstKeyframe first;
    test::FrameTest::Locked([bank, &first] {
        CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
        const CSequence* track = PlayedTrack(memo);
        bool transition = false;
        for (const CSequenceObject* element = track == nullptr ? nullptr : track->GetFirstObject();
             element != nullptr; element = element->GetNextObject(0)) {
            if (element->IsTransition() && first.field < 0) {
                transition = transition || element->GetDuration(memo) != 0;
            } else if (SetsTransition(*element, bank) && first.field < 0) {
                first.field = static_cast<int>(element->GetAbsoluteTime());
                first.transitionInto = transition;
            } else if (SetsTransition(*element, bank)) {
                first.next = static_cast<int>(element->GetAbsoluteTime());
                return;
            }
        }
    });
    return first;
}

// The transition's amount, field by field, from `begin` to `end` and on to the keyframe after it, which
// shows `keyframe`.
TransitionSpan CurveSpan(const CurveTransition& transition, int begin, int end, int keyframe)
{
    TransitionSpan span{transition.start, {}, transition.sShaped};
    for (int field = 0; field < transition.length; ++field) {
        const double x = static_cast<double>(field) / transition.length;
        const double factor = TransitionCurve(transition.sShaped, x);
        span.amounts.push_back(static_cast<int>(std::lround(begin + (end - begin) * factor)));
    }
    span.amounts.push_back(keyframe);
    return span;
}

// The mix of the bank's transition that a keyframe records itself: the amount of the whole transition in
// its own entry for the bank's transition. Nothing where it has no such entry, or one too short to hold it.
std::optional<int> OwnMix(const CSeqKeyframe& keyframe, std::uint8_t bank)
{
    const std::uint8_t* const entry = keyframe.OwnEntry(_TCmdDestObj{bank, BankCo::Transi});
    constexpr std::size_t kAt =
        offsetof(_TTransi, videoComponentAmount) + sizeof(Le<Amount>) * static_cast<std::size_t>(Comp::Whole);
    if (entry == nullptr || KeyframeEntry::Length(entry) < kAt + sizeof(Le<Amount>)) {
        return std::nullopt;
    }
    Le<Amount> amount;
    std::memcpy(&amount, entry + KeyframeEntry::HeadSize + kAt, sizeof amount);
    return amount.Get();
}

// The mix of the bank's transition that the first keyframe of what the memory plays holds itself, where
// another keyframe that holds the transition comes at the same time: play shows that one's mix there, but
// the way into the first keyframe runs towards the first one's. Nothing where no other keyframe comes then,
// or the first one's record does not reach the amount.
std::optional<int> FirstKeyframeOwnMix(std::uint8_t bank)
{
    std::optional<int> mix;
    test::FrameTest::Locked([bank, &mix] {
        CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
        const CSequencer* player = memo == nullptr ? nullptr : memo->Player();
        const CAdvancedTimeline* timeline = player == nullptr ? nullptr : player->GetCurrentTimeline();
        const CSequence* track = timeline == nullptr ? nullptr : timeline->GetTrack(-1);
        const CSequenceObject* first = nullptr;
        for (const CSequenceObject* element = track == nullptr ? nullptr : track->GetFirstObject();
             element != nullptr; element = element->GetNextObject(0)) {
            if (!SetsTransition(*element, bank)) {
                continue;
            }
            if (first == nullptr) {
                first = element;
                continue;
            }
            const auto* keyframe = dynamic_cast<const CSeqKeyframe*>(first);
            if (element->GetAbsoluteTime() != first->GetAbsoluteTime() || keyframe == nullptr) {
                return;
            }
            mix = OwnMix(*keyframe, bank);
            return;
        }
    });
    return mix;
}

// Whether a keyframe of what the memory plays starts at the field of its time.
bool KeyframeAt(std::uint8_t bank, int field)
{
    bool at = false;
    test::FrameTest::Locked([bank, field, &at] {
        const CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
        const CSequence* track = PlayedTrack(memo);
        for (const CSequenceObject* element = track == nullptr ? nullptr : track->GetFirstObject();
             element != nullptr && !at; element = element->GetNextObject(0)) {
            at = element->IsKeyframe() && static_cast<int>(element->GetAbsoluteTime()) == field;
        }
    });
    return at;
}

// The second frame's span of a transition, as `PutSpan` puts it.
TransitionSpan TakeSpan(Wire& answer)
{
    TransitionSpan span;
    span.start = static_cast<int>(answer.TakeNumber());
    span.sShaped = answer.TakeNumber() != 0;
    for (std::uint32_t count = answer.TakeNumber(); count > 0 && span.amounts.size() < 0x10000; --count) {
        span.amounts.push_back(static_cast<std::int32_t>(answer.TakeNumber()));
    }
    return span;
}

// How the second frame plays a register to a time: forward or backwards, or forward with the transition
// that stands there, field by field, or forward as a play that a wait holds there.
enum class PlayDirection : std::uint32_t
{
    Forward,
    Backwards,
    ForwardWithSpan,
    ForwardHeld,
};

// What the second frame tells of the transition that stands at a time.
enum class SpanAnswer : std::uint32_t
{
    NoTransition,
    Span,
    Untold,
};

// A transition that play stands on: its start in the memory's time and its length, in fields, and whether it
// runs S-shaped. A length of 0 stands for one whose start play does not tell, in a later pass of a loop.
struct StandingTransition
{
    int start = 0;
    int length = 0;
    bool sShaped = false;
    bool operator==(const StandingTransition&) const = default;
};

// The transition that the bank's memory stands on at the field `field` of its time, if any.
std::optional<StandingTransition> TransitionStandingAt(std::uint8_t bank, int field)
{
    std::optional<StandingTransition> standing;
    test::FrameTest::Locked([bank, field, &standing] {
        CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
        if (memo == nullptr) {
            return;
        }
        const CSequence* track = PlayedTrack(memo);
        const CSequenceObject* element = track == nullptr ? nullptr : track->GetActualObject();
        if (element == nullptr || !element->IsTransition() || !element->Executing()) {
            return;
        }
        StandingTransition transition{static_cast<int>(element->GetAbsoluteTime()),
                                      2 * static_cast<int>(element->GetDuration(memo)),
                                      dynamic_cast<const CSeqTranSLinear*>(element) != nullptr};
        if (field < transition.start || field >= transition.start + transition.length) {
            transition = {field, 0};
        }
        standing = transition;
    });
    return standing;
}

// The place in the track of the wait that holds the bank's memory, counted from its first element; -1 where
// no wait holds it.
int HoldingWaitIndex(std::uint8_t bank)
{
    int index = -1;
    test::FrameTest::Locked([bank, &index] {
        CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
        const CSequence* track = PlayedTrack(memo);
        const CSequenceObject* wait = track == nullptr ? nullptr : track->GetActualObject();
        if (wait == nullptr || !wait->IsWait() || !wait->Waiting()) {
            return;
        }
        int at = 0;
        for (const CSequenceObject* element = track->GetFirstObject(); element != nullptr;
             element = element->GetNextObject(0), ++at) {
            if (element == wait) {
                index = at;
                return;
            }
        }
    });
    return index;
}

// The first keyframe or transition after the wait that holds the bank's memory, if a wait holds it, or after
// the keyframe that it halted at.
std::optional<AfterWait> AfterHoldingWait(std::uint8_t bank)
{
    std::optional<AfterWait> after;
    test::FrameTest::Locked([bank, &after] {
        CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
        const CSequence* track = PlayedTrack(memo);
        const CSequenceObject* wait = track == nullptr ? nullptr : track->GetActualObject();
        // A halt at a keyframe holds play on the keyframe as a wait does behind it.
        const bool halted = memo->State().waitStatus == WAIT_STATE_WAITING &&
                            memo->State().waitForWhat == WAIT_STOP_AT_NEXT_KEYFRAME;
        if (wait == nullptr || !(wait->IsWait() ? wait->Waiting() : halted && wait->IsKeyframe())) {
            return;
        }
        for (const CSequenceObject* element = wait->GetNextObject(0); element != nullptr;
             element = element->GetNextObject(0)) {
            if (element->IsKeyframe() || element->IsTransition()) {
                after =
                    AfterWait{element->IsKeyframe(), static_cast<int>(element->GetAbsoluteTime()),
                              element->IsTransition() ? 2 * static_cast<int>(element->GetDuration(memo)) : 0};
                return;
            }
        }
    });
    return after;
}

// Whether the wait that holds the bank's memory stands behind a transition that has a length, with nothing
// between that transition and the keyframe after it but waits and triggers that take no time and loops that
// lie wholly among them, and the keyframe holds for a while. The transition takes that keyframe at its end,
// so the wait holds the keyframe's picture, which a goto to the wait's time, one that lets the wait through
// onto the keyframe at the same time, shows too.
bool WaitBehindATransition(std::uint8_t bank)
{
    bool behind = false;
    test::FrameTest::Locked([bank, &behind] {
        CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
        const CSequence* track = PlayedTrack(memo);
        const CSequenceObject* wait = track == nullptr ? nullptr : track->GetActualObject();
        if (wait == nullptr || !wait->IsWait() || !wait->Waiting()) {
            return;
        }
        const auto takesNoTime = [memo](const CSequenceObject* element) {
            const std::uint32_t duration = element->GetDuration(memo);
            return element->IsWait()
                       ? duration == 0 || duration == kNone
                       : duration == 0 && (dynamic_cast<const CSeqTrigger*>(element) != nullptr ||
                                           dynamic_cast<const CSeqLoop*>(element) != nullptr);
        };
        std::set<const CSequenceObject*> between;
        const CSequenceObject* transition = wait;
        for (; transition != nullptr && !transition->IsTransition();
             transition = transition->GetPreviousObject(0)) {
            if (!takesNoTime(transition)) {
                return;
            }
            between.insert(transition);
        }
        const CSequenceObject* keyframe = wait->GetNextObject(0);
        for (; keyframe != nullptr && !keyframe->IsKeyframe(); keyframe = keyframe->GetNextObject(0)) {
            if (!takesNoTime(keyframe)) {
                return;
            }
            between.insert(keyframe);
        }
        if (transition == nullptr || transition->GetDuration(memo) == 0 || keyframe == nullptr ||
            keyframe->GetDuration(memo) == 0) {
            return;
        }
        for (const CSequenceObject* element : between) {
            const auto* loop = dynamic_cast<const CSeqLoop*>(element);
            if (loop != nullptr && (loop->LoopCount() == 0 || !between.contains(loop->Partner()))) {
                return;
            }
        }
        behind = true;
    });
    return behind;
}

// What the second frame is asked: the register of a watched play, with its folder and define memo as they
// stood when the play began, to be played in a direction to a time.
template <typename Watch>
Wire PlayQuestion(std::uint8_t bank, const Watch& watch, PlayDirection direction, const BcdTime& tc,
                  int heldWait = -1)
{
    Wire question;
    question.PutNumber(bank);
    question.PutNumber(static_cast<std::uint32_t>(watch.reg));
    question.PutNumber(static_cast<std::uint32_t>(direction));
    question.PutNumber(watch.tape ? 1 : 0);
    question.Put(std::string(tc.begin(), tc.end()));
    question.PutNumber(static_cast<std::uint32_t>(watch.files.size()));
    for (const auto& [name, bytes] : watch.files) {
        question.Put(name);
        question.Put(bytes);
    }
    question.PutNumber(static_cast<std::uint32_t>(watch.defineMemo.size()));
    for (const Bytes& answer : watch.defineMemo) {
        question.Put(answer);
    }
    if (direction == PlayDirection::ForwardHeld) {
        question.PutNumber(static_cast<std::uint32_t>(heldWait));
    }
    return question;
}

bool Plays(std::uint8_t mode)
{
    return mode == OP_MODE_CUT || mode == OP_MODE_FADE || mode == OP_MODE_CUT_THROUGH;
}

// A play of any kind, an auto run among them.
bool Runs(std::uint8_t mode)
{
    return Plays(mode) || mode == OP_MODE_AUTO;
}

// The two pictures that the second frame plays from: they differ in every part that is compared, so that
// a part that the register leaves as it stood is not judged.
struct StartPicture
{
    int program;
    int preset;
    int opacity;
    int transition;
};
constexpr StartPicture kStarts[] = {{1, 2, 100, 0}, {7, 8, 3000, 0x1000}};

}  // namespace

std::optional<std::string> WayFromStoodFault(const CurveTransition& transition, int stood,
                                             std::optional<int> keyframe, std::optional<int> ownMix,
                                             const std::vector<AmountSample>& samples, bool backwards)
{
    if (backwards) {
        const int end = transition.start + transition.length;
        for (const AmountSample& sample : samples) {
            if (sample.field + sample.fraction > end + 1e-6 && std::abs(sample.amount - stood) > 1) {
                return "transition amount " + std::to_string(sample.amount) + " at field " +
                       std::to_string(sample.field) + ", beyond the transition of " +
                       std::to_string(transition.length) + " fields from field " +
                       std::to_string(transition.start) +
                       ", where the keyframes leave the transition as it stood, at " + std::to_string(stood);
            }
        }
    }
    // From where the play comes to the transition to the keyframe that it goes to.
    std::vector<std::pair<int, int>> candidates{{stood, stood}};
    for (const int begin : {stood, int{VC_AMOUNT_MIN}, int{VC_AMOUNT_MAX}}) {
        for (const std::optional<int> end :
             {keyframe, ownMix, std::optional<int>{VC_AMOUNT_MIN}, std::optional<int>{VC_AMOUNT_MAX}}) {
            if (end && *end != begin &&
                std::ranges::find(candidates, std::pair{begin, *end}) == candidates.end()) {
                candidates.emplace_back(begin, *end);
            }
        }
    }
    std::optional<std::string> fault;
    for (const auto& [begin, end] : candidates) {
        // A span names the transition's fields forward: backwards, the play comes to it at its far end, where
        // the keyframe after it shows what stood.
        const TransitionSpan span = backwards ? CurveSpan(transition, end, begin, stood)
                                              : CurveSpan(transition, begin, end, keyframe.value_or(end));
        fault = LateTransitionFault(span, samples, backwards);
        if (!fault) {
            return std::nullopt;
        }
    }
    return "from an edge to the other edge: " + fault.value_or("");
}

bool GotoPassesWhatTheWaitHolds(const AfterWait& after, int field)
{
    // A goto to the very start of a transition plays its first step too: one that switches at its start puts
    // the keyframe after it on air there, and one that runs as a whole swaps program and preset as it is
    // prepared, where the waiting play still shows what came before the wait.
    return after.start <= field;
}

bool AutoRunAheadOfItsWaits(const std::vector<WaitSpan>& waits, double position, bool backwards)
{
    for (const WaitSpan& wait : waits) {
        const bool ahead =
            backwards ? !wait.inLoop && position > wait.start + wait.length : position < wait.start;
        if (!ahead) {
            return false;
        }
    }
    return true;
}

bool AutoRunHasFrozen(double position, std::uint32_t total, bool backwards, std::uint64_t played,
                      double moved)
{
    const bool inside = backwards ? position > 0.0 : total != kNone && position < total;
    return played >= 2 && moved == 0.0 && inside;
}

void SlicedFields::Follow()
{
    test::FrameTest::Locked([this] {
        if (CEventManager::FindInstance() == nullptr) {
            return;
        }
        // Never twice: the listener of this application's events, if any, goes first.
        StopListening<&SlicedFields::OnField>(SystemEvent::FieldTick, this);
        Listen<&SlicedFields::OnField>(SystemEvent::FieldTick, this);
        m_following = true;
    });
}

void SlicedFields::Stop()
{
    if (!std::exchange(m_following, false) || CEventManager::FindInstance() == nullptr) {
        return;
    }
    test::FrameTest::Locked([this] { StopListening<&SlicedFields::OnField>(SystemEvent::FieldTick, this); });
}

SlicedFields::Count SlicedFields::Of(std::uint8_t bank) const
{
    const auto place = std::ranges::find(kBanks, bank);
    return Count{m_fields, place == std::end(kBanks) ? 0 : m_held[static_cast<std::size_t>(place - kBanks)]};
}

void SlicedFields::OnField()
{
    ++m_fields;
    for (std::size_t index = 0; index < std::size(kBanks); ++index) {
        const CMemo* memo = CMemo::GetMemo(kBanks[index], kMemoCo);
        if (memo != nullptr && CFieldSlices::WorksOn(static_cast<const CSeqMemoIfc*>(memo))) {
            ++m_held[index];
        }
    }
}

bool FirstRunMayHaveEndedAtAnEdge(const FirstKeyframe& first, int field, int amount, bool onTransition)
{
    if (first.field < 0 || !first.transitionInto || first.leftBehind || field < first.field ||
        (first.next >= 0 && field >= first.next) || (first.shown && *first.shown == VC_AMOUNT_MIN)) {
        return false;
    }
    return onTransition || amount == VC_AMOUNT_MIN || amount == VC_AMOUNT_MAX;
}

// ---- The sweep's end ----

// The second frame, started at the first question.
class PlayOracle
{
public:
    ~PlayOracle()
    {
        if (m_child > 0) {
            ::close(m_toChild);
            ::close(m_fromChild);
            int status = 0;
            waitpid(m_child, &status, 0);
        }
    }

    // Asks for the picture; nothing when the second frame could not tell.
    std::optional<Wire> Ask(const Wire& question)
    {
        if (m_broken || (m_child <= 0 && !Start())) {
            return std::nullopt;
        }
        if (!SendMessage(m_toChild, question)) {
            m_broken = true;
            return std::nullopt;
        }
        std::optional<Wire> answer = ReceiveMessage(m_fromChild);
        if (!answer) {
            m_broken = true;
        }
        return answer;
    }

    bool Broken() const { return m_broken; }

private:
    bool Start()
    {
        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
            m_broken = true;
            return false;
        }
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            if (!text.starts_with("FRAME_SHOW_")) {
                environment.emplace_back(text);
            }
        }
        environment.push_back("FRAME_ORACLE_FDS=100,101");
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::string program = std::filesystem::read_symlink("/proc/self/exe");
        std::string filter = "--gtest_filter=ShowSweepOracle.Serve";
        std::vector<char*> argv{program.data(), filter.data(), nullptr};
        const std::string output = "/dev/null";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 100);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 101);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int spawned =
            posix_spawn(&m_child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        m_toChild = toChild[1];
        m_fromChild = fromChild[0];
        if (spawned != 0) {
            m_child = -1;
            m_broken = true;
            return false;
        }
        return true;
    }

    pid_t m_child = -1;
    int m_toChild = -1;
    int m_fromChild = -1;
    bool m_broken = false;
};

void PlayOracleDeleter::operator()(PlayOracle* oracle) const
{
    delete oracle;
}

// Before a step: how each memory stands.
void ShowSweepRun::WatchPlaysBefore()
{
    m_movedBank = kNoBank;
    m_movedByGoto = false;
    m_playedOn = false;
    m_playedBack = false;
    for (const std::uint8_t bank : kBanks) {
        NoteFirstStretch(bank);
        PlayWatch& watch = m_playWatches[BankIndex(bank)];
        const Memory memory = MemoryOf(bank);
        watch.modeBefore = memory.mode;
        watch.waitedForTime = memory.waiting && memory.awaited == WAIT_TIME;
        watch.standing.reset();
        Locked([bank, &watch] {
            CTransi* const transi = FindObject<CTransi>({bank, BankCo::Transi});
            if (transi != nullptr && !transi->GetTransiCoreParam()->GetAutoRun()) {
                watch.standing = TransitionAmount(bank);
            }
        });
    }
}

// Whether the step may have changed the bank's picture or the way its memory plays, other than by moving
// its tape.
static bool TouchesBank(const Step& step, std::uint8_t bank, std::uint8_t stepBank)
{
    switch (step.op) {
    case Op::RecallCut:
    case Op::RecallDissolve:
    case Op::Select:
    case Op::Operation:
    case Op::Undo:
    case Op::Copy:
    case Op::Reassign:
    case Op::Delete:
    case Op::DefineMemo:
    case Op::BuildSequence:
    case Op::StopNextKeyframe:
    case Op::TBar:
    case Op::UndoEdit:
    case Op::ElementInsert:
    case Op::ElementChange:
    case Op::ElementDelete:
    case Op::ElementCutCopy:
    case Op::ElementPaste:
    case Op::ElementCursor:
    case Op::ElementTrigger:
    case Op::ElementWait:
    case Op::ElementMove:
    case Op::ModifyAll:
    case Op::Source:
    case Op::KeyOpacity:
    case Op::BankCut:
    case Op::BankAuto:
        return bank == stepBank;
    // Steps that pick their banks in their own ways, or reach every bank.
    case Op::EffectRecall:
    case Op::EffectRun:
    case Op::EffectTransition:
    case Op::ClipboardAcross:
    case Op::CopyAcross:
    case Op::Meddle:
    case Op::TriggerPass:
    case Op::WaitPass:
    case Op::StillKey:
    case Op::ApplicationLoad:
    case Op::Kill:
    case Op::Restart:
        return true;
    default:
        return false;
    }
}

// After a step: a memory that has begun to play from a stop is watched from there, with its folder as it
// stands; one that stops, or that anything else touches, is no longer.
void ShowSweepRun::WatchPlaysAfter(const Step& step)
{
    for (const std::uint8_t bank : kBanks) {
        PlayWatch& watch = m_playWatches[BankIndex(bank)];
        const Memory memory = MemoryOf(bank);
        if (!Runs(memory.mode) || memory.preset < 0 || memory.preset >= kRegisters) {
            watch.watching = false;
            watch.why = "its memory does not play (mode " + std::to_string(memory.mode) + ")";
            continue;
        }
        if (!Runs(watch.modeBefore)) {
            WatchPlay(bank);
            watch.playedStraight = watch.tape && bank == m_movedBank && m_playedOn;
            watch.playedBackStraight = watch.tape && bank == m_movedBank && m_playedBack;
            if (memory.mode == OP_MODE_AUTO && (memory.presetType == REG_TYPE_SNAPSHOT || Americanized())) {
                // An auto run of a snapshot, or of a first transition of no length where the memories lay
                // a keyframe's transition out behind it, runs that transition for the auto time.
                watch.watching = false;
                watch.why = "its auto run gives a transition the auto time";
                continue;
            }
            // A fade that the lever or the operation began follows the lever, which no tape motion moves.
            const bool leverFade = memory.mode == OP_MODE_FADE && bank != m_movedBank;
            watch.watching = watch.modeBefore == OP_MODE_STOP && !leverFade;
            watch.why = leverFade ? std::string("its fade follows the lever")
                                  : "its play began in mode " + std::to_string(watch.modeBefore);
            continue;
        }
        if (m_movedByGoto && bank == m_movedBank) {
            // A goto may take the memory from its start again, through the way into the first keyframe.
            watch.leftFirstStretch = false;
        }
        NoteFirstStretch(bank);
        if (DayBefore(memory.tc)) {
            watch.pastItsStart = true;
        }
        if (bank == m_movedBank && !m_playedOn) {
            watch.playedStraight = false;
        }
        if (bank == m_movedBank && !m_playedBack) {
            watch.playedBackStraight = false;
        }
        if (step.op == Op::Continue && bank == m_movedBank) {
            watch.continued = true;
            watch.aheadOfTime = watch.aheadOfTime || watch.waitedForTime;
        }
        if (watch.watching && memory.mode == OP_MODE_AUTO && bank == m_movedBank) {
            // A tape motion turns an auto run into a tape that still squeezes a transition that it comes to
            // late: a goto into a transition starts it there from its beginning.
            watch.watching = false;
            watch.why = "a tape motion moved its auto run";
        }
        if (watch.watching && (TouchesBank(step, bank, Bank(step)) || memory.preset != watch.reg)) {
            watch.watching = false;
            watch.why = "a step touched it while it played";
        }
    }
}

// A play that has just begun from a stop, watched from here: its register, and the memory's folder and
// define memo as they stand.
void ShowSweepRun::WatchPlay(std::uint8_t bank)
{
    PlayWatch& watch = m_playWatches[BankIndex(bank)];
    const Memory memory = MemoryOf(bank);
    watch.watching = true;
    watch.continued = false;
    watch.aheadOfTime = false;
    watch.leftFirstStretch = false;
    const std::optional<int> lastKeyframe = LastKeyframeBehindOthers(bank);
    watch.backIntoLastKeyframe = (memory.realTime ? memory.played : memory.travel) < 0 && lastKeyframe &&
                                 Fields(memory.tc) > *lastKeyframe;
    // A play begun backwards from the end of a register without an end may have counted into the day before
    // within the step that began it.
    watch.pastItsStart = DayBefore(memory.tc);
    watch.lastSample.reset();
    watch.amountBefore = watch.standing;
    watch.firstKeyframeAmount.reset();
    watch.lastKeyframeAmount.reset();
    watch.reg = memory.preset;
    watch.tape = memory.tape;
    watch.files.clear();
    for (int reg = 0; reg < kRegisters; ++reg) {
        std::ifstream stream(RegisterFile(bank, reg), std::ios::binary);
        if (stream) {
            std::ostringstream bytes;
            bytes << stream.rdbuf();
            watch.files["reg." + std::to_string(reg)] = bytes.str();
        }
    }
    watch.defineMemo = panel->Ask({ArgClass::Read, Memo(bank, MemoKeyword::DefineMemo), {}},
                                  Memo(bank, MemoKeyword::WholeDefineMemo));
}

// After a tape motion, a continue or a halt at a keyframe: the bank's picture against what play shows there.
void ShowSweepRun::CheckPlayPictures()
{
    if (EnvironmentNumber("FRAME_SHOW_ORACLE", 1) == 0) {
        return;
    }
    for (const std::uint8_t bank : kBanks) {
        const bool halted =
            m_playWatches[BankIndex(bank)].modeBefore == OP_MODE_CUT && MemoryOf(bank).mode == OP_MODE_FADE;
        if (bank == m_movedBank || halted) {
            m_playWatches[BankIndex(bank)].lastSample.reset();
            CheckPlayPicture(bank);
        } else {
            SampleRealTimeRun(bank);
        }
    }
}

// A run in real time that the step left alone is sampled after it, which takes no field: where it has run a
// field a field since it was sampled last, its bank's transition amount is judged as it moves.
void ShowSweepRun::SampleRealTimeRun(std::uint8_t bank)
{
    PlayWatch& watch = m_playWatches[BankIndex(bank)];
    const std::optional<PlayWatch::Sample> last = std::exchange(watch.lastSample, std::nullopt);
    const Memory memory = MemoryOf(bank);
    if (!watch.watching || watch.continued || m_finding || !memory.realTime || !Runs(memory.mode) ||
        memory.waiting) {
        return;
    }
    const std::uint32_t now = os::tickGet();
    const int field = Fields(memory.tc);
    if (memory.mode != OP_MODE_AUTO && std::abs(memory.position - field) >= 1.0) {
        // The tape time that a panel reads is where the run stands, from its start on. A register without an
        // end, run back past its start into the day before, counts its time back from 00:00:00:00 and is
        // not judged (`DayBefore`).
        if (!DayBefore(memory.tc)) {
            Find("on air", "bank " + std::to_string(bank) + " running in real time in register " +
                               std::to_string(watch.reg) + " tells tape time " + TimeText(memory.tc) +
                               " where its run stands at field " + std::to_string(memory.position));
        }
        return;
    }
    if (memory.mode == OP_MODE_AUTO) {
        SampleAutoRun(bank, memory.tc, memory.position, memory.rate, memory.amount, last);
        return;
    }
    watch.lastSample = PlayWatch::Sample{now, AmountSample{field, memory.amount}};
    if (!last) {
        return;
    }
    const int fields = static_cast<int>(now - last->tick);
    const int moved = field - last->shown.field;
    if (fields > 0 && (moved == fields || moved == -fields) &&
        !TurnedRound(bank, memory.mode, memory.realTime, memory.played, moved, memory.tc)) {
        CheckMovingAmount(bank, memory.tc, moved < 0, memory.amount, true, {last->shown});
    }
}

// A run in cut in real time plays its time one way only: a tape motion on it changes the speed that its
// tape status follows, not the way it runs, and nothing else turns it round while it runs. True, with a
// finding, where its time ran against the way it plays, unless a trigger drives the memory, which may stop
// and start it again in the middle of a step.
bool ShowSweepRun::TurnedRound(std::uint8_t bank, std::uint8_t mode, bool realTime, int played, int moved,
                               const BcdTime& tc)
{
    if (mode != OP_MODE_CUT || !realTime || moved == 0 || (moved > 0) == (played > 0) ||
        DrivenByTriggers(bank)) {
        return false;
    }
    Find("on air", "bank " + std::to_string(bank) + " running " + (played > 0 ? "forward" : "backwards") +
                       " in real time in register " + std::to_string(m_playWatches[BankIndex(bank)].reg) +
                       " turned round: its time went " + std::to_string(moved) + " fields to " +
                       TimeText(tc));
    return true;
}

// An auto run plays the memory's time at the rate that fits the sequence into the auto time, and so may
// stand between two of its fields. It is judged as a run in cut is, forward and backwards alike, while its
// time has moved by just that rate since the last sample in the way that its tape status says, and only
// until it comes to a wait (`AutoRunAheadOfItsWaits`).
void ShowSweepRun::SampleAutoRun(std::uint8_t bank, const BcdTime& tc, double position, double rate,
                                 int amount, const std::optional<PlayWatch::Sample>& last)
{
    PlayWatch& watch = m_playWatches[BankIndex(bank)];
    const int field = Fields(tc);
    const double fraction = position - field;
    if (fraction < 0.0 || fraction >= 1.0) {
        // An auto run stands between two of its fields, and its tape time tells the field it has come to.
        if (!DayBefore(tc)) {
            Find("on air", "bank " + std::to_string(bank) + " in auto in register " +
                               std::to_string(watch.reg) + " tells tape time " + TimeText(tc) +
                               " where its run stands at field " + std::to_string(position));
        }
        return;
    }
    const int travel = MemoryOf(bank).travel;
    const std::string at = "bank " + std::to_string(bank) + " in auto at " + TimeText(tc);
    if (travel == 0) {
        Say(at + " stands");
        return;
    }
    const bool backwards = travel < 0;
    if (!AutoRunAheadOfItsWaits(WaitsOf(bank), position, backwards)) {
        Say(at + " has come to a wait");
        return;
    }
    const std::uint32_t now = os::tickGet();
    m_slicedFields.Follow();
    const SlicedFields::Count counted = m_slicedFields.Of(bank);
    watch.lastSample = PlayWatch::Sample{now, AmountSample{field, amount, fraction}, counted};
    if (!last) {
        return;
    }
    const int fields = static_cast<int>(now - last->tick);
    const double moved = position - (last->shown.field + last->shown.fraction);
    const double expected = (backwards ? -1 : 1) * fields * rate;
    if (fields > 0 && std::abs(moved - expected) <= 1e-6 * (1 + fields * rate)) {
        CheckMovingAmount(bank, tc, backwards, amount, true, {last->shown}, fraction);
        return;
    }
    // An auto run that no wait holds and no pause stops moves its time in every field that it plays, until
    // it comes to its end. A request in slices that works on its track holds it still in the fields between
    // its slices (and its tape catches up afterwards); such a hold may begin or end anywhere between two
    // samples, and this read, which waits for the request's end, never sees it: only the fields that the
    // memory played between the samples count.
    const std::uint32_t total = MemoryOf(bank).total;
    const std::uint64_t played = SlicedFields::Played(last->counted, counted);
    if (EnvironmentNumber("FRAME_SHOW_AUTO_STANDS", 1) != 0 &&
        AutoRunHasFrozen(position, total, backwards, played, moved)) {
        Find("on air", at + " of register " + std::to_string(watch.reg) + " stands for " +
                           std::to_string(fields) + " ticks, " + std::to_string(played) +
                           " fields of them played, where it plays " + (backwards ? "backwards" : "forward") +
                           " at " + std::to_string(rate) + " fields a tick, of " + std::to_string(total));
        return;
    }
    Say(at + " moved " + std::to_string(moved) + " fields in " + std::to_string(fields) + " ticks at " +
        std::to_string(rate) + " a tick " + (backwards ? "backwards" : "forward"));
}

void ShowSweepRun::CheckPlayPicture(std::uint8_t bank)
{
    PlayWatch& watch = m_playWatches[BankIndex(bank)];
    if (!watch.watching || m_finding) {
        Say("bank " + std::to_string(bank) + " not watched: " + watch.why);
        return;
    }
    if (watch.aheadOfTime) {
        Say("bank " + std::to_string(bank) +
            " not judged: a continue cut a wait for a time short, and its picture runs ahead of its time");
        return;
    }
    const Memory memory = MemoryOf(bank);
    if (watch.pastItsStart) {
        // Played backwards from its end, the register comes to this time at another place, and a motion from
        // there counts from where the run began, not from the register's start.
        Say("bank " + std::to_string(bank) + " not judged at " + TimeText(memory.tc) +
            ": it ran back past the start of its register, into the day before");
        return;
    }
    const std::uint32_t sampled = os::tickGet();
    const std::array<Bytes, kParts> picture = ReadPicture(*panel, bank);
    const Memory after = MemoryOf(bank);
    if (after.tc != memory.tc || !Plays(memory.mode)) {
        // It ran on while the picture was read, which takes fields: what it showed in the field it was
        // sampled in is judged, when it ran a field a field all the while.
        const int fields = static_cast<int>(os::tickGet() - sampled);
        const int moved = Fields(after.tc) - Fields(memory.tc);
        // A run in real time squeezes a transition that it came to late, so that it still ends on time: it is
        // held to what such a transition may show, in the field it was sampled in and in the field of the
        // read's end.
        if (Plays(memory.mode) && Plays(after.mode) && !memory.waiting && fields > 0 &&
            (moved == fields || moved == -fields) &&
            !TurnedRound(bank, after.mode, after.realTime, after.played, moved, after.tc)) {
            CheckMovingAmount(bank, memory.tc, moved < 0, memory.amount, memory.realTime,
                              {AmountSample{Fields(after.tc), after.amount}});
        }
        return;
    }
    std::uint8_t awaited = 0;
    Locked([bank, &awaited] {
        if (const CMemo* memo = CMemo::GetMemo(bank, kMemoCo)) {
            awaited = memo->State().waitStatus == WAIT_STATE_WAITING ? memo->State().waitForWhat : 0;
        }
    });
    if (awaited != 0 && memory.tc == BcdTime{}) {
        // A wait at the very start holds the play ahead of its first keyframe, on the picture that stood.
        Say("bank " + std::to_string(bank) + " waits ahead of its first keyframe");
        return;
    }
    const std::vector<int> directions = DirectionsToJudge(memory);
    if (!m_oracle) {
        m_oracle.reset(new PlayOracle);
    }
    // On the way into the first keyframe the transition goes from the picture that stood when play began,
    // whose next-transition selection, background interpolation and keyers decide whether the whole
    // transition runs: neither of the second frame's pictures is that one.
    const int firstKeyframe = FirstKeyframeField(bank);
    const bool intoFirstKeyframe = firstKeyframe < 0 || Fields(memory.tc) < firstKeyframe;
    const bool keyframe = KeyframeAt(bank, Fields(memory.tc));
    const bool afterWholeFirstRun = MayFollowAWholeFirstRun(bank, Fields(memory.tc), memory.amount);
    const std::optional<AfterWait> pastWait = awaited != 0 ? AfterHoldingWait(bank) : std::nullopt;
    // A halt at a keyframe stops play before the transition after it is prepared, where a goto to the time
    // prepares it, which puts the keyframe after it on preset, also at the transition's very start. The
    // second frame plays no such halt, and its play backwards comes from that transition: not judged.
    const bool haltedAtKeyframe = awaited == WAIT_STOP_AT_NEXT_KEYFRAME;
    const bool heldAhead =
        pastWait && (haltedAtKeyframe ? pastWait->start <= Fields(memory.tc)
                                      : GotoPassesWhatTheWaitHolds(*pastWait, Fields(memory.tc)));
    const int heldWait = heldAhead && !haltedAtKeyframe ? HoldingWaitIndex(bank) : -1;
    std::string expected;
    int judged = 0;
    for (const int direction : directions) {
        // A goto there goes on past the wait, which the waiting play has not: what comes after the wait at
        // that time is not yet on air. The second frame plays the register forward instead and lets the
        // same wait hold it at the time.
        const bool held = direction == 0 && heldAhead;
        if (held && heldWait < 0) {
            Say("bank " + std::to_string(bank) +
                (haltedAtKeyframe ? " halts at a keyframe at " : " waits at ") + TimeText(memory.tc) +
                " ahead of what a goto there plays after it, on no wait of its track");
            continue;
        }
        const Wire question = PlayQuestion(
            bank, watch, held ? PlayDirection::ForwardHeld : static_cast<PlayDirection>(direction), memory.tc,
            heldWait);
        std::optional<Wire> answer = m_oracle->Ask(question);
        if (!answer) {
            if (m_oracle->Broken()) {
                Find("oracle", "the second frame that plays the registers for the sweep has gone");
            }
            return;
        }
        if (answer->TakeNumber() == 0) {
            const std::string why = answer->Take();
            if (const auto dump = Environment("FRAME_ORACLE_DUMP");
                dump && !std::filesystem::exists(*dump) && why.find("stand") != std::string::npos) {
                std::ofstream(*dump, std::ios::binary) << question.Data();
            }
            Say("play does not tell at " + TimeText(memory.tc) + ": " + why);
            continue;
        }
        ++judged;
        std::string differences;
        for (int part = 0; part < kParts; ++part) {
            const bool decided = answer->TakeNumber() != 0 &&
                                 !(part == kTransitionPart && intoFirstKeyframe) &&
                                 !(part == kTransitionPart && afterWholeFirstRun);
            const Bytes shown = answer->TakeBytes();
            if (decided && !ShowsAlike(part, picture[static_cast<std::size_t>(part)], shown, keyframe)) {
                differences += std::string(differences.empty() ? "" : ", ") + kPartNames[part] + " " +
                               HexBytes(picture[static_cast<std::size_t>(part)]) + " where play shows " +
                               HexBytes(shown);
            }
        }
        if (differences.empty()) {
            Say("bank " + std::to_string(bank) + " shows what play shows at " + TimeText(memory.tc));
            if (awaited != 0 && !haltedAtKeyframe && WaitBehindATransition(bank)) {
                CheckWaitBehindATransition(bank, memory.tc, {picture.begin(), picture.end()});
            }
            return;
        }
        expected += std::string(expected.empty() ? "" : "; or played backwards from its end: ") +
                    differences + (held ? " (held by the same wait)" : "");
    }
    // Where a direction's play does not come to the time, the other alone does not decide: the two differ
    // in how far a transition has gone at a field.
    if (judged == static_cast<int>(directions.size())) {
        Find("on air", "bank " + std::to_string(bank) + " at " + TimeText(memory.tc) + " of register " +
                           std::to_string(watch.reg) + " (mode " + std::to_string(memory.mode) +
                           ", tape status " + std::to_string(memory.status) +
                           (awaited != 0 ? ", waiting for " + std::to_string(awaited) : std::string()) +
                           ") shows " + expected);
    }
}

std::optional<Finding> ShowSweepRun::JudgePicture(std::uint8_t bank, std::string& said)
{
    m_finding.reset();
    m_description.clear();
    CheckPlayPicture(bank);
    said = m_description;
    return m_finding;
}

// A wait behind a transition holds the keyframe that the transition took at its end, which a goto to the
// wait's time comes to as well: the buses and the key are the keyframe's. The transition's amount is left
// out, since the transition ended at its far end where the keyframe may hold its lever part of the way.
void ShowSweepRun::CheckWaitBehindATransition(std::uint8_t bank, const BcdTime& tc,
                                              const std::vector<Bytes>& picture)
{
    const PlayWatch& watch = m_playWatches[BankIndex(bank)];
    std::optional<Wire> answer = m_oracle->Ask(PlayQuestion(bank, watch, PlayDirection::Forward, tc));
    if (!answer) {
        if (m_oracle->Broken()) {
            Find("oracle", "the second frame that plays the registers for the sweep has gone");
        }
        return;
    }
    const std::string waits = "bank " + std::to_string(bank) + " waits at " + TimeText(tc) +
                              " behind a transition, ahead of its keyframe";
    if (answer->TakeNumber() == 0) {
        Say(waits + ": a goto there does not tell: " + answer->Take());
        return;
    }
    std::string differences;
    for (int part = 0; part < kParts; ++part) {
        const bool decided = answer->TakeNumber() != 0 && part != kTransitionPart;
        const Bytes shown = answer->TakeBytes();
        if (decided && picture[static_cast<std::size_t>(part)] != shown) {
            differences += std::string(differences.empty() ? "" : ", ") + kPartNames[part] + " " +
                           HexBytes(picture[static_cast<std::size_t>(part)]) + " where the keyframe shows " +
                           HexBytes(shown);
        }
    }
    if (differences.empty()) {
        Say(waits + ": the keyframe's picture");
        return;
    }
    Find("on air", waits + " of register " + std::to_string(watch.reg) +
                       ", which the transition took at its end, shows " + differences);
}

// A running tape is judged against a play to its time that stands there, which names the sides of a
// transition as forward play does: on a keyframe the one shows a transition at its end where the other shows
// the next at its start (a reverse play the far end of the transition behind the keyframe, where forward play
// shows the mix that the keyframe holds), and a transition turned round may round its amount the other way. A
// run in real time, on a transition, is judged against that transition as play that stands shows it field by
// field.
void ShowSweepRun::CheckMovingAmount(std::uint8_t bank, const BcdTime& tc, bool backwards, int amount,
                                     bool realTime, const std::vector<AmountSample>& others, double fraction)
{
    PlayWatch& watch = m_playWatches[BankIndex(bank)];
    if (EnvironmentNumber("FRAME_SHOW_ORACLE", 1) == 0 || !watch.watching || watch.continued || m_finding ||
        (backwards && EnvironmentNumber("FRAME_SHOW_REVERSE_AMOUNT", 1) == 0)) {
        return;
    }
    const std::string moving =
        std::string(backwards ? "playing backwards" : "playing forward") + " at " + TimeText(tc);
    if (watch.pastItsStart) {
        Say("bank " + std::to_string(bank) + " " + moving +
            " is not judged: it ran back past the start of its register, into the day before");
        return;
    }
    if (watch.backIntoLastKeyframe) {
        // Backwards from the end, the keyframes after the last one that sets the transition leave it as it
        // stood when play began, and the way back into that keyframe runs from there, as the way into the
        // first keyframe does forward: neither of the second frame's pictures is that one. A run that went
        // straight there is held to the ways that can run from that picture.
        if (backwards && (realTime || watch.playedBackStraight)) {
            std::vector<AmountSample> samples{AmountSample{Fields(tc), amount, fraction}};
            samples.insert(samples.end(), others.begin(), others.end());
            CheckWayFromStood(bank, tc, samples, true);
            return;
        }
        Say("bank " + std::to_string(bank) + " " + moving +
            " is on its way back into the last keyframe that sets its transition: its transition amount is "
            "the picture's that stood");
        return;
    }
    // The way into the first keyframe starts from the picture that stood when play began, which neither of
    // the second frame's pictures is: its next-transition selection, background interpolation and keyers
    // decide whether the whole transition runs.
    if (const int first = FirstKeyframeField(bank); first < 0 || Fields(tc) < first) {
        if ((realTime || watch.playedStraight) && !backwards && first >= 0) {
            std::vector<AmountSample> samples{AmountSample{Fields(tc), amount, fraction}};
            samples.insert(samples.end(), others.begin(), others.end());
            CheckWayFromStood(bank, tc, samples, false);
            return;
        }
        Say("bank " + std::to_string(bank) + " " + moving +
            " is on its way into its first keyframe: its transition amount is the picture's that stood");
        return;
    }
    if (!m_oracle) {
        m_oracle.reset(new PlayOracle);
    }
    std::optional<Wire> answer = m_oracle->Ask(
        PlayQuestion(bank, watch, realTime ? PlayDirection::ForwardWithSpan : PlayDirection::Forward, tc));
    if (!answer) {
        if (m_oracle->Broken()) {
            Find("oracle", "the second frame that plays the registers for the sweep has gone");
        }
        return;
    }
    if (answer->TakeNumber() == 0) {
        Say("play does not tell the amount " + moving + ": " + answer->Take());
        return;
    }
    for (int part = 0; part < kParts; ++part) {
        answer->TakeNumber();
        answer->TakeBytes();
    }
    const bool decided = answer->TakeNumber() != 0;
    const auto shown = static_cast<std::int32_t>(answer->TakeNumber());
    if (realTime) {
        const auto told = static_cast<SpanAnswer>(answer->TakeNumber());
        if (told == SpanAnswer::Span && MayFollowAWholeFirstRun(bank, Fields(tc), amount)) {
            Say("bank " + std::to_string(bank) + " " + moving +
                " in real time is on the transition after its first keyframe, which starts from where the "
                "way into that keyframe left it");
            return;
        }
        if (told == SpanAnswer::Span) {
            std::vector<AmountSample> samples{AmountSample{Fields(tc), amount, fraction}};
            samples.insert(samples.end(), others.begin(), others.end());
            CheckLateTransition(bank, tc, backwards, TakeSpan(*answer), samples);
            return;
        }
        if (told != SpanAnswer::NoTransition) {
            Say("bank " + std::to_string(bank) + " " + moving +
                " in real time: play does not tell the transition there: " + answer->Take());
            return;
        }
        // Where no transition stands, the run shows what play shows as a tape does.
    }
    // In the field of a keyframe the tape may stand at the far end of the transition on its other side,
    // whatever mix play shows on the keyframe (a lever part of the way, or none).
    const bool keyframe = KeyframeAt(bank, Fields(tc));
    const bool edges = (amount == VC_AMOUNT_MIN || amount == VC_AMOUNT_MAX) &&
                       (keyframe || shown == VC_AMOUNT_MIN || shown == VC_AMOUNT_MAX);
    if (!decided) {
        Say("bank " + std::to_string(bank) + " " + moving + ": its transition amount is not the register's");
    } else if (std::abs(shown - amount) > 1 && !edges && MayFollowAWholeFirstRun(bank, Fields(tc), amount)) {
        Say("bank " + std::to_string(bank) + " " + moving + " shows the transition amount " +
            std::to_string(amount) + " where play shows " + std::to_string(shown) +
            ", after a way into its first keyframe that may have run as a whole");
    } else if (std::abs(shown - amount) > 1 && !edges) {
        Find("on air", "bank " + std::to_string(bank) + " " + moving + " of register " +
                           std::to_string(watch.reg) + " shows transition amount " + std::to_string(amount) +
                           " where play shows " + std::to_string(shown) + " standing there");
    } else {
        Say("bank " + std::to_string(bank) + " " + moving + " shows the transition amount " +
            std::to_string(amount) +
            (std::abs(shown - amount) > 1 ? " on a keyframe where play shows " + std::to_string(shown)
                                          : std::string(" that play shows")));
    }
}

// A run in real time on a transition, against that transition as play that stands shows it.
void ShowSweepRun::CheckLateTransition(std::uint8_t bank, const BcdTime& tc, bool backwards,
                                       const TransitionSpan& span, const std::vector<AmountSample>& samples)
{
    const std::string moving =
        std::string(backwards ? "playing backwards" : "playing forward") + " in real time at " + TimeText(tc);
    if (const std::optional<std::string> fault = LateTransitionFault(span, samples, backwards)) {
        // The transition as play that stands shows it, field by field, for whoever reads the finding.
        std::string fields;
        for (std::size_t field = 0; field < span.amounts.size() && field < 100; ++field) {
            fields += " " + std::to_string(span.amounts[field]);
        }
        Find("on air", "bank " + std::to_string(bank) + " " + moving + " of register " +
                           std::to_string(m_playWatches[BankIndex(bank)].reg) + " shows " + *fault +
                           "; play that stands shows from field " + std::to_string(span.start) + ":" +
                           fields);
        return;
    }
    std::string shown;
    bool onTime = true;
    for (const AmountSample& sample : samples) {
        char part[16] = "";
        if (sample.fraction > 0.0) {
            std::snprintf(part, sizeof part, "+%.3f", sample.fraction);
        }
        shown += (shown.empty() ? "" : ", ") + std::to_string(sample.amount) + " at field " +
                 std::to_string(sample.field) + part;
        const int field = sample.field - span.start;
        if (field >= 0 && field < static_cast<int>(span.amounts.size())) {
            const int standing = span.amounts[static_cast<std::size_t>(field)];
            const auto edge = [](int amount) { return amount == VC_AMOUNT_MIN || amount == VC_AMOUNT_MAX; };
            onTime = onTime &&
                     (std::abs(standing - sample.amount) <= 1 || (edge(standing) && edge(sample.amount)));
        }
    }
    Say("bank " + std::to_string(bank) + " " + moving + " shows " + shown + ": what a transition of " +
        std::to_string(static_cast<int>(span.amounts.size()) - 1) + " fields from field " +
        std::to_string(span.start) + (onTime ? " shows on time" : " that it came to late shows"));
}

bool HoldsALoopThatTakesNoTime(const CSequenceObject* first)
{
    for (const CSequenceObject* element = first; element != nullptr; element = element->GetNextObject(0)) {
        const auto* loop = dynamic_cast<const CSeqLoop*>(element);
        if (loop == nullptr || !loop->IsLoopBegin(PLAY_FORWARD) || loop->Partner() == nullptr ||
            loop->LoopCount() < 2) {
            continue;
        }
        bool takesTime = false;
        for (const CSequenceObject* inside = loop->GetNextObject(0);
             inside != nullptr && inside != loop->Partner(); inside = inside->GetNextObject(0)) {
            takesTime = takesTime || inside->GetDuration(nullptr) != 0;
        }
        if (!takesTime) {
            return true;
        }
    }
    return false;
}

// Whether the bank's transition amount at the field may be what a way into the first keyframe that ran as a
// whole left, where play shows the keyframe's mix.
bool ShowSweepRun::MayFollowAWholeFirstRun(std::uint8_t bank, int field, int amount)
{
    FirstKeyframe first = FirstKeyframeOf(bank);
    if (first.field < 0 || field < first.field || (first.next >= 0 && field >= first.next)) {
        return false;
    }
    first.shown = FirstKeyframeAmount(bank);
    first.leftBehind = m_playWatches[BankIndex(bank)].leftFirstStretch;
    return FirstRunMayHaveEndedAtAnEdge(first, field, amount, TransitionStandingAt(bank, field).has_value());
}

// A memory that plays on to the keyframe after its first, or further, shows the mix of that keyframe there,
// and where it comes back into the stretch behind it, by steps or a play backwards, it takes the transition
// there backwards from that keyframe: what a whole way into the first keyframe left is gone until it stands
// ahead of the first keyframe again, from where the way into it runs afresh.
void ShowSweepRun::NoteFirstStretch(std::uint8_t bank)
{
    PlayWatch& watch = m_playWatches[BankIndex(bank)];
    if (!watch.watching) {
        return;
    }
    const FirstKeyframe first = FirstKeyframeOf(bank);
    const int field = Fields(MemoryOf(bank).tc);
    if (first.field < 0 || field < first.field) {
        watch.leftFirstStretch = false;
    } else if (first.next >= 0 && field >= first.next) {
        watch.leftFirstStretch = true;
    }
    if (watch.backIntoLastKeyframe) {
        const std::optional<int> last = LastKeyframeBehindOthers(bank);
        watch.backIntoLastKeyframe = last && field > *last;
    }
}

// What play shows on the first keyframe, asked of the second frame once for each play: nothing where the
// two pictures do not show it alike.
std::optional<int> ShowSweepRun::FirstKeyframeAmount(std::uint8_t bank)
{
    PlayWatch& watch = m_playWatches[BankIndex(bank)];
    if (!watch.firstKeyframeAmount) {
        const int field = FirstKeyframeField(bank);
        watch.firstKeyframeAmount = field < 0 ? std::nullopt : AmountPlayShowsAt(bank, field);
    }
    return *watch.firstKeyframeAmount;
}

// The same of the last keyframe that sets the bank's transition, where keyframes after it leave it out.
std::optional<int> ShowSweepRun::LastKeyframeAmount(std::uint8_t bank)
{
    PlayWatch& watch = m_playWatches[BankIndex(bank)];
    if (!watch.lastKeyframeAmount) {
        const std::optional<int> field = LastKeyframeBehindOthers(bank);
        watch.lastKeyframeAmount = field ? AmountPlayShowsAt(bank, *field) : std::nullopt;
    }
    return *watch.lastKeyframeAmount;
}

std::optional<int> ShowSweepRun::AmountPlayShowsAt(std::uint8_t bank, int field)
{
    if (!m_oracle) {
        m_oracle.reset(new PlayOracle);
    }
    const BcdTime tc = TBinaryTime(static_cast<std::uint32_t>(field)).ToBcd();
    std::optional<Wire> answer =
        m_oracle->Ask(PlayQuestion(bank, m_playWatches[BankIndex(bank)], PlayDirection::Forward, tc));
    if (!answer) {
        if (m_oracle->Broken()) {
            Find("oracle", "the second frame that plays the registers for the sweep has gone");
        }
        return std::nullopt;
    }
    std::optional<int> amount;
    if (answer->TakeNumber() != 0) {
        for (int part = 0; part < kParts; ++part) {
            answer->TakeNumber();
            answer->TakeBytes();
        }
        const bool decided = answer->TakeNumber() != 0;
        const auto shown = static_cast<std::int32_t>(answer->TakeNumber());
        if (decided) {
            amount = shown;
        }
    }
    return amount;
}

// On the way into its first keyframe a play runs the transition in front of it from the picture that stood
// when it began, which the second frame's pictures are not. Whether that transition interpolates the whole
// amount from what stood to the keyframe's, or runs the whole transition from an edge to the other, depends
// on that picture's next-transition selection, background interpolation and keyers; either way it runs from
// what stood, or an edge, to what the keyframe shows, or an edge, along the transition's own curve, and a run
// in real time that came to it late squeezes it as it squeezes any other. A play begun backwards from the
// end takes the way back into the last keyframe that sets the transition in the same way, from the picture
// that stood, coming to the transition at its far end. The samples of the run are held to one such
// transition.
void ShowSweepRun::CheckWayFromStood(std::uint8_t bank, const BcdTime& tc,
                                     const std::vector<AmountSample>& samples, bool backwards)
{
    PlayWatch& watch = m_playWatches[BankIndex(bank)];
    const std::string moving =
        "bank " + std::to_string(bank) + (backwards ? " playing backwards " : " playing forward ") +
        (MemoryOf(bank).realTime ? "in real time" : "as a tape") + " at " + TimeText(tc) +
        (backwards ? " on its way back into the last keyframe that sets its transition"
                   : " on its way into its first keyframe");
    const std::optional<CurveTransition> transition =
        backwards ? LastTransitionOf(bank) : FirstTransitionOf(bank);
    if (!transition || transition->length < 2 || !watch.amountBefore) {
        Say(moving + ": " +
            (!watch.amountBefore ? "the bank's own transition moved the picture that stood"
             : backwards         ? "no one plain transition of its own runs there"
                                 : "no transition of its own runs there"));
        return;
    }
    const std::optional<int> keyframe = backwards ? LastKeyframeAmount(bank) : FirstKeyframeAmount(bank);
    if (m_finding) {
        return;
    }
    const int stood = *watch.amountBefore;
    // Backwards, the last keyframe that holds the transition is the one that play shows on its field.
    const std::optional<int> ownMix = backwards ? std::nullopt : FirstKeyframeOwnMix(bank);
    const std::optional<std::string> fault =
        WayFromStoodFault(*transition, stood, keyframe, ownMix, samples, backwards);
    std::string shown;
    for (const AmountSample& sample : samples) {
        shown += (shown.empty() ? "" : ", ") + std::to_string(sample.amount) + " at field " +
                 std::to_string(sample.field);
    }
    if (!fault) {
        Say(moving + " shows " + shown + ": a way from " + std::to_string(stood) +
            " (the amount that stood)");
        return;
    }
    if (!keyframe) {
        // The transition may end on a mix that the keyframe holds, which play does not decide from either of
        // the second frame's pictures.
        Say(moving + " shows " + shown + ": play does not decide what its keyframe shows");
        return;
    }
    Find("on air", moving + " of register " + std::to_string(watch.reg) + " shows " + shown +
                       ", which no transition of " + std::to_string(transition->length) + " fields" +
                       (transition->sShaped ? " (S-shaped)" : "") + " from field " +
                       std::to_string(transition->start) + " shows from " + std::to_string(stood) +
                       " (the amount that stood) or an edge to " + std::to_string(*keyframe) +
                       " (what play shows on the keyframe)" +
                       (ownMix ? " or " + std::to_string(*ownMix) + " (the keyframe's own mix)" : "") +
                       " or an edge (" + *fault + ")");
}

int TransitionAmount(std::uint8_t bank)
{
    CTransi* const transi = FindObject<CTransi>({bank, BankCo::Transi});
    return transi != nullptr ? transi->GetTransiCoreParam()->GetCompAmount(Comp::Whole) : 0;
}

// ---- The second frame ----

namespace {

class ShowSweepOracle : public test::FrameTest
{
protected:
    // Plays the question's register and answers what the bank shows at its time.
    Wire Answer(Wire& question)
    {
        const auto bank = static_cast<std::uint8_t>(question.TakeNumber());
        const auto reg = static_cast<int>(question.TakeNumber());
        const auto direction = static_cast<PlayDirection>(question.TakeNumber());
        const bool backwards = direction == PlayDirection::Backwards;
        const bool tape = question.TakeNumber() != 0;
        const std::string time = question.Take();
        BcdTime tc{};
        std::copy_n(time.begin(), std::min<std::size_t>(time.size(), 4), tc.begin());
        std::map<std::string, std::string> files;
        for (std::uint32_t count = question.TakeNumber(); count > 0; --count) {
            std::string name = question.Take();
            files[name] = question.Take();
        }
        std::vector<Bytes> defineMemo;
        for (std::uint32_t count = question.TakeNumber(); count > 0; --count) {
            defineMemo.push_back(question.TakeBytes());
        }
        m_heldWait = direction == PlayDirection::ForwardHeld ? static_cast<int>(question.TakeNumber()) : -1;

        Wire answer;
        if (!Prepare(bank, files, defineMemo)) {
            answer.PutNumber(0);
            answer.Put(std::string("its define memo could not be given"));
            return answer;
        }
        panel->Set(Memo(bank, MemoKeyword::Select), 1, reg);
        RunFields(1);
        if (!Judgeable(bank, reg)) {
            answer.PutNumber(0);
            answer.Put(std::string("its sequence is not judged"));
            return answer;
        }
        std::array<std::optional<std::array<Bytes, kParts>>, std::size(kStarts)> shown;
        std::array<int, std::size(kStarts)> amounts{};
        std::array<std::optional<StandingTransition>, std::size(kStarts)> transitions;
        for (std::size_t start = 0; start < std::size(kStarts); ++start) {
            shown[start] = PlayTo(bank, reg, backwards, tape, tc, kStarts[start]);
            amounts[start] = m_amount;
            transitions[start] = m_transition;
            if (!shown[start]) {
                answer.PutNumber(0);
                answer.Put("it does not stand at that time, but at " + TimeText(m_reached));
                return answer;
            }
        }
        answer.PutNumber(1);
        for (std::size_t part = 0; part < kParts; ++part) {
            const bool decided = (*shown[0])[part] == (*shown[1])[part];
            answer.PutNumber(decided ? 1 : 0);
            answer.Put((*shown[0])[part]);
        }
        // The amount in the very field that the play came to the time, which the picture's reads, a field
        // each, cannot give while a play runs.
        answer.PutNumber(amounts[0] == amounts[1] ? 1 : 0);
        answer.PutNumber(static_cast<std::uint32_t>(amounts[0]));
        if (direction == PlayDirection::ForwardWithSpan) {
            PutSpan(answer, bank, reg, tape, transitions);
        }
        return answer;
    }

    // The transition that stands at the time, field by field from its start to the keyframe after it: none
    // where no transition stands there, or an untold one where the two pictures do not play it alike.
    void PutSpan(Wire& answer, std::uint8_t bank, int reg, bool tape,
                 const std::array<std::optional<StandingTransition>, std::size(kStarts)>& transitions)
    {
        if (!transitions[0] && !transitions[1]) {
            answer.PutNumber(static_cast<std::uint32_t>(SpanAnswer::NoTransition));
            return;
        }
        const auto untold = [&answer](const std::string& why) {
            answer.PutNumber(static_cast<std::uint32_t>(SpanAnswer::Untold));
            answer.Put(why);
        };
        if (transitions[0] != transitions[1]) {
            untold("the two pictures do not stand on one transition there");
            return;
        }
        if (transitions[0]->length == 0) {
            untold("it stands on a transition in a later pass of a loop");
            return;
        }
        std::array<std::optional<std::vector<int>>, std::size(kStarts)> spans;
        for (std::size_t start = 0; start < std::size(kStarts); ++start) {
            spans[start] = PlaySpan(bank, reg, tape, *transitions[0], kStarts[start]);
            if (!spans[start]) {
                untold(m_spanWhy);
                return;
            }
        }
        if (spans[0] != spans[1]) {
            untold("the two pictures show the transition's amount differently");
            return;
        }
        answer.PutNumber(static_cast<std::uint32_t>(SpanAnswer::Span));
        answer.PutNumber(static_cast<std::uint32_t>(transitions[0]->start));
        answer.PutNumber(transitions[0]->sShaped ? 1 : 0);
        answer.PutNumber(static_cast<std::uint32_t>(spans[0]->size()));
        for (const int amount : *spans[0]) {
            answer.PutNumber(static_cast<std::uint32_t>(amount));
        }
    }

    // Plays the register to the transition's start as `PlayTo` does, and on from there a step, a field, at a
    // time to the keyframe after it: the amount in each of those fields, or nothing where play does not
    // stand on the transition there.
    std::optional<std::vector<int>> PlaySpan(std::uint8_t bank, int reg, bool tape,
                                             const StandingTransition& transition, const StartPicture& from)
    {
        const BcdTime start = TBinaryTime(static_cast<std::uint32_t>(transition.start)).ToBcd();
        std::optional<std::vector<int>> amounts;
        m_spanWhy = "play does not come to the transition's start at " + TimeText(start);
        PlayTo(bank, reg, false, tape, start, from, [&] {
            // At the very start the goto may not have played yet: it does in the fields that follow.
            const bool onIt =
                m_transition == transition ||
                RunUntil([bank,
                          &transition] { return TransitionStandingAt(bank, transition.start) == transition; },
                         5);
            if (!onIt) {
                m_spanWhy = "play does not stand on the transition at its start " + TimeText(start);
                return;
            }
            std::vector<int> shown{MemoryOf(bank).amount};
            for (int field = 1; field <= transition.length; ++field) {
                panel->Set(Target{bank, kMemoCo, VtrKeyword::Tmc}, static_cast<int>(VTRCTL_STEP_FORWARD));
                const int target = transition.start + field;
                const bool stands = RunUntil(
                    [bank, target] {
                        const Memory memory = MemoryOf(bank);
                        return Fields(memory.tc) == target && memory.travel == 0;
                    },
                    10);
                if (!stands) {
                    m_spanWhy = "a step does not take play on to field " + std::to_string(target);
                    return;
                }
                shown.push_back(MemoryOf(bank).amount);
            }
            amounts = std::move(shown);
        });
        return amounts;
    }

    static Target Memo(std::uint8_t bank, MemoKeyword keyword) { return {bank, kMemoCo, keyword}; }

    // A register of ME1 whose first keyframe stands with the lever at 0 and whose second, after a transition
    // of `kRunFrames` frames, at a quarter of the way, held for `kHoldFrames`; and that transition as play
    // that stands shows it.
    static constexpr std::uint8_t kRunBank = 1;
    static constexpr int kRunRegister = 0;
    static constexpr int kQuarter = 0x2000;
    static constexpr int kRunFrames = 20;
    static constexpr int kHoldFrames = 10;

    void BuildRun()
    {
        const Target lever = PartTarget(kRunBank, kTransitionPart);
        panel->Set(lever, test::I16(0));
        RunFields(2);
        panel->Event(Memo(kRunBank, MemoKeyword::StoreSnapshot), kRunRegister, 0xFE, 0xFF);
        RunFields(2);
        panel->Set(Memo(kRunBank, MemoKeyword::Select), 1, kRunRegister);
        panel->Set(Memo(kRunBank, MemoKeyword::Operation), OP_MODE_EDIT);
        RunFields(4);
        ASSERT_EQ(MemoryOf(kRunBank).mode, OP_MODE_EDIT);
        const std::vector<Bytes> total = panel->ReadAll(Memo(kRunBank, MemoKeyword::TotalObjects));
        ASSERT_FALSE(total.empty());
        const int last = total.front()[0] - 1;
        panel->Set(Memo(kRunBank, MemoKeyword::CursorIndex), std::uint16_t(last));
        panel->Set(lever, test::I16(kQuarter));
        // The transition in front of a keyframe that the editor inserts takes the auto time.
        panel->Set(Memo(kRunBank, MemoKeyword::AutoTime), std::uint16_t{kRunFrames});
        RunFields(2);
        panel->Event(Memo(kRunBank, MemoKeyword::SequenceObject), std::uint16_t(last), std::uint8_t{1},
                     test::Pack(SeqObjKind::Keyframe, test::U32(kHoldFrames), std::uint16_t{0}));
        RunFields(2);
        Stop(kRunBank);
        ASSERT_TRUE(Judgeable(kRunBank, kRunRegister));
        panel->Set(Memo(kRunBank, MemoKeyword::Select), 1, kRunRegister);
        RunFields(1);
        Locked([this] {
            CMemo* memo = CMemo::GetMemo(kRunBank, kMemoCo);
            const CSequence* track = PlayedTrack(memo);
            for (const CSequenceObject* element = track == nullptr ? nullptr : track->GetFirstObject();
                 element != nullptr; element = element->GetNextObject(0)) {
                const int frames = static_cast<int>(element->GetDuration(memo));
                if (element->IsTransition() && frames != 0) {
                    m_standing = StandingTransition{static_cast<int>(element->GetAbsoluteTime()), 2 * frames};
                }
            }
        });
        ASSERT_EQ(m_standing.length, 2 * kRunFrames);
        ASSERT_EQ(m_standing.start, 0);
        const std::optional<std::vector<int>> amounts =
            PlaySpan(kRunBank, kRunRegister, true, m_standing, kStarts[0]);
        ASSERT_TRUE(amounts) << m_spanWhy;
        m_span = TransitionSpan{m_standing.start, *amounts, m_standing.sShaped};
        ASSERT_EQ(m_span.amounts.front(), 0);
        ASSERT_NEAR(m_span.amounts[static_cast<std::size_t>(kRunFrames)], kQuarter / 2, 2);
        ASSERT_NEAR(m_span.amounts[static_cast<std::size_t>(2 * kRunFrames - 1)], kQuarter, kQuarter / 20);
    }

    // The run as it goes, a field at a time, while its memory is in `mode`.
    std::vector<AmountSample> Samples(std::uint8_t mode, int fields)
    {
        std::vector<AmountSample> samples;
        for (int field = 0; field < fields; ++field) {
            const Memory memory = MemoryOf(kRunBank);
            if (memory.mode != mode) {
                break;
            }
            const int at = Fields(memory.tc);
            samples.push_back(AmountSample{at, memory.amount, memory.position - at});
            RunFields(1);
        }
        return samples;
    }

    StandingTransition m_standing;
    TransitionSpan m_span;

    BcdTime m_reached{};
    int m_amount = 0;
    // The transition that play stood on where it came to the time, if it stood on one.
    std::optional<StandingTransition> m_transition;
    // Why play did not tell a transition field by field.
    std::string m_spanWhy;
    // The place in the track of the wait that is to hold a forward play at the time, or -1.
    int m_heldWait = -1;

    void Stop(std::uint8_t bank)
    {
        panel->Set(Memo(bank, MemoKeyword::Operation), OP_MODE_STOP);
        RunFields(2);
        if (MemoryOf(bank).mode == OP_MODE_EDIT) {
            panel->Set(Memo(bank, MemoKeyword::Operation), OP_MODE_CANCEL);
            RunFields(2);
        }
    }

    // The entries of a define memo's answers, without their counts.
    static std::set<std::array<std::uint8_t, 3>> Entries(const std::vector<Bytes>& answers)
    {
        std::set<std::array<std::uint8_t, 3>> entries;
        for (const Bytes& answer : answers) {
            for (std::size_t at = 2; at + 3 <= answer.size(); at += 3) {
                entries.insert({answer[at], answer[at + 1], answer[at + 2]});
            }
        }
        return entries;
    }

    // The memory's folder and define memo as the question gives them; false when the define memo does not
    // read back as it was given.
    bool Prepare(std::uint8_t bank, const std::map<std::string, std::string>& files,
                 const std::vector<Bytes>& defineMemo)
    {
        for (const std::uint8_t each : kBanks) {
            Stop(each);
        }
        std::string folder;
        Locked([bank, &folder] {
            if (const CMemo* memo = CMemo::GetMemo(bank, kMemoCo)) {
                folder = memo->GetPathName();
            }
        });
        namespace fs = std::filesystem;
        // The memory reads its registers through their copies on the RAM device, which the rebuild of the
        // register list makes again from the folder; the copies get the question's files as well, so that
        // a register that an earlier question left there can never play in place of the one asked about.
        const std::string copy =
            CDiskBuffer("/flash3", "/appram").GetDevFileName(CDiskBuffer::kDevice2, folder);
        for (const fs::path& host : {fs::path(Root() + folder), fs::path(Root() + copy)}) {
            fs::create_directories(host);
            for (const fs::directory_entry& entry : fs::directory_iterator(host)) {
                if (entry.is_regular_file() && entry.path().filename().string().starts_with("reg.")) {
                    fs::remove(entry.path());
                }
            }
            for (const auto& [name, bytes] : files) {
                std::ofstream(host / name, std::ios::binary) << bytes;
            }
        }
        panel->Event(Memo(bank, MemoKeyword::InitRegisterList), 255);
        RunFields(1);
        // Every object out, then the groups, then each object as the memory answered it.
        panel->Set(Memo(bank, MemoKeyword::DefineMemo), 0xFF, 0xFF, 0);
        std::vector<std::array<std::uint8_t, 3>> groups;
        std::vector<std::array<std::uint8_t, 3>> objects;
        for (const Bytes& answer : defineMemo) {
            for (std::size_t at = 2; at + 3 <= answer.size(); at += 3) {
                const std::array<std::uint8_t, 3> entry{answer[at], answer[at + 1], answer[at + 2]};
                (entry[0] == 0x24 ? groups : objects).push_back(entry);
            }
        }
        for (const auto& list : {groups, objects}) {
            for (const auto& [cd, co, in] : list) {
                panel->Set(Memo(bank, MemoKeyword::DefineMemo), cd, co, in);
            }
        }
        RunFields(1);
        return Entries(panel->Ask({ArgClass::Read, Memo(bank, MemoKeyword::DefineMemo), {}},
                                  Memo(bank, MemoKeyword::WholeDefineMemo))) == Entries(defineMemo);
    }

    // Plays the register from a stop, from the given picture, until the memory's time is `tc`; nothing when
    // it does not get there. Forward, `there` runs where play stands at the time, in place of the picture's
    // read.
    std::optional<std::array<Bytes, kParts>> PlayTo(std::uint8_t bank, int reg, bool backwards, bool tape,
                                                    const BcdTime& tc, const StartPicture& from,
                                                    const std::function<void()>& there = {})
    {
        m_transition.reset();
        Stop(bank);
        panel->Set(Target{bank, BankCo::Crossbar, 1},
                   _TVideoInputNumber{static_cast<std::uint8_t>(from.program)});
        panel->Set(Target{bank, BankCo::Crossbar, 2},
                   _TVideoInputNumber{static_cast<std::uint8_t>(from.preset)});
        panel->Set(Target{bank, BankCo::Key1, 0x0d}, test::I16(from.opacity));
        panel->Set(PartTarget(bank, 3), test::I16(from.transition));
        RunFields(1);
        panel->Set(Memo(bank, MemoKeyword::Select), 1, reg);
        RunFields(1);
        std::optional<std::array<Bytes, kParts>> picture;
        if (!backwards && m_heldWait >= 0) {
            picture = PlayHeldTo(bank, tape, tc);
        } else if (!backwards) {
            // Forward from a fresh start: a goto from a stop starts the register from its beginning and
            // plays it on to the time. A goto comes to a whole frame; a step forward takes it on to the
            // second field.
            BcdTime frame = tc;
            frame[2] &= 0x7F;
            panel->Set(Target{bank, kMemoCo, VtrKeyword::Goto}, 2, frame[0], frame[1], frame[2], frame[3]);
            for (int field = 0; field < 50; ++field) {
                const Memory memory = MemoryOf(bank);
                if (frame != tc && memory.tc == frame && memory.travel == 0) {
                    panel->Set(Target{bank, kMemoCo, VtrKeyword::Tmc}, static_cast<int>(VTRCTL_STEP_FORWARD));
                    frame = tc;
                } else if (memory.tc == tc && memory.travel == 0) {
                    m_amount = memory.amount;
                    m_transition = TransitionStandingAt(bank, Fields(tc));
                    if (there) {
                        there();
                        picture.emplace();
                    } else {
                        picture = ReadPicture(*panel, bank);
                    }
                    break;
                }
                RunFields(1);
            }
        } else {
            if (tape) {
                panel->Set(Target{bank, kMemoCo, VtrKeyword::Tmc}, static_cast<int>(VTRCTL_REV_PLAY));
            } else {
                panel->Set(Memo(bank, MemoKeyword::Reverse), 1);
                panel->Set(Memo(bank, MemoKeyword::Operation), OP_MODE_CUT);
            }
            const int limit = static_cast<int>(TBinaryTime(tc).Fields()) + 3000;
            bool begun = false;
            for (int field = 0; field < limit; ++field) {
                const Memory memory = MemoryOf(bank);
                if (!Plays(memory.mode)) {
                    // A start from the stop may come on a field or two late.
                    if (begun || field > 2) {
                        break;
                    }
                    RunFields(1);
                    continue;
                }
                begun = true;
                if (memory.tc == tc) {
                    m_amount = memory.amount;
                    picture = ReadPictureOfTheField(*panel, bank, memory.amount);
                    break;
                }
                // What it waits for is read from the memory itself: a read of it would take a field, and
                // the play would pass over every other time. A wait for a time runs out by itself, with the
                // time: a continue would cut it short and put the rest of the play ahead of its time.
                if (memory.awaited != 0 && memory.awaited != WAIT_TIME) {
                    panel->Set(Memo(bank, MemoKeyword::Pause), 0);
                }
                RunFields(1);
            }
        }
        m_reached = MemoryOf(bank).tc;
        Stop(bank);
        return picture;
    }

    // Plays the register forward from its start as a tape or as a run in real time, as the sweep's memory
    // played, until the wait at `m_heldWait` holds it at `tc`: the picture there, or nothing where it does
    // not come there. Every other wait for the operator, an input, a time of day or a timecode is continued
    // at once, which keeps the time where it stood; a wait for a time is let run out, since a continue would
    // cut it short and put the rest ahead of the time.
    std::optional<std::array<Bytes, kParts>> PlayHeldTo(std::uint8_t bank, bool tape, const BcdTime& tc)
    {
        if (tape) {
            panel->Set(Target{bank, kMemoCo, VtrKeyword::Tmc}, static_cast<int>(VTRCTL_PLAY));
        } else {
            panel->Set(Memo(bank, MemoKeyword::Reverse), 0);
            panel->Set(Memo(bank, MemoKeyword::Operation), OP_MODE_CUT);
        }
        const int limit = Fields(tc) + 3000;
        for (int field = 0; field < limit; ++field) {
            const Memory memory = MemoryOf(bank);
            if (!Plays(memory.mode) || Fields(memory.tc) > Fields(tc)) {
                return std::nullopt;
            }
            const bool holding = memory.waiting && HoldingWaitIndex(bank) == m_heldWait;
            if (memory.tc == tc && holding) {
                m_amount = memory.amount;
                return ReadPicture(*panel, bank);
            }
            if (memory.waiting && memory.awaited != 0 && memory.awaited != WAIT_TIME && !holding) {
                panel->Set(Memo(bank, MemoKeyword::Pause), 0);
            } else if (holding && memory.awaited != WAIT_TIME) {
                // The wait holds the time short of the sweep's: the same wait in an earlier pass of a loop.
                panel->Set(Memo(bank, MemoKeyword::Pause), 0);
            }
            RunFields(1);
        }
        return std::nullopt;
    }

    // A register that a start plays, whose sequence moves no memory but its own way.
    bool Judgeable(std::uint8_t bank, int reg)
    {
        // A protected register refuses an edit, and this frame's copy is its own to read.
        panel->Set(Memo(bank, MemoKeyword::DeleteProtect), reg, 0);
        panel->Set(Memo(bank, MemoKeyword::Operation), OP_MODE_EDIT);
        RunFields(1);
        if (MemoryOf(bank).mode != OP_MODE_EDIT) {
            return false;
        }
        const std::vector<Bytes> total = panel->ReadAll(Memo(bank, MemoKeyword::TotalObjects));
        const int count =
            total.empty() || total.front().size() < 2 ? 0 : total.front()[0] | total.front()[1] << 8;
        bool judgeable = count >= 2;
        for (int index = 0; index < count && judgeable; ++index) {
            const std::vector<Bytes> read =
                panel->ReadAll(Memo(bank, MemoKeyword::SequenceObject), static_cast<std::uint16_t>(index));
            const std::uint8_t kind = read.empty() || read.front().size() <= 3 ? 0 : read.front()[3];
            judgeable = kind != SeqObjKind::TriggerTmc && kind != SeqObjKind::TriggerMakeMemo &&
                        kind != SeqObjKind::ExternSequence;
        }
        if (judgeable) {
            Locked([bank, &judgeable] {
                const CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
                const CSequence* track = PlayedTrack(memo);
                judgeable = track != nullptr && !HoldsALoopThatTakesNoTime(track->GetFirstObject());
            });
        }
        panel->Set(Memo(bank, MemoKeyword::Operation), OP_MODE_CANCEL);
        RunFields(2);
        return judgeable;
    }
};

// A register of ME1 that shows input 5, waits five frames and for the operator, and then cuts to input 3 at
// the wait's own time, field 10: a goto to that time lets the wait through and shows input 3, where a play
// that the wait holds shows input 5 still, and so does the second frame's forward play held by that same
// wait, as a tape and as a run in real time.
TEST_F(ShowSweepOracle, AForwardPlayHeldByAWaitShowsWhatTheElementsBeforeTheWaitLeft)
{
    constexpr std::uint8_t kBank = 1;
    constexpr int kRegister = 0;
    constexpr int kWait = 4;
    const Target program{kBank, BankCo::Crossbar, 1};
    const Target element = Memo(kBank, MemoKeyword::SequenceObject);
    const Target cursor = Memo(kBank, MemoKeyword::CursorIndex);
    constexpr std::uint8_t kInsert = 1;
    constexpr std::uint8_t kChange = 4;
    panel->Set(program, _TVideoInputNumber{5});
    RunFields(2);
    panel->Event(Memo(kBank, MemoKeyword::StoreSnapshot), kRegister, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(Memo(kBank, MemoKeyword::Select), 1, kRegister);
    panel->Set(Memo(kBank, MemoKeyword::Operation), OP_MODE_EDIT);
    RunFields(4);
    ASSERT_EQ(MemoryOf(kBank).mode, OP_MODE_EDIT);
    panel->Set(cursor, std::uint16_t{kWait - 1});
    RunFields(2);
    panel->Event(element, std::uint16_t{kWait - 1}, kInsert, test::Pack(SeqObjKind::WaitTime, test::U32(5)));
    RunFields(2);
    panel->Set(cursor, std::uint16_t{kWait});
    RunFields(2);
    panel->Event(element, std::uint16_t{kWait}, kInsert, SeqObjKind::WaitUser);
    RunFields(2);
    panel->Set(program, _TVideoInputNumber{3});
    panel->Set(cursor, std::uint16_t{kWait + 1});
    RunFields(2);
    panel->Event(element, std::uint16_t{kWait + 1}, kInsert,
                 test::Pack(SeqObjKind::Keyframe, test::U32(0), std::uint16_t{0}));
    RunFields(2);
    panel->Event(element, std::uint16_t{kWait + 1}, kChange,
                 test::Pack(SeqObjKind::TransitionLinear, test::U32(0)));
    RunFields(2);
    const auto kindAt = [&](int index) {
        const std::vector<Bytes> read = panel->ReadAll(element, static_cast<std::uint16_t>(index));
        return read.empty() || read.front().size() <= 3 ? 0 : int{read.front()[3]};
    };
    ASSERT_EQ(kindAt(kWait), SeqObjKind::WaitUser);
    ASSERT_EQ(kindAt(kWait + 2), SeqObjKind::Keyframe);
    Stop(kBank);
    ASSERT_TRUE(Judgeable(kBank, kRegister));

    const BcdTime start = TBinaryTime(std::uint32_t{10}).ToBcd();
    const std::optional<std::array<Bytes, kParts>> gone =
        PlayTo(kBank, kRegister, false, true, start, kStarts[0]);
    ASSERT_TRUE(gone);
    EXPECT_EQ((*gone)[0].front(), 3) << "a goto lets the wait through";
    for (const bool tape : {true, false}) {
        SCOPED_TRACE(tape ? "as a tape" : "as a run in real time");
        m_heldWait = kWait;
        const std::optional<std::array<Bytes, kParts>> held =
            PlayTo(kBank, kRegister, false, tape, start, kStarts[0]);
        m_heldWait = -1;
        ASSERT_TRUE(held);
        EXPECT_EQ((*held)[0].front(), 5);
    }
    // Held by a wait that the track does not hold there, play comes to no such stand.
    m_heldWait = kWait + 1;
    EXPECT_FALSE(PlayTo(kBank, kRegister, false, true, start, kStarts[0]));
    m_heldWait = -1;
}

// A register of ME1 that waits 20 frames at its start and then cuts to a keyframe of key 1's opacity at
// 0x043b. Steps back on the stopped memory stand it in cut at 00:00:00:00, on the opacity that stood
// (0x0400), and a reverse play there cannot move it: the tape stands as it stood, telling reverse play, where
// a play backwards from the end comes to the start with the keyframe's opacity. Seed 690264511, step 15544:
// the sweep took such a tape for one that had run backwards to its start, and held it to that play.
TEST_F(ShowSweepOracle, AReversePlayHeldAtTheStartOfItsRunStandsWhereStepsLeftIt)
{
    constexpr std::uint8_t kBank = 1;
    constexpr int kRegister = 0;
    constexpr int kWait = 1;
    constexpr int kOpacityPart = 2;
    const Target opacity = PartTarget(kBank, kOpacityPart);
    const Target tape{kBank, kMemoCo, VtrKeyword::Tmc};
    const Target element = Memo(kBank, MemoKeyword::SequenceObject);
    constexpr std::uint8_t kInsert = 1;
    panel->Set(opacity, test::I16(0x043b));
    RunFields(2);
    panel->Event(Memo(kBank, MemoKeyword::StoreSnapshot), kRegister, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(Memo(kBank, MemoKeyword::Select), 1, kRegister);
    panel->Set(Memo(kBank, MemoKeyword::Operation), OP_MODE_EDIT);
    RunFields(4);
    ASSERT_EQ(MemoryOf(kBank).mode, OP_MODE_EDIT);
    panel->Set(Memo(kBank, MemoKeyword::CursorIndex), std::uint16_t{kWait});
    RunFields(2);
    panel->Event(element, std::uint16_t{kWait}, kInsert, test::Pack(SeqObjKind::WaitTime, test::U32(20)));
    RunFields(2);
    const std::vector<Bytes> read = panel->ReadAll(element, std::uint16_t{kWait});
    ASSERT_TRUE(!read.empty() && read.front().size() > 3 && read.front()[3] == SeqObjKind::WaitTime);
    Stop(kBank);

    panel->Set(opacity, test::I16(0x0400));
    RunFields(2);
    for (int step = 0; step < 7; ++step) {
        panel->Set(tape, static_cast<int>(VTRCTL_STEP_BACK));
    }
    RunFields(2);
    const Memory stepped = MemoryOf(kBank);
    ASSERT_EQ(stepped.mode, OP_MODE_CUT);
    ASSERT_EQ(Fields(stepped.tc), 0);
    EXPECT_EQ(stepped.travel, 0);
    const std::array<Bytes, kParts> stood = ReadPicture(*panel, kBank);
    EXPECT_EQ(stood[kOpacityPart], (Bytes{0x00, 0x04}));

    panel->Set(tape, static_cast<int>(VTRCTL_REV_PLAY));
    RunFields(3);
    const Memory held = MemoryOf(kBank);
    EXPECT_EQ(held.mode, OP_MODE_CUT);
    EXPECT_EQ(held.status, VTRCTL_REV_PLAY);
    EXPECT_EQ(Fields(held.tc), 0);
    EXPECT_EQ(held.travel, 0) << "a tape that the start of its run holds stands";
    EXPECT_EQ(ReadPicture(*panel, kBank), stood);

    // Played backwards from its end, the register shows the keyframe's opacity through the wait.
    Stop(kBank);
    panel->Set(tape, static_cast<int>(VTRCTL_REV_PLAY));
    ASSERT_TRUE(RunUntil([this] { return Fields(MemoryOf(kBank).tc) == 20; }, 100));
    EXPECT_EQ(MemoryOf(kBank).travel, -1);
    EXPECT_EQ(ReadPicture(*panel, kBank)[kOpacityPart], (Bytes{0x3b, 0x04}));
}

// A register without an end (a wait for the operator at its start) that steps and then a reverse play run
// back past its start stands, the day before, on the picture of its start; played backwards from its end it
// counts its time back from 00:00:00:00 as well, and shows its last keyframe at the same time. So that time
// names two places of the register, and a goto from there to a time of the register comes back to where the
// run began: a memory that ran back past the start is not judged again in that play. Seed 169056238, step
// 17045: a goto to 00:00:00:02 from such a play, then a play backwards.
TEST_F(ShowSweepOracle, ARegisterWithoutAnEndRunBackPastItsStartComesToATimeThatItsEndHasToo)
{
    constexpr std::uint8_t kBank = 1;
    constexpr int kRegister = 0;
    constexpr int kOpacityPart = 2;
    const Target opacity = PartTarget(kBank, kOpacityPart);
    const Target tape{kBank, kMemoCo, VtrKeyword::Tmc};
    const Target element = Memo(kBank, MemoKeyword::SequenceObject);
    constexpr std::uint8_t kInsert = 1;
    panel->Set(opacity, test::I16(0x043b));
    RunFields(2);
    panel->Event(Memo(kBank, MemoKeyword::StoreSnapshot), kRegister, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(Memo(kBank, MemoKeyword::Select), 1, kRegister);
    panel->Set(Memo(kBank, MemoKeyword::Operation), OP_MODE_EDIT);
    RunFields(4);
    ASSERT_EQ(MemoryOf(kBank).mode, OP_MODE_EDIT);
    panel->Set(Memo(kBank, MemoKeyword::CursorIndex), std::uint16_t{1});
    RunFields(2);
    panel->Event(element, std::uint16_t{1}, kInsert, SeqObjKind::WaitUser);
    RunFields(2);
    panel->Set(opacity, test::I16(0x0222));
    RunFields(2);
    panel->Set(Memo(kBank, MemoKeyword::CursorIndex), std::uint16_t{4});
    RunFields(2);
    panel->Event(element, std::uint16_t{4}, kInsert,
                 test::Pack(SeqObjKind::Keyframe, test::U32(10), std::uint16_t{0}));
    RunFields(2);
    Stop(kBank);

    for (int step = 0; step < 6; ++step) {
        panel->Set(tape, static_cast<int>(VTRCTL_STEP_BACK));
    }
    RunFields(2);
    ASSERT_EQ(MemoryOf(kBank).mode, OP_MODE_CUT);
    ASSERT_EQ(Fields(MemoryOf(kBank).tc), 0);
    const Bytes start = ReadPicture(*panel, kBank)[kOpacityPart];
    EXPECT_EQ(start, (Bytes{0x3b, 0x04}));
    panel->Set(tape, static_cast<int>(VTRCTL_REV_PLAY));
    ASSERT_TRUE(RunUntil([this] { return DayBefore(MemoryOf(kBank).tc); }, 10));
    RunFields(2);
    const Memory past = MemoryOf(kBank);
    EXPECT_TRUE(DayBefore(past.tc)) << TimeText(past.tc);
    EXPECT_EQ(ReadPicture(*panel, kBank)[kOpacityPart], start);

    Stop(kBank);
    panel->Set(tape, static_cast<int>(VTRCTL_REV_PLAY));
    ASSERT_TRUE(RunUntil([this, &past] { return MemoryOf(kBank).tc == past.tc; }, 10));
    EXPECT_EQ(ReadPicture(*panel, kBank)[kOpacityPart], (Bytes{0x22, 0x02}))
        << "played backwards from its end, the register shows its last keyframe at " << TimeText(past.tc);
    // Its times count from where that run began: a goto from the day before to a time of the register goes
    // the tape's way round, back to the start of the run, 00:00:00:00 at the register's end, and stands there
    // on the last keyframe, where a play to that time shows another place.
    const BcdTime to = TBinaryTime(std::int32_t{10}).ToBcd();
    panel->Set(Target{kBank, kMemoCo, VtrKeyword::Goto}, 2, to[0], to[1], to[2], to[3]);
    RunFields(4);
    const Memory gone = MemoryOf(kBank);
    EXPECT_EQ(gone.mode, OP_MODE_CUT);
    EXPECT_EQ(Fields(gone.tc), 0) << TimeText(gone.tc);
    EXPECT_EQ(ReadPicture(*panel, kBank)[kOpacityPart], (Bytes{0x22, 0x02}));
}

// An auto run backwards plays the transition from its far keyframe back to its first, at the speed that fits
// the register into the auto time, between fields of its time: it is held to the transition as play that
// stands shows it, read the other way, and a run that shows it a few fields off its time, or that runs the
// whole amount from the far edge, is caught.
TEST_F(ShowSweepOracle, AnAutoRunBackwardsIsHeldToTheTransitionAsPlayThatStandsShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(BuildRun());
    panel->Set(Memo(kRunBank, MemoKeyword::Reverse), 1);
    panel->Set(Memo(kRunBank, MemoKeyword::AutoTime), std::uint16_t{kRunFrames + 13});
    panel->Set(Memo(kRunBank, MemoKeyword::Operation), OP_MODE_AUTO);
    RunFields(2);
    const Memory running = MemoryOf(kRunBank);
    ASSERT_EQ(running.mode, OP_MODE_AUTO);
    EXPECT_LT(running.travel, 0);
    EXPECT_NE(running.rate, 1.0) << "the run plays at the speed of the auto time";
    const std::vector<AmountSample> samples = Samples(OP_MODE_AUTO, 200);
    ASSERT_GT(samples.size(), 10u);
    EXPECT_GT(samples.front().field, samples.back().field);
    EXPECT_TRUE(AutoRunAheadOfItsWaits({}, samples.back().field, true));
    const std::optional<std::string> fault = LateTransitionFault(m_span, samples, true);
    EXPECT_FALSE(fault) << *fault;

    std::vector<AmountSample> late = samples;
    std::vector<AmountSample> fromTheEdge = samples;
    for (std::size_t at = 0; at < samples.size(); ++at) {
        late[at].field += 4;
        fromTheEdge[at].amount = VC_AMOUNT_MAX - samples[at].amount;
    }
    EXPECT_TRUE(LateTransitionFault(m_span, late, true));
    EXPECT_TRUE(LateTransitionFault(m_span, fromTheEdge, true));
}

// The mix that a keyframe records itself, which the way into a first keyframe runs towards where another
// keyframe at its time shows a mix of its own: the register's first keyframe holds the lever at 0, the one
// after it a quarter of the way.
TEST_F(ShowSweepOracle, AKeyframeTellsTheMixItRecordsItself)
{
    BuildRun();
    std::vector<std::optional<int>> mixes;
    Locked([&mixes] {
        CMemo* memo = CMemo::GetMemo(kRunBank, kMemoCo);
        const CSequencer* player = memo == nullptr ? nullptr : memo->Player();
        const CAdvancedTimeline* timeline = player == nullptr ? nullptr : player->GetCurrentTimeline();
        const CSequence* track = timeline == nullptr ? nullptr : timeline->GetTrack(-1);
        for (const CSequenceObject* element = track == nullptr ? nullptr : track->GetFirstObject();
             element != nullptr; element = element->GetNextObject(0)) {
            if (const auto* keyframe = dynamic_cast<const CSeqKeyframe*>(element)) {
                mixes.push_back(OwnMix(*keyframe, kRunBank));
            }
        }
    });
    ASSERT_EQ(mixes.size(), 2U);
    EXPECT_EQ(mixes[0], 0);
    EXPECT_EQ(mixes[1], kQuarter);
    EXPECT_EQ(FirstKeyframeOwnMix(kRunBank), std::nullopt) << "no other keyframe at the first one's time";
}

// A register whose first keyframe holds the lever a quarter of the way, with another keyframe at the same
// time that holds it at 0: the first one's own mix is the one that the way into it runs towards.
TEST_F(ShowSweepOracle, TheFirstKeyframeTellsItsOwnMixWhereAnotherKeyframeAtItsTimeHoldsOneOfItsOwn)
{
    const Target lever = PartTarget(kRunBank, kTransitionPart);
    panel->Set(lever, test::I16(kQuarter));
    RunFields(2);
    panel->Event(Memo(kRunBank, MemoKeyword::StoreSnapshot), kRunRegister, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(Memo(kRunBank, MemoKeyword::Select), 1, kRunRegister);
    panel->Set(Memo(kRunBank, MemoKeyword::Operation), OP_MODE_EDIT);
    RunFields(4);
    ASSERT_EQ(MemoryOf(kRunBank).mode, OP_MODE_EDIT);
    const std::vector<Bytes> total = panel->ReadAll(Memo(kRunBank, MemoKeyword::TotalObjects));
    ASSERT_FALSE(total.empty());
    const int last = total.front()[0] - 1;
    panel->Set(Memo(kRunBank, MemoKeyword::CursorIndex), std::uint16_t(last));
    panel->Set(lever, test::I16(0));
    panel->Set(Memo(kRunBank, MemoKeyword::AutoTime), std::uint16_t{0});
    RunFields(2);
    panel->Event(Memo(kRunBank, MemoKeyword::SequenceObject), std::uint16_t(last), std::uint8_t{1},
                 test::Pack(SeqObjKind::Keyframe, test::U32(kHoldFrames), std::uint16_t{0}));
    RunFields(2);
    Stop(kRunBank);
    ASSERT_TRUE(Judgeable(kRunBank, kRunRegister));
    panel->Set(Memo(kRunBank, MemoKeyword::Select), 1, kRunRegister);
    RunFields(1);
    ASSERT_EQ(FirstKeyframeField(kRunBank), 0);
    EXPECT_EQ(FirstKeyframeOwnMix(kRunBank), kQuarter);
}

// An auto run whose memory a request in slices works on stands still in the fields between the request's
// slices, and a read of the sweep's, which takes the lock only once the request is done, never sees the
// hold. Sampled just before such a request and again as it ends, before any field after it, the run has not
// moved in six ticks, and nothing is held any longer: counted by ticks, with the hold looked for at the
// second sample, it would have frozen. Counted by the fields that its memory played, none, it has not; and
// once the request is done it plays every field again.
TEST_F(ShowSweepOracle, AnAutoRunThatARequestInSlicesHeldBetweenTwoSamplesHasNotFrozen)
{
    ASSERT_NO_FATAL_FAILURE(BuildRun());
    panel->Set(Memo(kRunBank, MemoKeyword::Reverse), 0);
    panel->Set(Memo(kRunBank, MemoKeyword::AutoTime), std::uint16_t{4 * kRunFrames});
    panel->Set(Memo(kRunBank, MemoKeyword::Operation), OP_MODE_AUTO);
    SlicedFields counter;
    counter.Follow();
    RunFields(3);
    const Memory before = MemoryOf(kRunBank);
    ASSERT_EQ(before.mode, OP_MODE_AUTO);
    ASSERT_GT(before.travel, 0);
    const std::uint32_t tickBefore = os::tickGet();
    const SlicedFields::Count countedBefore = counter.Of(kRunBank);

    // A task that serves requests as the command task does works on the memory for six slices, and reads
    // the run as it ends, in its own task and under the lock still, as a sample that waited for it does.
    constexpr int kGaps = 6;
    const os::TASK_ID editor = os::taskNameToId("tAtlEditor");
    Memory after;
    std::uint32_t tickAfter = 0;
    SlicedFields::Count countedAfter;
    bool heldAfter = true;
    bool done = false;
    const os::TASK_ID request = os::taskSpawn("tSlicedWork", 100, 0, 0, [&] {
        CFieldSlices::ServesRequests(os::taskIdSelf());
        const VideoLock lock;
        const auto* memo = static_cast<const CSeqMemoIfc*>(CMemo::GetMemo(kRunBank, kMemoCo));
        {
            CFieldSlices slices(1, memo);
            for (int gap = 0; gap < kGaps; ++gap) {
                slices.Step();
            }
        }
        after = MemoryOf(kRunBank);
        tickAfter = os::tickGet();
        countedAfter = counter.Of(kRunBank);
        heldAfter = CFieldSlices::WorksOn(memo);
        done = true;
    });
    ASSERT_NE(request, os::ERROR);
    ASSERT_TRUE(RunUntil([&done] { return done; }, 50));
    CFieldSlices::ServesRequests(editor == os::ERROR ? 0 : editor);

    const int ticks = static_cast<int>(tickAfter - tickBefore);
    const double moved = after.position - before.position;
    ASSERT_EQ(after.mode, OP_MODE_AUTO);
    EXPECT_GE(ticks, kGaps);
    EXPECT_EQ(moved, 0.0) << "the run stood while the request worked on its memory";
    EXPECT_FALSE(heldAfter) << "and the hold has ended where the second sample looks";
    EXPECT_EQ(countedAfter.fields - countedBefore.fields, static_cast<std::uint64_t>(ticks));
    const std::uint64_t played = SlicedFields::Played(countedBefore, countedAfter);
    EXPECT_EQ(played, 0U) << "every field between the samples held its play";
    EXPECT_TRUE(
        AutoRunHasFrozen(after.position, after.total, false, static_cast<std::uint64_t>(ticks), moved))
        << "every tick taken for a field that it played";
    EXPECT_FALSE(AutoRunHasFrozen(after.position, after.total, false, played, moved));

    RunFields(3);
    const Memory later = MemoryOf(kRunBank);
    const std::uint64_t playedSince = SlicedFields::Played(countedAfter, counter.Of(kRunBank));
    EXPECT_EQ(playedSince, 3U);
    EXPECT_GT(later.position, after.position) << "the run goes on once the request is done";
    EXPECT_FALSE(
        AutoRunHasFrozen(later.position, later.total, false, playedSince, later.position - after.position));
    counter.Stop();
}

// A register of ME1 of three keyframes, programs 5, 3 and 7, with a transition of ten frames in front of
// the second and the third. A cut that halts at the next keyframe stands on the second at field 20 ahead of
// the transition after it, which a goto to that field prepares (and which may then put the third keyframe
// on preset): the sweep takes what follows the halt as it takes what follows a wait, and leaves such a
// halted play unjudged. Seed 5201 with FRAME_SHOW_REVERSE_RUNS=1, step 6628: a play halted so showed
// preset 00 where the goto showed 03.
TEST_F(ShowSweepOracle, APlayHaltedAtAKeyframeStandsAheadOfTheTransitionThatAGotoThereBegins)
{
    constexpr std::uint8_t kBank = 1;
    constexpr int kRegister = 0;
    const Target program{kBank, BankCo::Crossbar, 1};
    const Target element = Memo(kBank, MemoKeyword::SequenceObject);
    panel->Set(program, _TVideoInputNumber{5});
    RunFields(2);
    panel->Event(Memo(kBank, MemoKeyword::StoreSnapshot), kRegister, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(Memo(kBank, MemoKeyword::Select), 1, kRegister);
    panel->Set(Memo(kBank, MemoKeyword::Operation), OP_MODE_EDIT);
    RunFields(4);
    ASSERT_EQ(MemoryOf(kBank).mode, OP_MODE_EDIT);
    panel->Set(Memo(kBank, MemoKeyword::AutoTime), std::uint16_t{10});
    for (const int source : {3, 7}) {
        const std::vector<Bytes> total = panel->ReadAll(Memo(kBank, MemoKeyword::TotalObjects));
        ASSERT_FALSE(total.empty());
        const auto last = static_cast<std::uint16_t>(total.front()[0] - 1);
        panel->Set(Memo(kBank, MemoKeyword::CursorIndex), last);
        panel->Set(program, _TVideoInputNumber{static_cast<std::uint8_t>(source)});
        RunFields(2);
        panel->Event(element, last, std::uint8_t{1},
                     test::Pack(SeqObjKind::Keyframe, test::U32(0), std::uint16_t{0}));
        RunFields(2);
    }
    Stop(kBank);
    ASSERT_TRUE(Judgeable(kBank, kRegister));

    panel->Set(program, _TVideoInputNumber{1});
    panel->Set(Memo(kBank, MemoKeyword::Select), 1, kRegister);
    panel->Set(Memo(kBank, MemoKeyword::StopNextKFrame), 1);
    RunFields(2);
    panel->Set(Memo(kBank, MemoKeyword::Operation), OP_MODE_CUT);
    // It halts on the first keyframe, and a continue takes it on to the next.
    ASSERT_TRUE(RunUntil([] { return MemoryOf(kBank).awaited == WAIT_STOP_AT_NEXT_KEYFRAME; }, 100));
    panel->Set(Memo(kBank, MemoKeyword::Pause), 0);
    ASSERT_TRUE(RunUntil(
        [] {
            const Memory memory = MemoryOf(kBank);
            return memory.awaited == WAIT_STOP_AT_NEXT_KEYFRAME && Fields(memory.tc) > 0;
        },
        100));
    const Memory halted = MemoryOf(kBank);
    const int field = Fields(halted.tc);
    EXPECT_EQ(field, 20);
    const std::optional<AfterWait> after = AfterHoldingWait(kBank);
    ASSERT_TRUE(after) << "what follows the keyframe that play halted at";
    EXPECT_FALSE(after->keyframe);
    EXPECT_EQ(after->start, field) << "the transition after it starts where it halted";
    EXPECT_EQ(HoldingWaitIndex(kBank), -1) << "no wait holds it";
}

// A run in real time that a tape motion turns round goes on the way it started: the motion changes the
// player's speed, not the way it runs, and its time runs on forward. The oracle holds it to forward play,
// and its amounts to the transition run forward.
TEST_F(ShowSweepOracle, ARunInRealTimeThatATapeMotionTurnsRoundRunsOnTheWayItStarted)
{
    ASSERT_NO_FATAL_FAILURE(BuildRun());
    // A select of the register to program plays it in real time.
    panel->Set(Memo(kRunBank, MemoKeyword::Reverse), 0);
    panel->Set(Memo(kRunBank, MemoKeyword::Select), 0, kRunRegister);
    // The run's first step comes a field or two after the select; its tape time tells the start meanwhile.
    RunUntil(
        [] {
            const Memory memory = MemoryOf(kRunBank);
            return Fields(memory.tc) >= 4 && std::abs(memory.position - Fields(memory.tc)) < 1.0;
        },
        20);
    panel->Set(Target{kRunBank, kMemoCo, VtrKeyword::Tmc}, static_cast<int>(VTRCTL_REV_PLAY));
    RunFields(1);
    const Memory turned = MemoryOf(kRunBank);
    ASSERT_EQ(turned.mode, OP_MODE_CUT);
    ASSERT_GE(Fields(turned.tc), 5);
    ASSERT_TRUE(turned.realTime);
    EXPECT_EQ(turned.played, 1);
    EXPECT_EQ(DirectionsToJudge(turned), std::vector<int>{0});
    const std::vector<AmountSample> samples = Samples(OP_MODE_CUT, 30);
    ASSERT_GT(samples.size(), 10u);
    for (std::size_t at = 1; at < samples.size(); ++at) {
        EXPECT_EQ(samples[at].field, samples[at - 1].field + 1) << "the run goes on forward";
    }
    const std::optional<std::string> fault = LateTransitionFault(m_span, samples, false);
    EXPECT_FALSE(fault) << *fault;
    // A tape that stands is held to either direction; one that plays, to the way its status says.
    Memory standing = turned;
    standing.realTime = false;
    standing.travel = 0;
    EXPECT_EQ(DirectionsToJudge(standing), (std::vector<int>{0, 1}));
    standing.travel = -1;
    EXPECT_EQ(DirectionsToJudge(standing), std::vector<int>{1});
}

// A register of ME1 whose key 1 opacity goes from 0 to 4000 over a transition of ten frames, from field 0 to
// field 20: a reverse play from its end that comes to field 10 shows there what a goto to field 10 shows, the
// opacity and the mix of that one field, however long the panel takes to read the rest of the picture. Read a
// part a field, it gave the opacity of the fields after it. Seed 47470008 at step 6863: a memory that stood
// in cut at 00:00:01:08 with its tape status on reverse play (a change of its auto time then froze a play)
// was judged against the reverse play's mix four fields on; seed 4804802 at step 11678, a tape that stood
// after a step, against its key and its mix some fields on.
TEST_F(ShowSweepOracle, AReversePlayIsReadInTheFieldItComesToTheTime)
{
    constexpr std::uint8_t kBank = 1;
    constexpr int kRegister = 0;
    const Target opacity{kBank, BankCo::Key1, 0x0d};
    const Target element = Memo(kBank, MemoKeyword::SequenceObject);
    const Target cursor = Memo(kBank, MemoKeyword::CursorIndex);
    constexpr std::uint8_t kInsert = 1;
    constexpr std::uint8_t kChange = 4;
    panel->Set(opacity, test::I16(0));
    RunFields(2);
    panel->Event(Memo(kBank, MemoKeyword::StoreSnapshot), kRegister, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(Memo(kBank, MemoKeyword::Select), 1, kRegister);
    panel->Set(Memo(kBank, MemoKeyword::Operation), OP_MODE_EDIT);
    RunFields(4);
    ASSERT_EQ(MemoryOf(kBank).mode, OP_MODE_EDIT);
    panel->Set(cursor, std::uint16_t{3});
    panel->Set(opacity, test::I16(4000));
    RunFields(2);
    panel->Event(element, std::uint16_t{3}, kInsert,
                 test::Pack(SeqObjKind::Keyframe, test::U32(0), std::uint16_t{0}));
    RunFields(2);
    panel->Event(element, std::uint16_t{3}, kChange, test::Pack(SeqObjKind::TransitionLinear, test::U32(10)));
    RunFields(2);
    const std::vector<Bytes> read = panel->ReadAll(element, std::uint16_t{3});
    ASSERT_FALSE(read.empty());
    ASSERT_EQ(read.front(), (Bytes{3, 0, 0, SeqObjKind::TransitionLinear, 10, 0, 0, 0}));
    Stop(kBank);
    ASSERT_TRUE(Judgeable(kBank, kRegister));

    const auto value = [](const Bytes& bytes) {
        return bytes.size() == 2 ? static_cast<std::int16_t>(bytes[0] | bytes[1] << 8) : -1;
    };
    for (const int field : {10, 13}) {
        SCOPED_TRACE("field " + std::to_string(field));
        const BcdTime tc = TBinaryTime(static_cast<std::uint32_t>(field)).ToBcd();
        const std::optional<std::array<Bytes, kParts>> forward =
            PlayTo(kBank, kRegister, false, true, tc, kStarts[0]);
        const std::optional<std::array<Bytes, kParts>> backwards =
            PlayTo(kBank, kRegister, true, true, tc, kStarts[0]);
        ASSERT_TRUE(forward);
        ASSERT_TRUE(backwards);
        EXPECT_EQ(value((*forward)[2]), 200 * field);
        EXPECT_NEAR(value((*backwards)[2]), value((*forward)[2]), 1);
        EXPECT_NEAR(value((*backwards)[kTransitionPart]), value((*forward)[kTransitionPart]), 1);
    }
}

// A register of ME1: a keyframe of input 5, a 10-frame transition to a keyframe of input 3 at field 20, a
// wait of 20 frames and a 10-frame transition to a keyframe of input 4 at field 80. Played backwards from its
// end by the second frame, it shows at each time what a reverse play shows there: inside the wait, input 3
// with no mix, and behind it the transition back to input 5, where a continue of the wait cut it short, ran
// the transition at once while the time went on from the wait, and showed input 5 at field 50 and never came
// to the times behind it.
TEST_F(ShowSweepOracle, APlayBackwardsThroughAWaitForATimeLetsItRunOut)
{
    constexpr std::uint8_t kBank = 1;
    constexpr int kRegister = 0;
    const Target program{kBank, BankCo::Crossbar, 1};
    const Target element = Memo(kBank, MemoKeyword::SequenceObject);
    const Target cursor = Memo(kBank, MemoKeyword::CursorIndex);
    constexpr std::uint8_t kInsert = 1;
    constexpr std::uint8_t kChange = 4;
    panel->Set(program, _TVideoInputNumber{5});
    RunFields(2);
    panel->Event(Memo(kBank, MemoKeyword::StoreSnapshot), kRegister, 0xFE, 0xFF);
    RunFields(2);
    panel->Set(Memo(kBank, MemoKeyword::Select), 1, kRegister);
    panel->Set(Memo(kBank, MemoKeyword::Operation), OP_MODE_EDIT);
    RunFields(4);
    ASSERT_EQ(MemoryOf(kBank).mode, OP_MODE_EDIT);
    // A keyframe goes in with a transition in front of it, which is then given its length.
    const auto keyframe = [&](std::uint8_t input, std::uint16_t at) {
        panel->Set(program, _TVideoInputNumber{input});
        panel->Set(cursor, at);
        RunFields(2);
        panel->Event(element, at, kInsert, test::Pack(SeqObjKind::Keyframe, test::U32(0), std::uint16_t{0}));
        RunFields(2);
        panel->Event(element, at, kChange, test::Pack(SeqObjKind::TransitionLinear, test::U32(10)));
        RunFields(2);
    };
    keyframe(3, 3);
    panel->Set(cursor, std::uint16_t{5});
    RunFields(2);
    panel->Event(element, std::uint16_t{5}, kInsert, test::Pack(SeqObjKind::WaitTime, test::U32(20)));
    RunFields(2);
    keyframe(4, 6);
    const std::vector<Bytes> read = panel->ReadAll(element, std::uint16_t{5});
    ASSERT_TRUE(!read.empty() && read.front().size() > 3 && read.front()[3] == SeqObjKind::WaitTime);
    Stop(kBank);

    for (const int field : {70, 50, 30, 10}) {
        SCOPED_TRACE(testing::Message() << "at field " << field);
        const BcdTime tc = TBinaryTime(static_cast<std::uint32_t>(field)).ToBcd();
        const std::optional<std::array<Bytes, kParts>> played =
            PlayTo(kBank, kRegister, true, true, tc, kStarts[0]);
        ASSERT_TRUE(played) << "it came to " << TimeText(m_reached);
        const int playedAmount = m_amount;
        // A reverse play that nothing continues, from the same picture.
        panel->Set(program, _TVideoInputNumber{static_cast<std::uint8_t>(kStarts[0].program)});
        panel->Set(Target{kBank, BankCo::Crossbar, 2},
                   _TVideoInputNumber{static_cast<std::uint8_t>(kStarts[0].preset)});
        RunFields(1);
        panel->Set(Memo(kBank, MemoKeyword::Select), 1, kRegister);
        RunFields(1);
        panel->Set(Target{kBank, kMemoCo, VtrKeyword::Tmc}, static_cast<int>(VTRCTL_REV_PLAY));
        ASSERT_TRUE(RunUntil([&] { return MemoryOf(kBank).tc == tc; }, 200));
        const int amount = MemoryOf(kBank).amount;
        EXPECT_EQ((*played)[0], ReadPictureOfTheField(*panel, kBank, amount)[0]);
        EXPECT_EQ(playedAmount, amount);
        Stop(kBank);
    }
}

// The second frame's memory reads its registers through their copies on the RAM device. A question that
// gives a register must be played as given there, not as the copy of an earlier content that the memory
// wrote itself: register 0 of ME1 is stored showing input 5 and then again showing input 3, and a question
// that gives the first file plays input 5.
TEST_F(ShowSweepOracle, AQuestionPlaysTheRegisterFilesItGivesWhereTheMemoryHoldsOtherCopies)
{
    constexpr std::uint8_t kBank = 1;
    constexpr int kRegister = 0;
    const Target program{kBank, BankCo::Crossbar, 1};
    std::string folder;
    Locked([&folder] {
        if (const CMemo* memo = CMemo::GetMemo(kBank, kMemoCo)) {
            folder = memo->GetPathName();
        }
    });
    ASSERT_FALSE(folder.empty());
    // The define memo given back object by object passes through states that its check reports.
    AllowError("TRANSI and ME_MISC not synced");
    const auto storeShowing = [&](std::uint8_t input) {
        panel->Set(program, _TVideoInputNumber{input});
        RunFields(2);
        panel->Event(Memo(kBank, MemoKeyword::StoreSnapshot), kRegister, 0xFE, 0xFF);
        RunFields(2);
        std::ifstream stream(Root() + folder + "/reg." + std::to_string(kRegister), std::ios::binary);
        std::ostringstream bytes;
        bytes << stream.rdbuf();
        return bytes.str();
    };
    const std::string showingFive = storeShowing(5);
    const std::string showingThree = storeShowing(3);
    ASSERT_FALSE(showingFive.empty());
    ASSERT_NE(showingFive, showingThree);
    const std::vector<Bytes> defineMemo =
        panel->Ask({ArgClass::Read, Memo(kBank, MemoKeyword::DefineMemo), {}},
                   Memo(kBank, MemoKeyword::WholeDefineMemo));
    ASSERT_TRUE(Prepare(kBank, {{"reg." + std::to_string(kRegister), showingFive}}, defineMemo));
    panel->Set(program, _TVideoInputNumber{1});
    RunFields(2);
    panel->Event(Memo(kBank, MemoKeyword::RecallSnapshot), kRegister, 0xFE, 0xFF);
    RunFields(4);
    EXPECT_EQ(ReadPicture(*panel, kBank)[0].front(), 5);
}

// The second frame of a sweep: it answers the questions of the sweep that started it. Skipped when run alone.
TEST_F(ShowSweepOracle, Serve)
{
    const std::optional<std::string> fds = Environment("FRAME_ORACLE_FDS");
    if (!fds) {
        GTEST_SKIP() << "the show sweep starts this itself";
    }
    AllowError("");
    const int in = std::atoi(fds->c_str());
    const int out = std::atoi(fds->substr(fds->find(',') + 1).c_str());
    while (std::optional<Wire> question = ReceiveMessage(in)) {
        if (!SendMessage(out, Answer(*question))) {
            break;
        }
    }
}

}  // namespace

}  // namespace mixer::show
