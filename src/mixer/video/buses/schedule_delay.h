// The pre-roll of one switch. It collects the inputs that the switch brings on air and sends their trigger
// commands so that each gets exactly its pre-roll time; the switch itself waits for the longest:
//
//     m_schedule.InsertSource(source);
//     const std::uint8_t delay = m_schedule.GetDelay();
//     m_schedule.Trigger();
//     if (!m_preRollDelay.ExecuteNow(msg, delay)) {
//         return;
//     }
//
// Crossbars, keyers and transitions each own theirs. Used under the video-object lock.
#pragma once

#include "mixer/core/objects/object.h"
#include "mixer/core/objects/video_input_number.h"

#include <vector>

namespace mixer {

class CVideoInput;

class CScheduleDelay : public CObject
{
public:
    // Ignores null, an input without a trigger command, and one that is already listed.
    void Insert(CVideoInput* input);
    // Lists the input behind a source or, for a bank's program or clean feed, what that bank shows.
    void InsertSource(_TVideoInputNumber source);

    bool IsEmpty() const { return m_inputs.empty(); }
    // The longest pre-roll time, in ticks.
    std::uint8_t GetDelay() const;

    // Fires the inputs with the longest time, leaves the others to the scheduler and empties the list. With
    // `immediate`, all fire at once.
    void Trigger(bool immediate = false);
    // True while Trigger is executing a command, which may be one for the list's owner.
    bool IsTriggerExecution() const { return m_triggerExecution; }

    void Show() const;

private:
    std::vector<CVideoInput*> m_inputs;  // the longest pre-roll first; equal ones in the order of insertion
    bool m_triggerExecution = false;
};

}  // namespace mixer
