// Bank coupling: the base of every object whose keywords a coupled bank follows.
#pragma once

#include "mixer/core/messaging/video_object_msg.h"
#include "mixer/video/bank/bank_values.h"

namespace mixer {

class CMeCoupleBase
{
public:
    virtual ~CMeCoupleBase() = default;

    virtual EHalfMeCouple GetHalfMeCoupleMode() const { return HALF_ME_NONE; }
    virtual std::uint8_t GetHalfMeCoupledTo() const { return kNoBank; }

    // Called after the keyword's handler. 0 when nothing was forwarded.
    // PENDING(bank): not defined yet.
    int DoMeCouple(CVideoObjectMsg& msg);
};

}  // namespace mixer
