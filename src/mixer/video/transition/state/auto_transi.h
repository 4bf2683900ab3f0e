// The ramp of one component's automatic transition; record 0 is that of the whole transition. It only holds
// the data, which the automatic cores work on.
#pragma once

#include "mixer/base/le.h"
#include "mixer/video/transition/state/transi_components.h"

namespace mixer {

namespace AutoState {
enum Number : int
{
    Idle = 0,
    Running = 1,
    Halted = 2
};
}  // namespace AutoState

// Which automatic transition a component is part of.
namespace AutoOwner {
enum Number : int
{
    Free = 0,
    Main = 1,
    Independent = 2,
    IndependentDone = 3,  // while the main one is still running
};
}  // namespace AutoOwner

enum class EStartEvent
{
    None = 0,
    AnnounceStart = 1,
    AnnounceEnd = 2
};

class CAutoTransi
{
public:
    int GetStarted() const { return m_started; }
    void SetStarted(int state) { m_started = state; }
    EStartEvent GetStartEvent() const { return m_startEvent; }
    void SetStartEvent(EStartEvent event) { m_startEvent = event; }
    int GetBelongTo() const { return m_belongTo; }
    void SetBelongTo(int owner) { m_belongTo = owner; }

    // In ticks.
    std::uint32_t GetTimeStart() const { return m_timeStart; }
    void SetTimeStart(std::uint32_t tick) { m_timeStart = tick; }
    std::uint32_t GetDuration() const { return m_duration; }
    void SetDuration(std::uint32_t ticks) { m_duration = ticks; }

    int GetCurrentValue() const { return m_currentValue; }
    void SetCurrentValue(int value) { m_currentValue = value; }
    int GetEndValue() const { return m_endValue; }
    void SetEndValue(int value) { m_endValue = value; }
    int GetDeltaValue() const { return m_deltaValue; }
    void SetDeltaValue(int value) { m_deltaValue = value; }
    Amount GetDskValue() const { return m_dskValue; }
    void SetDskValue(Amount value) { m_dskValue = value; }

    // The value that the ramp moves directly, without any change flag.
    void SetValue(Le<Amount>* target) { m_target = target; }
    void SetValue(int value)
    {
        if (m_target != nullptr) {
            *m_target = static_cast<Amount>(value);
        }
    }

    // Leaves the owner and the values.
    void Stop()
    {
        m_started = AutoState::Idle;
        m_duration = 1;
        m_timeStart = 0;
        m_deltaValue = 0;
    }

private:
    int m_started = AutoState::Idle;
    EStartEvent m_startEvent = EStartEvent::None;
    std::uint32_t m_timeStart = 0;
    std::uint32_t m_duration = 1;
    int m_currentValue = 0;
    int m_endValue = 0;
    int m_deltaValue = 0;
    Le<Amount>* m_target = nullptr;
    int m_belongTo = AutoOwner::Free;
    Amount m_dskValue = 0;
};

}  // namespace mixer
