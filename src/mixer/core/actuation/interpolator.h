// Spreads the change of one analog value over a few fields. It sends each piece to the value's own handler as
// an ordinary increment, so limits, feedback and drive need no second path. The actuator owns the
// interpolators and runs them under the video-object lock.
#pragma once

#include "mixer/core/actuation/actuate.h"
#include "mixer/core/messaging/x_video_object_msg.h"

namespace mixer {

class CInterpolator : public CObject
{
public:
    explicit CInterpolator(std::uint8_t steps);

    const char* GetName() const override { return "INTPOL"; }

    bool IsBusy() const { return m_busy; }
    bool Serves(const AnalogAddress& address) const;

    // Starts a change, or replans the running one: `value` is a new target or a further increment.
    void IntpolInc(const AnalogAddress& address, EArgClass ac, std::int16_t value, std::int16_t current);
    // Sends one field's piece.
    void PeriodicIntpolDec();

    // True while a piece is being delivered, which has been inverted already.
    static bool InpolActive() { return s_actuateFromInpolActive; }

private:
    void Start(const AnalogAddress& address);
    int TakeStep();

    static inline bool s_actuateFromInpolActive = false;

    CXVideoObjectMsg m_message{kActuateAndDrive};
    _TCmdDestObj m_cmdDestObj;
    std::uint8_t m_keyword = 0;
    int m_index = -1;
    sockaddr_in m_sender{};
    bool m_busy = false;
    int m_steps = 1;
    int m_inc = 0;    // not sent yet
    int m_delta = 0;  // the regular piece
    int m_rest = 0;   // paid out one unit a field
    int m_sign = 0;
};

}  // namespace mixer
