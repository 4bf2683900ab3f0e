// The base of the elements that fire one action where they stand and let play go on in the same field: an
// output, a make-memory value to the panel, a tape-motion command, a raw command datagram, a P-Bus trigger.
// Triggers take no time and are left out of track copies. Called under the video lock.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/recall/sequences/elements/sequence_object.h"

#include <cstdint>

namespace mixer {

class CSeqTrigger : public CSequenceObject
{
public:
    CSeqTrigger(CSeqMemoIfc* memo, std::uint32_t parameter) : CSequenceObject(memo), m_parameter(parameter) {}
    CSeqTrigger(CSeqMemoIfc* memo, _TCmdDestObj target, std::uint32_t parameter)
        : CSequenceObject(memo), m_target(target), m_parameter(parameter)
    {
    }

    int PrepareExecute(CSeqMemoIfc* memo, EPlayDirection direction) override;
    using CSequenceObject::Execute;
    // Passes without firing while the memory's own tape status is stop; otherwise fires once.
    int Execute(CSeqMemoIfc* memo, std::uint32_t tick, std::uint32_t elapsed,
                EPlayDirection direction) override;
    int SyncTracks(EPlayDirection /*direction*/) override { return 0; }
    int TrackObjects() const override { return 1; }

    _TCmdDestObj Target() const { return m_target; }
    std::uint32_t Parameter() const { return m_parameter; }

protected:
    virtual void Fire(CSeqMemoIfc& memo) = 0;
    CSequenceObject* CutOut();

    _TCmdDestObj m_target;
    std::uint32_t m_parameter = 0;
};

}  // namespace mixer
