// The change between two keyframes: each field it turns the time that has passed into a factor, lets the
// memory dissolve the accessed objects by it, and at its switch point applies the discrete state of the
// target keyframe. This is the linear kind; CSeqTranSLinear shapes the factor into an S. Called under the
// video lock by the play engine, the edit commands and the track editor.
#pragma once

#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/seq_interpolator.h"

#include <cstdint>

namespace mixer {

class CSeqTransition : public CSequenceObject, public CSeqInterpolator
{
public:
    explicit CSeqTransition(CSeqMemoIfc* memo);
    CSeqTransition(CSeqMemoIfc* memo, std::uint32_t frames);
    CSeqTransition(CSeqMemoIfc* memo, std::uint32_t frames, std::uint32_t switchPoint);
    // A copy switches at its end, whatever the source did.
    CSeqTransition(const CSeqTransition& other);

    const char* GetName() const override;
    std::uint8_t TypeCode() const override { return SeqType::Transition; }
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    CSequenceObject& Rescale() override;
    int PrepareExecute(CSeqMemoIfc* memo, EPlayDirection direction) override;
    using CSequenceObject::Execute;
    int Execute(CSeqMemoIfc* memo, std::uint32_t tick, std::uint32_t elapsed, CFixpoint fraction,
                EPlayDirection direction) override;
    int View(CSeqMemoIfc* memo) override;
    std::uint32_t GetDuration(CSeqMemoIfc* /*memo*/) const override { return m_duration; }
    bool IsTransition() const override { return true; }
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    int ChangeParameters(TSequenceObject& record) override;
    CSequenceObject* CopyTrack(const CMixDescrPtr& subtree) const override;
    int SyncTracks(EPlayDirection /*direction*/) override { return 0; }
    int TrackObjects() const override { return 1; }
    std::uint8_t TrackObjectType(int index) const override;
    std::uint32_t TrackObjectParameter(int index) const override;
    CSequenceObject* TrackInsert(std::uint32_t time) override;
    CSequenceObject* TrackObjectModify(std::uint32_t id, std::uint32_t value) override;
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) override;
    void _SubtractAddTime(__SubtractAddTime& walk) override;

    // The factor for `elapsed` fields and a part of one.
    virtual CSeqTransition& PrepareInterpolation(std::uint32_t elapsed, CFixpoint fraction);

    CSeqTransition& ChangeTransitionTime(std::uint32_t frames);
    CSeqTransition& ChangeTransitionParameters(int count, std::uint32_t* values);
    // By kind code: linear for 8 and 9, S-shaped for 10. A new element takes this one's place in the list
    // and this one is deleted: the caller keeps the returned one.
    CSeqTransition& ChangeTransitionType(TSequenceObject& record);
    CSeqTransition& ChangeTransitionType(std::uint32_t curve);

    // A cut with another transition between it and the keyframe ahead of it in `direction`: it leaves that
    // keyframe to the other one, and changes nothing itself.
    bool LeavesItsKeyframe(EPlayDirection direction);

    std::uint32_t SwitchPoint() const { return m_switchPoint; }
    std::uint32_t UnscaledDuration() const { return m_unscaledDuration; }
    std::uint32_t UnscaledSwitchPoint() const { return m_unscaledSwitchPoint; }

    template <class Self, class Visit>
    static void Fields(Self& self, Visit& field)
    {
        field(self.m_duration);
        field(self.m_switchPoint);
        field.FromVersion4(self.m_unscaledDuration, std::uint32_t{0});
        field.FromVersion4(self.m_unscaledSwitchPoint, std::uint32_t{0});
    }

protected:
    // A piece of this transition of the same kind.
    virtual CSeqTransition* MakePiece(std::uint32_t frames, std::uint32_t switchPoint) const;
    // Whether the switch point lies inside the transition for a play direction.
    bool SwitchesInside(EPlayDirection direction) const;
    // Whether a wait stands between this transition and the keyframe right ahead of it in `direction`.
    bool WaitBefore(EPlayDirection direction);
    // Whether another transition (with `withLength`, one with a length) stands between this one and
    // `target`, walking in `direction` as play does, into the list of an extern sequence and back where a
    // loop takes play back. `closesLoop`, where given, tells whether the walk came to the end of a loop.
    bool TransitionBefore(const CSequenceObject& target, EPlayDirection direction, bool withLength = false,
                          bool* closesLoop = nullptr);
    // Whether, played in `direction`, this transition holds the picture because another with a length
    // stands between it and the keyframe ahead of it in forward order.
    bool Holds(EPlayDirection direction);

    std::uint32_t m_duration = 0;     // frames
    std::uint32_t m_switchPoint = 0;  // frames from the forward start
    // Prepared, in either direction, with another transition with a length between this one and the keyframe
    // ahead of it in forward order: it holds the picture.
    bool m_standing = false;
    // Inside a run that switches inside it, the banks' background buses hold the sources of the keyframe
    // before it in forward order and the rest of the bank those of the keyframe after it: forward past the
    // switch point, backwards ahead of it. The forward end takes the buses too.
    bool m_busesOfStart = false;
    std::uint32_t m_unscaledDuration = 0;
    std::uint32_t m_unscaledSwitchPoint = 0;
    std::uint8_t m_switched = 0;
    EPlayDirection m_preparedDirection = PLAY_FORWARD;
    EPlayDirection m_currentDirection = PLAY_FORWARD;
};

}  // namespace mixer
