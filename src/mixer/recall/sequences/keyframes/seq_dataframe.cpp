/*
 * Implements a timeline element that pairs a block of recorded state bytes with the time that
 * state is held. The block comes from CopyBlock or a stream, belongs to one frame and is released
 * through FreeBuffer. In play, PrepareRecall takes the frame from STOPPED to PREPARED, and
 * ExecuteRecall takes it through EXECUTING to EXECUTED once the hold has run out. Both hand the
 * recorded state to the memo interface and keep just the play state here. The editing methods
 * change the hold or split it, and Modify also reaches the neighbouring transition.
 */
#include "mixer/recall/sequences/keyframes/seq_dataframe.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/recall/memories/files/input_stream.h"
#include "mixer/recall/memories/files/output_stream.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/sequence_object_record.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"
#include "mixer/system/system.h"

#include <cstring>

namespace mixer {
namespace {

// The track objects of a dataframe: the frame itself and its hold.
enum DataframeTrackObject : int
{
    FrameObject = 0,
    HoldObject = 1,
};

// Transition type that tells Modify to leave the type as it is.
constexpr std::uint8_t kTypeUnchanged = 0xFF;

// How a dataframe takes part in a recall: prepared when play reaches it, then recalled and driven; at a
// transition's switch point recalled without driving.
constexpr SeqRecallSwitches kPrepare{1, 1, 1, 1, 0, 1, 0, 0};
constexpr SeqRecallSwitches kRecallAndDrive{1, 0, 0, 0, 1, 0, 1, 1};
constexpr SeqRecallSwitches kRecallAtSwitchPoint{1, 0, 0, 0, 1, 0, 0, 0};
// Forward, the mix after the switch point still runs from the program bus to the preset bus: the buses
// change where it ends.
constexpr SeqRecallSwitches kRecallAtSwitchPointForward{1, 0, 0, 0, 1, 0, 0, 0, SeqRecallBuses::Held};
// Passed as the elapsed time to ask for the recall at a switch point; it is a marker, not a
// duration.
constexpr std::uint32_t kAtSwitchPoint = 0xFFFFFFFF;

}  // namespace

CSeqDataframe::CSeqDataframe(CSeqMemoIfc* memo) : CSequenceObject(memo)
{
    TraceCall("CSeqDataframe::CSeqDataframe (CMemo *)");
}

// The unscaled hold starts as kUndetermined before Rescale runs. The call names its class because
// a constructor does not dispatch to a derived override.
CSeqDataframe::CSeqDataframe(CSeqMemoIfc* memo, std::uint16_t number, std::uint32_t holdTime)
    : CSequenceObject(memo), m_keyframeNumber(number), m_holdTime(holdTime), m_unscaledHoldTime(kUndetermined)
{
    TraceCall("CSeqDataframe::CSeqDataframe (CMemo *, short unsigned int, unsigned int)");
    CSeqDataframe::Rescale();
}

CSeqDataframe::CSeqDataframe(CSeqMemoIfc* memo, std::uint16_t number, std::uint32_t holdTime,
                             const std::uint8_t* data, std::uint16_t size)
    : CSequenceObject(memo), m_keyframeNumber(number), m_holdTime(holdTime), m_unscaledHoldTime(kUndetermined)
{
    TraceCall("CSeqDataframe::CSeqDataframe (CMemo *, short unsigned int, unsigned int, const TByte *, short "
              "unsigned int)");
    CSeqDataframe::Rescale();
    if (data != nullptr) {
        m_pKeyframeDataBuffer =
            CopyBlock(data, size, "CSeqDataframe::CSeqDataframe: Can't allocate %d bytes memory.\n");
        // The size follows the outcome of the copy, so a failed allocation leaves an empty frame
        // and not a length without bytes.
        m_dataBufferSize = m_pKeyframeDataBuffer != nullptr ? size : 0;
    }
}

// Copies the bytes into a block of its own, since each frame frees its buffer in the destructor.
// The two hold times are taken over as a pair, so no Rescale is needed.
CSeqDataframe::CSeqDataframe(const CSeqDataframe& other)
    : CSequenceObject(other), m_keyframeNumber(other.m_keyframeNumber), m_holdTime(other.m_holdTime),
      m_unscaledHoldTime(other.m_unscaledHoldTime)
{
    TraceCall("CSeqDataframe::CSeqDataframe (const CSeqDataframe &)");
    if (other.m_pKeyframeDataBuffer != nullptr && other.m_dataBufferSize > 0) {
        m_pKeyframeDataBuffer = CopyBlock(other.m_pKeyframeDataBuffer, other.m_dataBufferSize,
                                          "CSeqDataframe::CSeqDataframe: Can't allocate %d bytes memory.\n");
        m_dataBufferSize = m_pKeyframeDataBuffer != nullptr ? other.m_dataBufferSize : 0;
    }
}

CSeqDataframe::~CSeqDataframe()
{
    FreeBuffer();
}

// Returns a block the caller owns and must release with CStaticNode::Free, or null for a size of
// zero or less and for a failed allocation. The failure text is a format string that receives the
// size. With null data the block is handed back without being filled here.
std::uint8_t* CSeqDataframe::CopyBlock(const std::uint8_t* data, int size, const char* failure)
{
    if (size <= 0) {
        return nullptr;
    }
    auto* const block = static_cast<std::uint8_t*>(CStaticNode::Alloc(static_cast<std::size_t>(size)));
    if (block == nullptr) {
        ASSERT_FAILED("FALSE");
        DebugPrint(failure, size);
        return nullptr;
    }
    if (data != nullptr) {
        std::memcpy(block, data, static_cast<std::size_t>(size));
    }
    return block;
}

// Clears pointer and size together, so that later calls, the destructor's included, find no stale
// block.
void CSeqDataframe::FreeBuffer()
{
    CStaticNode::Free(m_pKeyframeDataBuffer);
    m_pKeyframeDataBuffer = nullptr;
    m_dataBufferSize = 0;
}

// Drops the recorded bytes but keeps the object, its number and its hold time.
CSeqDataframe& CSeqDataframe::Delete()
{
    FreeBuffer();
    return *this;
}

CSeqDataframe& CSeqDataframe::SetKeyframeNumber(int number)
{
    m_keyframeNumber = static_cast<std::uint16_t>(number);
    return *this;
}

CSeqDataframe& CSeqDataframe::SetTransitionDuration(std::uint32_t fields)
{
    m_transitionDuration = fields;
    return *this;
}

CSeqDataframe& CSeqDataframe::ChangeHoldTime(std::uint32_t frames)
{
    m_holdTime = frames;
    // The old unscaled value belongs to the previous hold, so it is discarded before Rescale sees
    // the pair.
    m_unscaledHoldTime = kUndetermined;
    Rescale();
    return *this;
}

CSequenceObject& CSeqDataframe::Rescale()
{
    _Rescale(m_unscaledHoldTime, m_holdTime, 1);
    return *this;
}

// A dataframe is itself the answer to this search: it enters itself as the result and leaves no
// current object.
void CSeqDataframe::_GetNextKeyframe(__GetNextKeyframe& walk)
{
    walk.current = nullptr;
    walk.result = this;
}

// Takes number and hold time from the record and leaves the recorded bytes alone.
int CSeqDataframe::ChangeParameters(TSequenceObject& record)
{
    TraceCall("int CSeqDataframe::ChangeParameters (TSequenceObject &)");
    m_keyframeNumber = record.objectIdentity;
    m_holdTime = record.holdTime;
    m_unscaledHoldTime = kUndetermined;
    Rescale();
    return 0;
}

// --- play

void CSeqDataframe::PrepareRecall(CSeqMemoIfc* memo, EPlayDirection direction)
{
    if (m_state == EXECUTED) {
        // Met again, as in a loop: the state is still in place.
        m_state = PREPARED;
        return;
    }
    // A frame already PREPARED or EXECUTING is not prepared a second time.
    if (m_state != STOPPED) {
        return;
    }
    if (memo != nullptr) {
        memo->Recall(kDefineMemoObjects, this, direction == PLAY_FORWARD ? kForwardMark : kReverseMark,
                     kPrepare);
    }
    // Set even without a memo, so the hold still runs its course.
    m_state = PREPARED;
}

// Returns 1 once the hold is over and 0 until then. The recall is issued on the first call after
// preparation; later calls find EXECUTING and just compare the time.
int CSeqDataframe::ExecuteRecall(CSeqMemoIfc* memo, std::uint32_t elapsed, EPlayDirection direction)
{
    if (m_state == PREPARED) {
        m_state = EXECUTING;
        if (memo != nullptr) {
            memo->Recall(kDefineMemoObjects, nullptr, 0,
                         elapsed != kAtSwitchPoint   ? kRecallAndDrive
                         : direction == PLAY_FORWARD ? kRecallAtSwitchPointForward
                                                     : kRecallAtSwitchPoint);
        }
        // Leaves before the time test, where the marker would count as a huge elapsed time and end
        // the hold at once. The state stays EXECUTING, so a later call with a real time does not
        // recall again.
        if (elapsed == kAtSwitchPoint) {
            return 0;
        }
    }
    // Elapsed time counts in half units of the hold: a hold of 25 gives 0 at 49 and ends at 50.
    // The product is 64 bits wide because a hold of 0x80000000 doubled in 32 bits would wrap to 0.
    // A hold of zero ends in the same call that starts it.
    if (elapsed < 2 * std::uint64_t{m_holdTime}) {
        return 0;
    }
    m_state = EXECUTED;
    return 1;
}

// --- records

std::uint32_t CSeqDataframe::WriteDataframe(COutputStream& stream, std::uint8_t withSize) const
{
    int count = 0;
    if (withSize != 0) {
        // The length is found by writing the record once to DevNull() without the size word, so
        // the word does not count itself and the nested call does not recurse further.
        count += stream.Write(static_cast<std::uint16_t>(Write(DevNull(), 0)));
    }
    count += stream.Write(m_holdTime);
    count += stream.Write(m_dataBufferSize);
    // The unscaled hold stands between the buffer size and the bytes; ReadDataframe relies on this
    // order.
    count += stream.Write(m_unscaledHoldTime);
    if (m_pKeyframeDataBuffer != nullptr && m_dataBufferSize > 0) {
        count += stream.Write(m_pKeyframeDataBuffer, m_dataBufferSize);
    }
    return static_cast<std::uint32_t>(count);
}

std::uint32_t CSeqDataframe::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    return WriteDataframe(stream, withHeader);
}

