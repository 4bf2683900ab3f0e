// The player of one memory. It owns a default timeline named after the memory and plays whichever timeline is
// current: its own, or one the memory attaches. Each field it turns the memory's tick into a time for the
// timeline (one step for edit lists, real time, tape speed, or a run between keyframes) and, as the client of
// the current track, writes what the sequence reports into the memory's state. The memory calls it from its
// keywords and its field tick, under the video-object lock.
#pragma once

#include "mixer/base/math/fixpoint.h"
#include "mixer/core/objects/object.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/memo_state_buffer_client.h"
#include "mixer/recall/sequences/play_direction.h"
#include "mixer/recall/sequences/sequence_client.h"

#include <cstdint>

namespace mixer {

class CSeqMemoIfc;
class CSeqInterpolator;
class CSequence;
class CSequenceObject;

class CSequencer : public CObject, public CSequenceClient, public CMemoStateBufferClient
{
public:
    CSequencer(CSeqMemoIfc* memo, const char* name);
    ~CSequencer() override;

    const char* GetName() const override;
    bool OnShowState() override;
    void AccessDenied(CSequence* sequence, std::uint16_t cdco) override;

    CAdvancedTimeline* GetCurrentTimeline() { return m_pCurrentTimeline; }
    const CAdvancedTimeline* GetCurrentTimeline() const { return m_pCurrentTimeline; }
    bool HasAttachedTimeline() const { return m_pCurrentTimeline != &m_ownTimeline; }
    CSequence* GetCurrentTrack();
    const CSequence* GetCurrentTrack() const;
    // False when `timeline` is not the current one; otherwise the own timeline becomes current.
    bool Detach(CAdvancedTimeline& timeline);

    // One step of the current timeline: the edit-list mode.
    int Play();
    // Tape or real-time play, in cut and auto.
    int Play(std::uint32_t now, int unused, std::uint32_t window);
    int Play(std::uint32_t now, std::uint32_t window);
    // To a fraction of the play range: the T-bar.
    int Play(CFixpoint position, std::uint32_t window);
    // The run to the next keyframe, in fade.
    int Play(CFixpoint unused, std::uint32_t now, std::uint32_t window);
    int Play(std::uint32_t relTick, CFixpoint relFrac, std::uint32_t window, std::uint8_t stopAtKeyframe);
    // 0, or -1 when an endless sequence cannot play in auto or fade.
    int PreparePlay(EPlayDirection direction, std::uint8_t stopAtFirstKeyframe);
    int Continue();
    void StopAtNextKeyframe(std::uint32_t now);
    void StopAtPreviousKeyframe();
    bool StoppedAtKeyframe() const;
    // 256 is normal speed, negative backwards.
    void TapeSpeed(int speed, std::uint8_t tapeMode);
    void TapePause(int speed);
    void TapeStep(int fields);
    void TapeCue(int frames);
    std::uint32_t ElapsedTicks();
    void DoAutoDissolve(const CSeqInterpolator& interpolator);
    bool TapeMode() const { return m_tapeMode != 0; }
    // The memory hears the tape status that the speed gives, as after each change of it.
    void ReportTapeStatus();

protected:
    void _NumSeqObjects(CSequence& sequence, int count) override;
    void _TotalTime(CSequence& sequence, std::uint32_t fields) override;
    void _CursorIndex(CSequence& sequence, int index, CSequenceObject* element) override;
    void _CursorTime(CSequence& sequence, std::uint32_t fields) override;
    void _TapeTime(CSequence& sequence, std::uint32_t fields) override;
    void _InsideLoop(CSequence& sequence, std::uint8_t inside) override;
    void _StopSequencePlay(CSequence& sequence, std::uint8_t keep) override;
    bool _Synchronize(CSequence& sequence, int units) override;
    void _Attach(CAdvancedTimeline& timeline) override;
    void _Detach(CAdvancedTimeline& timeline) override;
    void _Reset() override;

private:
    bool HeldOutsideRange() const;
    void TurnAtRunStart();
    // Entry traces of the player's operations: on above level 3 with the call bit of the mask.
    void TraceCall(const char* signature) const;
    bool IsCurrentTrack(const CSequence& sequence) const;
    void TellCurrentTrack();
    // The player leaves `before` for `after`: the tracks of the one let go of it, those of the other take it.
    void ChangeTimeline(CAdvancedTimeline& before, CAdvancedTimeline& after);

    CSeqMemoIfc* m_pMemo = nullptr;
    CAdvancedTimeline m_ownTimeline;
    CAdvancedTimeline* m_pCurrentTimeline = &m_ownTimeline;
    std::uint32_t m_elapsedTicks = 0;
    int m_stopKeyframeNumber = -1;
    std::uint32_t m_rangeStart = 0;
    std::uint32_t m_rangeEnd = 0;
    std::uint32_t m_rangeStartTick = 0xFFFFFFFF;
    std::uint32_t m_rangeLastTick = 0xFFFFFFFF;  // the tick of the run's last step
    std::uint8_t m_tapeMode = 0;
    EPlayDirection m_tapeDirection = PLAY_FORWARD;
    int m_tapeSpeed = 0;
    int m_tapePosition = 0;  // in 1/256 field
    std::uint32_t m_tapeLastTick = 0;
    std::uint32_t m_tapeEot = 0xFFFFFFFF;
    int m_tapeSavedSpeed = 0;
    std::uint8_t m_tapeCuePending = 0;
    std::uint8_t m_tapeRan = 0;  // the tape of this run has played at a speed
    std::uint8_t m_lastShow = 0;
    const CSequenceObject* m_pLastViewed = nullptr;
};

}  // namespace mixer
