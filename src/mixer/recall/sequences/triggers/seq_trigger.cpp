#include "mixer/recall/sequences/triggers/seq_trigger.h"

#include "mixer/recall/sequences/elements/seq_memo_ifc.h"

namespace mixer {

int CSeqTrigger::PrepareExecute(CSeqMemoIfc* /*memo*/, EPlayDirection /*direction*/)
{
    TraceCall("int CSeqTrigger::PrepareExecute (CMemo *, EPlayDirection)");
    m_state = PREPARED;
    return 0;
}

int CSeqTrigger::Execute(CSeqMemoIfc* memo, std::uint32_t /*tick*/, std::uint32_t /*elapsed*/,
                         EPlayDirection /*direction*/)
{
    TraceCall("int CSeqTrigger::Execute (CMemo *, unsigned int, unsigned int, EPlayDirection)");
    // Triggers fire only while the memory is driven by tape-motion commands.
    if (memo == nullptr || memo->GetCurrentTMCStatus() == 0) {
        m_state = EXECUTED;
        return 1;
    }
    m_state = EXECUTING;
    Fire(*memo);
    m_state = EXECUTED;
    return 1;
}

CSequenceObject* CSeqTrigger::CutOut()
{
    Remove();
    return this;
}

}  // namespace mixer
