#include "mixer/recall/sequences/structure/seq_loop.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/recall/sequences/elements/element_fields.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/sequence_object_record.h"

#include <cstdio>
#include <vector>

namespace mixer {
namespace {

}  // namespace

CSeqLoop::CSeqLoop(CSeqMemoIfc* memo, EPlayDirection direction, std::uint16_t id, std::uint8_t count,
                   std::uint8_t waitForSync)
    : CSequenceObject(memo), m_loopId(id), m_loopCount(count), m_waitForSync(waitForSync),
      m_direction(direction)
{
}

CSeqLoop::CSeqLoop(CSeqMemoIfc* memo, EPlayDirection direction, std::uint16_t id, std::uint8_t count,
                   CSeqLoop* partner, std::uint8_t waitForSync)
    : CSeqLoop(memo, direction, id, count, waitForSync)
{
    if (partner != nullptr) {
        Pair(*partner);
    }
}

void CSeqLoop::Pair(CSeqLoop& other)
{
    m_pPartner = &other;
    other.m_pPartner = this;
}

const char* CSeqLoop::GetName() const
{
    std::snprintf(s_buffer, sizeof s_buffer, "SLOOP%c%d", IsLoopBegin(PLAY_FORWARD) ? 'B' : 'E', m_loopId);
    return s_buffer;
}

CSequenceObject& CSeqLoop::Read(CInputStream& stream, std::uint8_t withSize)
{
    const EPlayDirection made = m_direction;
    ReadElement(*this, stream, withSize);
    // Any other byte would make an element that closes the loop in both directions: the kind's direction
    // stands.
    if (m_direction != PLAY_FORWARD && m_direction != PLAY_REVERSE) {
        m_direction = made;
    }
    return *this;
}

std::uint32_t CSeqLoop::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    return WriteElement(*this, stream, withHeader);
}

CSequenceObject* CSeqLoop::GetNextExecutionObject(EPlayDirection direction)
{
    if (m_pPartner == nullptr) {
        return GetNextObject(direction, 1);
    }
    if (ClosesLoop(direction)) {
        if (JumpTaken()) {
            ++m_passCount;
            return m_pPartner;
        }
        m_passCount = 0;
        return GetNextObject(direction, 1);
    }
    // Undoes a pass counted while play ran the other way.
    if (m_passCount > 0) {
        --m_passCount;
    }
    return GetNextObject(direction, 1);
}

bool CSeqLoop::CountNesting(int& depth, bool entering) const
{
    if (m_pPartner == nullptr) {
        return false;
    }
    if (entering) {
        ++depth;
        return false;
    }
    if (depth == 0) {
        return false;
    }
    --depth;
    return true;
}

void CSeqLoop::_GetNextKeyframe(__GetNextKeyframe& walk)
{
    if (walk.followLoops == 0 || m_pPartner == nullptr || !ClosesLoop(walk.direction) || !JumpTaken() ||
        m_inKeyframeWalk != 0) {
        walk.current = GetNextObject(walk.direction, 1);
        return;
    }
    m_inKeyframeWalk = 1;
    walk.current = nullptr;
    std::uint32_t time = 0;
    walk.result = m_pPartner->GetNextKeyframe(walk.direction, walk.followLoops, &time);
    walk.time += time;
    m_inKeyframeWalk = 0;
}

void CSeqLoop::_PreserveKeyframeData(__PreserveKeyframeData& walk)
{
    CSequenceObject* const previous = GetPreviousObject(walk.direction, 0);
    const bool left = CountNesting(walk.count, ClosesLoop(walk.direction));
    walk.current = nullptr;
    std::uint8_t needed = 0;
    if (previous != nullptr) {
        needed =
            previous->PreserveKeyframeData(walk.origin, walk.data, walk.direction, walk.count, walk.index);
    }
    if (needed == 0 && m_pPartner != nullptr && !ClosesLoop(walk.direction) && !left) {
        // The second pass arrives here from the loop's end.
        needed =
            m_pPartner->PreserveKeyframeData(walk.origin, walk.data, walk.direction, walk.count, walk.index);
    }
    walk.result = needed;
}

void CSeqLoop::_DistributeKeyframeData(__DistributeKeyframeData& walk)
{
    CSequenceObject* const previous = GetPreviousObject(walk.direction, 0);
    const bool left = CountNesting(walk.count, ClosesLoop(walk.direction));
    walk.current = previous != walk.origin ? previous : nullptr;
    if (m_pPartner != nullptr && !ClosesLoop(walk.direction) && !left) {
        m_pPartner->DistributeKeyframeData(walk.origin, walk.data, walk.direction, walk.count);
    }
}

void CSeqLoop::_RestoreNextKeyframe(__RestoreNextKeyframe& walk)
{
    CSequenceObject* const next = GetNextObject(walk.direction, 0);
    walk.current = next != walk.origin ? next : nullptr;
    const bool left = CountNesting(walk.count, !ClosesLoop(walk.direction));
    if (m_pPartner != nullptr && ClosesLoop(walk.direction) && !left) {
        m_pPartner->RestoreNextKeyframe(walk.origin, walk.direction, walk.count);
    }
}

int CSeqLoop::PrepareExecute(CSeqMemoIfc* /*memo*/, EPlayDirection /*direction*/)
{
    m_state = PREPARED;
    return 0;
}

