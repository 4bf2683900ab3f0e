// Clocks that hold a video time. None runs by itself: the time is whatever was last set.
#pragma once

#include "framework/base/types.h"
#include "framework/time/tsm_time.h"

namespace rse {

class TsmClock
{
public:
    virtual ~TsmClock() = default;

    virtual RetVal SetTime(const TsmTime& time)
    {
        m_time = time;
        return kOk;
    }

    virtual const TsmTime* GetTime() const { return &m_time; }

    // For a derived clock that counts.
    virtual void AdvanceTick() {}
    virtual void Start() {}
    virtual void Stop() {}

    virtual void Reset() { m_time = 0U; }

private:
    TsmTime m_time;
};

// A clock that begins on the first field of frame 0.
class TsmSysClock : public TsmClock
{
public:
    TsmSysClock() { TsmClock::Reset(); }
};

// A clock with a working time that Reset takes back to the initial time.
class TsmTimer : public TsmClock
{
public:
    void Reset() override
    {
        m_workingTime = m_initialTime;
        m_expired = false;
        m_state = kStopped;
    }

protected:
    static constexpr std::uint32_t kStopped = 1;

    std::uint32_t m_state = kStopped;
    bool m_expired = false;
    TsmTime m_initialTime;
    TsmTime m_workingTime;
};

}  // namespace rse
