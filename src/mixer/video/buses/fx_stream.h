// One source that a bus sends through an effect device: whether its bank has accepted it, whether it is in
// use, and on which of the bank's outputs it leaves.
#pragma once

#include "mixer/core/objects/video_input_number.h"

#include <span>

namespace mixer {

class CFxStream
{
public:
    // The bank's outputs keep their numbers; the rest stand for the links to the crossbar.
    enum EMeOutput : std::int32_t
    {
        ePgm = 0,
        ePst = 1,
        eClean = 2,
        eUtilA = 3,
        eUtilB = 4,
        eUtilC = 5,
        eUtilD = 6,
        eUtilE = 7,
        eKey = 8,
        eNone = 10,
        eMainLink = 11,
        eKeyLink = 13,
    };

    // Keeps the source's input and keyword.
    void Clear();

    void SetValid(bool on) { valid = on; }
    void SetAction(bool on) { action = on; }
    void SetInput(_TVideoInputNumber source) { input = source; }
    void SetMeOut(EMeOutput out) { meOut = out; }
    void SetMeOutKey(EMeOutput out) { meOutKey = out; }
    void SetMeOutVideo(EMeOutput out) { meOutVideo = out; }

    bool GetValid() const { return valid; }
    bool GetAction() const { return action; }
    _TVideoInputNumber GetInput() const { return input; }
    std::uint8_t GetInputCd() const { return input.tCdCo.cd; }
    std::uint8_t GetInputCo() const { return input.tCdCo.co; }
    std::uint8_t GetInputKw() const { return input.keyword; }
    EMeOutput GetMeOut() const { return meOut; }
    EMeOutput GetMeOutKey() const { return meOutKey; }
    EMeOutput GetMeOutVideo() const { return meOutVideo; }

    // The source number of that output of the stream's bank; white for one that has none.
    EVideoInputNumber GetVideoInputNumber(EMeOutput out) const;
    EVideoInputNumber GetMeOutInputNumber() const { return GetVideoInputNumber(meOut); }
    EVideoInputNumber GetMeOutKeyInputNumber() const { return GetVideoInputNumber(meOutKey); }
    EVideoInputNumber GetMeOutVideoInputNumber() const { return GetVideoInputNumber(meOutVideo); }

private:
    EMeOutput meOut = eNone;
    EMeOutput meOutKey = eNone;
    EMeOutput meOutVideo = eNone;
    bool valid = false;
    bool action = false;
    _TVideoInputNumber input{.tCdCo = kAllObjects};
};

using FxStreams = std::span<CFxStream>;

}  // namespace mixer
