/*
 * Puts the elements of another register's sequence in the place of one list element. Reset loads
 * the nested sequence and points the exits of its two end elements back here; GetDuration triggers
 * the same load if it is asked first. From then on the walks for execution and keyframes enter the
 * nested list, while the element's own execution only marks it EXECUTED. With nothing loaded,
 * those walks go on to the neighbour.
 */
#include "mixer/recall/sequences/structure/seq_extern_sequence.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/recall/sequences/elements/element_fields.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequence_object_record.h"

#include <cstdio>

namespace mixer {
namespace {

// Every track of the nested sequence plays.
constexpr std::uint32_t kAnyTimeline = 0xFFFFFFFF;

}  // namespace

CSeqExternSequence::CSeqExternSequence(CSeqMemoIfc* memo, std::uint16_t reg)
    : CSequenceObject(memo), m_register(reg)
{
}

CSeqExternSequence::~CSeqExternSequence() = default;

const char* CSeqExternSequence::GetName() const
{
    // The text lives in s_buffer, not in the element, so a later write there replaces it. Register
    // 12 gives SEXTSEQ12.
    std::snprintf(s_buffer, sizeof s_buffer, "SEXTSEQ%d", m_register);
    return s_buffer;
}

CSequenceObject& CSeqExternSequence::Read(CInputStream& stream, std::uint8_t withSize)
{
    return ReadElement(*this, stream, withSize);
}

std::uint32_t CSeqExternSequence::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    return WriteElement(*this, stream, withHeader);
}

// The end where play enters the nested list: its first element forwards, its last one otherwise.
// Null tells the callers to pass over this element.
CSequenceObject* CSeqExternSequence::NestedEnd(EPlayDirection direction) const
{
    if (m_pSequence == nullptr) {
        return nullptr;
    }
    return direction == PLAY_FORWARD ? m_pSequence->GetFirstObject() : m_pSequence->GetLastObject();
}

CSequenceObject* CSeqExternSequence::GetNextExecutionObject(EPlayDirection direction)
{
    CSequenceObject* const nested = NestedEnd(direction);
    return nested != nullptr ? nested : GetNextObject(direction, 1);
}

void CSeqExternSequence::_GetNextKeyframe(__GetNextKeyframe& walk)
{
    CSequenceObject* const nested = NestedEnd(walk.direction);
    walk.current = nested != nullptr ? nested : GetNextObject(walk.direction, 1);
}

void CSeqExternSequence::_PreserveKeyframeData(__PreserveKeyframeData& walk)
{
    // Leaves the walk no current element, so it does not enter the nested list from here.
    walk.current = nullptr;
    walk.result = 1;
}

void CSeqExternSequence::_DistributeKeyframeData(__DistributeKeyframeData& walk)
{
    walk.current = nullptr;
}

int CSeqExternSequence::PrepareExecute(CSeqMemoIfc* /*memo*/, EPlayDirection /*direction*/)
{
    // From here on GetDuration answers 0, for as long as the state stays EXECUTED.
    m_state = EXECUTED;
    return 0;
}

int CSeqExternSequence::Execute(CSeqMemoIfc*, std::uint32_t, std::uint32_t, CFixpoint, EPlayDirection)
{
    m_state = EXECUTED;
    return 1;
}

void CSeqExternSequence::Load(CSeqMemoIfc& memo)
{
    // The object comes first because the recursion test and the read both work on it. The tests
    // stop at the first failure, so a recursive register is never read, and both end elements
    // exist before SetExit is called on them.
    m_pSequence = std::make_unique<CSequence>(&memo);
    const auto reg = static_cast<std::uint8_t>(m_register);
    // A register that would play itself is not loaded.
    const bool loaded = !m_pSequence->Recursive(reg, nullptr) &&
                        memo.ReadNestedRegister(*m_pSequence, reg) == 0 &&
                        m_pSequence->GetFirstObject() != nullptr && m_pSequence->GetLastObject() != nullptr;
    if (!loaded) {
        m_pSequence.reset();
        // Stays set, so later calls of Reset and GetDuration do not try the register again.
        m_loadFailed = 1;
        return;
    }
    // Play leaves the nested list on both sides into the outer one, beside this element.
    m_pSequence->GetFirstObject()->SetExit(this);
    m_pSequence->GetLastObject()->SetExit(this);
}

CSequenceObject& CSeqExternSequence::Reset(CSeqMemoIfc* memo)
{
    // A call that comes back here during the element's own reset returns at once instead of
    // starting a second load or nested reset.
    if (m_inReset != 0) {
        return *this;
    }
    m_inReset = 1;
    if (memo != nullptr && m_loadFailed == 0 && m_pSequence == nullptr) {
        Load(*memo);
    }
    if (m_pSequence != nullptr) {
        m_pSequence->Reset(memo, PLAY_FORWARD, kAnyTimeline, 1);
    }
    m_inReset = 0;
    return *this;
}

std::uint32_t CSeqExternSequence::GetDuration(CSeqMemoIfc* memo) const
{
    if (m_state == EXECUTED) {
        return 0;
    }
    if (m_pSequence == nullptr && m_loadFailed == 0 && memo != nullptr) {
        // Loading on demand changes the element inside a const call. It can still leave no
        // sequence, after a failed load or during a running reset, hence the second null test.
        const_cast<CSeqExternSequence*>(this)->Reset(memo);
    }
    if (m_pSequence == nullptr) {
        return 0;
    }
    // The nested total counts fields; an undetermined one stays undetermined.
    const std::uint32_t fields = m_pSequence->GetDuration(memo, 1);
    // Halving drops an odd field: 75 fields give 37.
    return fields == kUndetermined ? fields : fields >> 1;
}

bool CSeqExternSequence::Contains(const CMemoObject* object) const
{
    // With nothing loaded, only a null pointer matches.
    if (m_pSequence == nullptr) {
        return object == nullptr;
    }
    return object == m_pSequence.get();
}

const CSequenceObject& CSeqExternSequence::AppendTo(CCommandSender& sender) const
{
    sender.Append(SeqObjKind::ExternSequence, std::uint32_t{0}, m_register);
    return *this;
}

int CSeqExternSequence::ChangeParameters(TSequenceObject& record)
{
    m_register = record.objectIdentity;
    return 0;
}

CSequenceObject* CSeqExternSequence::TrackObjectModify(std::uint32_t id, std::uint32_t value)
{
    if (id == TrackObjectId(0)) {
        m_register = static_cast<std::uint16_t>(value);
    }
    return this;
}

CSequenceObject* CSeqExternSequence::TrackObjectClip(std::uint32_t, std::uint32_t, std::uint8_t cut)
{
    // With cut 0 this element stays in place and the caller gets a new one for the same register,
    // which loads its own nested sequence later.
    if (cut == 0) {
        return new CSeqExternSequence(m_pMemo, m_register);
    }
    Remove();
    return this;
}

}  // namespace mixer
