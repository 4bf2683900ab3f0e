/*
 * Collects the inputs behind a switch and triggers them so that their different pre-roll times end
 * together. InsertSource finds the input of a source or lets a transition add its own; Insert
 * keeps the list sorted with the longest time first. GetDelay and Trigger rely on that order,
 * reading the longest time from the front.
 */
#include "mixer/video/buses/schedule_delay.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/tick_scheduler.h"
#include "mixer/video/sources/video_input.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/tally/tally_walk.h"
#include "mixer/video/transition/object/transi.h"
#include "platform/io/console.h"

#include <algorithm>
#include <utility>

namespace mixer {

void CScheduleDelay::Insert(CVideoInput* input)
{
    if (input == nullptr || !input->GetEnableCommand() || std::ranges::count(m_inputs, input) != 0) {
        return;
    }
    // The first strictly shorter entry marks the place, so equal times keep their order of
    // insertion; with none shorter, the input goes to the end.
    const auto shorter = std::ranges::find_if(m_inputs, [input](const CVideoInput* listed) {
        return listed->GetPreRollTime() < input->GetPreRollTime();
    });
    m_inputs.insert(shorter, input);
}

void CScheduleDelay::InsertSource(_TVideoInputNumber source)
{
    std::uint8_t output = kTallyWholeObject;
    const _TCmdDestObj provider = GetCoCdOfInput(source, output);
    if (provider.cd == Cd::Input) {
        Insert(FindVideoInput(provider.co));
        return;
    }
    if (provider.co != BankCo::Transi || (output != BankOutput::Program && output != BankOutput::CleanFeed)) {
        return;
    }
    if (auto* transi = FindObject<CTransi>(provider)) {
        // The transition receives this list, so that it can add to it.
        transi->SearchForExecutionDelay(0, true, this, false);
    }
}

std::uint8_t CScheduleDelay::GetDelay() const
{
    return IsEmpty() ? 0 : static_cast<std::uint8_t>(m_inputs.front()->GetPreRollTime());
}

void CScheduleDelay::Trigger(bool immediate)
{
    if (IsEmpty()) {
        return;
    }
    // A trigger command may be a switch that fills this list again.
    const std::vector<CVideoInput*> inputs = std::exchange(m_inputs, {});
    const std::uint32_t longest = inputs.front()->GetPreRollTime();
    // The former value is restored at the end, so a nested call does not clear the flag for the
    // outer one.
    const bool nested = std::exchange(m_triggerExecution, true);
    for (CVideoInput* input : inputs) {
        if (immediate || input->GetPreRollTime() >= longest) {
            input->Trigger();
        } else {
            // With times of 10 and 4, the first input starts now and the second 6 ticks later.
            const std::uint32_t wait = longest - input->GetPreRollTime();
            CTickScheduler::GetInstance()->ScheduleAfter<&CVideoInput::Trigger>(wait, input);
        }
    }
    m_triggerExecution = nested;
}

void CScheduleDelay::Show() const
{
    for (std::size_t place = 0; place < m_inputs.size(); ++place) {
        const void* next = place + 1 < m_inputs.size() ? &m_inputs[place + 1] : nullptr;
        os::printf("p=%p i=%p n=%p   ", static_cast<const void*>(&m_inputs[place]),
                   static_cast<const void*>(m_inputs[place]), next);
    }
}

}  // namespace mixer