int CSeqLoop::Execute(CSeqMemoIfc* memo, std::uint32_t tick, std::uint32_t /*elapsed*/,
                      EPlayDirection /*direction*/)
{
    TraceCall("int CSeqLoop::Execute (CMemo *, unsigned int, unsigned int, EPlayDirection)");
    if (m_waitForSync != 0 && m_state == PREPARED) {
        m_state = WAITING;
    }
    if (m_state == WAITING) {
        return 0;
    }
    // A loop that takes no time would spin within one field: it goes round once a field instead.
    const bool spins = m_loopCount == 0 || (memo != nullptr && memo->GetCurrentTMCStatus() != 0);
    const int result = spins && m_lastTick == tick ? 0 : 1;
    m_state = EXECUTED;
    m_lastTick = tick;
    return result;
}

std::uint32_t CSeqLoop::GetDuration(CSeqMemoIfc* /*memo*/) const
{
    return m_loopCount == 0 ? kUndetermined : 0;
}

CSequenceObject& CSeqLoop::Reset(CSeqMemoIfc* /*memo*/)
{
    m_passCount = 0;
    return *this;
}

const CSequenceObject& CSeqLoop::AppendTo(CCommandSender& sender) const
{
    sender.Append(IsLoopBegin(PLAY_FORWARD) ? SeqObjKind::LoopBegin : SeqObjKind::LoopEnd, m_loopCount);
    return *this;
}

int CSeqLoop::ChangeParameters(TSequenceObject& record)
{
    m_loopId = record.objectIdentity;
    m_loopCount = record.loopCount;
    if (m_pPartner != nullptr) {
        m_pPartner->m_loopCount = m_loopCount;
    }
    return 0;
}

CSequenceObject* CSeqLoop::CopyTrack(const CMixDescrPtr& /*subtree*/) const
{
    // The loops of a timeline track wait for the master track at each pass.
    return new CSeqLoop(m_pMemo, m_direction, m_loopId, m_loopCount, 1);
}

int CSeqLoop::SyncContinue(int pending)
{
    if (pending == 0 || m_state != WAITING) {
        return 0;
    }
    if (sPrintAtl != 0) {
        DebugPrint("CSeqLoop::SyncContinue continue.\n");
    }
    m_state = EXECUTING;
    return 1;
}

CSequenceObject* CSeqLoop::Connect()
{
    CSeqLoop* const found = FindPartner(false);
    if (found != nullptr) {
        Pair(*found);
    }
    return this;
}

bool CSeqLoop::IsConnected()
{
    if (m_pPartner != nullptr) {
        return true;
    }
    CSeqLoop* const found = FindPartner(true);
    if (found == nullptr) {
        return false;
    }
    Pair(*found);
    return true;
}

// Walks from this marker in its own direction for a free marker of the other direction. A loop that is
// whole on the way is passed over together with anything inside it, and the walk gives up where it would
// leave a loop around this marker: a pair made across either would cross another loop, and the keyframe
// walks, which go round from one end of a loop to the other, would then never come back out. With
// `nesting`, free markers of this direction on the way take a free marker of the other direction each.
CSeqLoop* CSeqLoop::FindPartner(bool nesting)
{
    std::vector<const CSeqLoop*> whole;
    int depth = 0;
    for (CSequenceObject* element = GetNextObject(m_direction, 0); element != nullptr;
         element = element->GetNextObject(m_direction, 0)) {
        if (!element->IsLoopBegin(m_direction) && !element->IsLoopEnd(m_direction)) {
            continue;
        }
        auto* const loop = static_cast<CSeqLoop*>(element);
        if (loop->m_pPartner != nullptr) {
            if (loop->IsLoopBegin(m_direction)) {
                whole.push_back(loop);
            } else if (!whole.empty() && whole.back() == loop->m_pPartner) {
                whole.pop_back();
            } else {
                return nullptr;
            }
            continue;
        }
        if (!whole.empty()) {
            continue;
        }
        if (loop->IsLoopBegin(m_direction)) {
            depth += nesting ? 1 : 0;
        } else if (depth-- == 0) {
            return loop;
        }
    }
    return nullptr;
}

CSequenceObject* CSeqLoop::Disconnect()
{
    CSeqLoop* const partner = m_pPartner;
    if (partner != nullptr) {
        partner->m_pPartner = nullptr;
    }
    m_pPartner = nullptr;
    return partner;
}

std::uint8_t CSeqLoop::TrackObjectType(int index) const
{
    if (index != 0) {
        return TrackObjectType::None;
    }
    return m_direction == PLAY_FORWARD ? TrackObjectType::LoopBegin : TrackObjectType::LoopEnd;
}

std::uint32_t CSeqLoop::TrackObjectParameter(int index) const
{
    return index == 0 ? m_loopCount : kNoTrackObject;
}

CSequenceObject* CSeqLoop::TrackObjectModify(std::uint32_t id, std::uint32_t value)
{
    if (id == TrackObjectId(0)) {
        m_loopCount = static_cast<std::uint8_t>(value);
        if (m_pPartner != nullptr) {
            m_pPartner->m_loopCount = m_loopCount;
        }
    }
    return this;
}

CSequenceObject* CSeqLoop::TrackObjectClip(std::uint32_t, std::uint32_t, std::uint8_t cut)
{
    if (cut == 0) {
        return new CSeqLoop(m_pMemo, m_direction, m_loopId, m_loopCount, m_waitForSync);
    }
    Disconnect();
    Remove();
    return this;
}

}  // namespace mixer