void CSeqDataframe::ReadDataframe(CInputStream& stream, std::uint8_t withSize)
{
    const int version = stream.FileVersionIndex();
    if (withSize != 0) {
        // Read to move past the word; the length of the data comes from the buffer size below.
        std::uint16_t size = 0;
        stream.Read(size);
    }
    stream.Read(m_holdTime);
    std::int32_t bufferSize = 0;
    stream.Read(bufferSize);
    // Records of version index 3 and below have no unscaled hold, and reading one would eat into
    // the data.
    if (version > 3) {
        stream.Read(m_unscaledHoldTime);
    } else {
        m_unscaledHoldTime = 0;
    }
    if (sPrintRd != 0) {
        DebugPrint("CSeqDataframe::Read: fileVersion:1.%d m_holdTime:%d m_dataBufferSize:%d\n", version,
                   static_cast<int>(m_holdTime), static_cast<int>(bufferSize));
    }
    // The old block goes before the checks, so each early return leaves the frame without data
    // instead of with bytes from before the read.
    FreeBuffer();
    if (!stream.Good() || bufferSize <= 0) {
        return;
    }
    // A length above kMaxKeyframeData is refused before allocation and takes the same path as a
    // failed one.
    std::uint8_t* const block =
        bufferSize <= kMaxKeyframeData
            ? static_cast<std::uint8_t*>(CStaticNode::Alloc(static_cast<std::size_t>(bufferSize)))
            : nullptr;
    if (block == nullptr) {
        stream.Read(static_cast<std::uint8_t*>(nullptr), -1);
        return;
    }
    const int read = stream.Read(block, bufferSize);
    m_pKeyframeDataBuffer = block;
    m_dataBufferSize = bufferSize;
    if (sPrintRd != 0) {
        DebugPrint("CSeqDataframe::Read: read %d bytes to m_pKeyframeDataBuffer:%p. is.Good:%d\n", read,
                   static_cast<void*>(block), stream.Good() ? 1 : 0);
    }
}

