#include "mixer/recall/sequences/waits/seq_wait.h"

#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/waits/seq_wait_master_track.h"

namespace mixer {

int CSeqWait::PrepareExecute(CSeqMemoIfc* /*memo*/, EPlayDirection /*direction*/)
{
    TraceCall("int CSeqWait::PrepareExecute (CMemo *, EPlayDirection)");
    m_state = PREPARED;
    return 0;
}

int CSeqWait::End(CSeqMemoIfc* memo)
{
    if (memo != nullptr) {
        memo->DoWait(MemoWait::None, 0);
    }
    m_state = EXECUTED;
    return 1;
}

int CSeqWait::Execute(CSeqMemoIfc* memo, std::uint32_t /*tick*/, std::uint32_t elapsed,
                      EPlayDirection /*direction*/)
{
    TraceCall("int CSeqWait::Execute (CMemo *, unsigned int, unsigned int, EPlayDirection)");
    // Waits act only while the memory is driven by tape-motion commands; in any other mode they pass. One
    // that was waiting when the tape stopped ends its wait, so that the memory no longer shows it.
    if (memo == nullptr || memo->GetCurrentTMCStatus() == 0) {
        if (m_state == WAITING && memo != nullptr) {
            return End(memo);
        }
        m_state = EXECUTED;
        return 1;
    }
    if (!Sample()) {
        return End(memo);
    }
    if (m_state == PREPARED) {
        if (!Begin()) {
            m_state = EXECUTED;
            return 1;
        }
        memo->DoWait(WaitKind(), WaitValue());
        m_state = WAITING;
    }
    if (m_state == WAITING && Holds(elapsed)) {
        return 0;
    }
    return End(memo);
}

void CSeqWait::Rearm()
{
    if (m_state != WAITING || m_pMemo == nullptr) {
        return;
    }
    Restart();
    m_pMemo->DoWait(WaitKind(), WaitValue());
}

CSequenceObject* CSeqWait::CopyTrack(const CMixDescrPtr& /*subtree*/) const
{
    return new CSeqWaitMasterTrack(m_pMemo);
}

CSequenceObject* CSeqWait::CutOut()
{
    Remove();
    return this;
}

}  // namespace mixer