CSequenceObject& CSeqDataframe::Read(CInputStream& stream, std::uint8_t withSize)
{
    // Below index 3 the base class reads the record. Index 3 goes to ReadDataframe but gets an
    // unscaled hold of 0; from 4 on that value is read too.
    if (stream.FileVersionIndex() < 3) {
        return CSequenceObject::Read(stream, withSize);
    }
    ReadDataframe(stream, withSize);
    return *this;
}

// --- track objects

std::uint8_t CSeqDataframe::TrackObjectType(int index) const
{
    switch (index) {
    case FrameObject:
        return TrackObjectType::KeyframePoint;
    case HoldObject:
        return TrackObjectType::KeyframeHold;
    default:
        return TrackObjectType::None;
    }
}

std::uint32_t CSeqDataframe::TrackObjectParameter(int index) const
{
    switch (index) {
    case FrameObject:
        return m_keyframeNumber;
    case HoldObject:
        return m_holdTime;
    default:
        return kNoTrackObject;
    }
}

// Call with null to learn the size, then with a buffer of at least that many bytes; no limit is
// passed in or checked.
int CSeqDataframe::TrackObjectDetails(std::uint8_t* buffer) const
{
    if (m_pKeyframeDataBuffer == nullptr || m_dataBufferSize <= 0) {
        return 0;
    }
    if (buffer != nullptr) {
        std::memcpy(buffer, m_pKeyframeDataBuffer, static_cast<std::size_t>(m_dataBufferSize));
    }
    return m_dataBufferSize;
}

// Splits the hold at the given time and moves the rest into a wait behind the frame, so the total
// stays the same: a hold of 100 split at 30 leaves 30 here and a wait of 70. A time at or past the
// end gives null and changes nothing.
CSequenceObject* CSeqDataframe::TrackInsert(std::uint32_t time)
{
    if (time >= m_holdTime) {
        return nullptr;
    }
    // Must come before the hold is shortened, as the rest is computed from the old value.
    auto* const wait = new CSeqWaitTime(m_pMemo, m_holdTime - time);
    m_holdTime = time;
    Append(wait, 0);
    return wait;
}

// An id that matches neither track object changes nothing, and the frame is returned all the same.
CSequenceObject* CSeqDataframe::TrackObjectModify(std::uint32_t id, std::uint32_t value)
{
    if (id == TrackObjectId(FrameObject)) {
        m_keyframeNumber = static_cast<std::uint16_t>(value);
    } else if (id == TrackObjectId(HoldObject)) {
        m_holdTime = value;
    }
    return this;
}

// Takes time off the hold and adds time to it, as the walk asks. With a hold of 10, subtract 4 and
// add 6 give 6 and then 12, and the walk ends here.
void CSeqDataframe::_SubtractAddTime(__SubtractAddTime& walk)
{
    if (walk.subtract != 0) {
        if (walk.subtract <= m_holdTime) {
            m_holdTime -= walk.subtract;
            walk.subtract = 0;
            if (walk.add == 0) {
                walk.current = nullptr;
                walk.result = this;
                return;
            }
        } else {
            // The hold cannot go below zero, so what it does not cover stays in the walk: a hold
            // of 10 and a subtract of 25 leave 0 here and 15 to go. With nothing to add, the base
            // class receives the walk with that remainder.
            walk.subtract -= m_holdTime;
            m_holdTime = 0;
        }
    }
    if (walk.add != 0) {
        m_holdTime += walk.add;
        walk.add = 0;
        walk.current = nullptr;
        walk.result = this;
        return;
    }
    CSequenceObject::_SubtractAddTime(walk);
}

// --- edits

CSeqDataframe& CSeqDataframe::Modify(std::uint8_t /*mode*/, const CSeqKeyframe* /*from*/,
                                     const CSeqKeyframe* /*to*/, std::uint32_t transitionTime,
                                     std::uint32_t holdTime, std::uint8_t transitionType)
{
    if (transitionTime != kUndetermined || transitionType != kTypeUnchanged) {
        // The transition that leads into the frame: behind it in the americanized layout, in front otherwise.
        CSequenceObject* const neighbour =
            CSystem::GetInstance()->IsAmericanizedTMem() ? GetNextObject(0) : GetPreviousObject(0);
        if (neighbour != nullptr && neighbour->IsTransition()) {
            auto* transition = static_cast<CSeqTransition*>(neighbour);
            // A transition without duration is not given one. The test runs before the type
            // change, so it sees the duration from before this edit.
            if (transitionTime != kUndetermined && transition->GetDuration(nullptr) != 0) {
                transition->ChangeTransitionTime(transitionTime);
            }
            if (transitionType != kTypeUnchanged) {
                TSequenceObject record;
                record.seqObjType = transitionType;
                transition->ChangeTransitionType(record);
            }
        }
    }
    if (holdTime != kUndetermined) {
        m_holdTime = holdTime;
        m_unscaledHoldTime = kUndetermined;
        Rescale();
    }
    return *this;
}

}  // namespace mixer
