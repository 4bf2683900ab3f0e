// The internal test-pattern source: an input like the others, with one more keyword that picks the pattern.
#pragma once

#include "mixer/base/time/video_standard.h"
#include "mixer/video/sources/video_input.h"

namespace mixer {

// This frame's boards have no pattern generator, so there is nothing to write.
class CVideoPatternDriver : public CObject
{
public:
    void DrivePatternNumber(std::uint32_t /*lineRate*/, std::uint8_t /*pattern*/) {}
};

class CVideoInputPattern : public CVideoInput
{
public:
    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    Setting KeywordType(int keyword) const override;
    void DriveState() override;
    void MakeTally(int colour, std::uint8_t keyword) override;
    bool OnShowState() override;

private:
    void SetVideoStandard(bool changed, EVideoStandard standard);
    void KwPatternNumber(CVideoObjectMsg& msg);
    void DrivePatternNumber() { m_driver.DrivePatternNumber(m_lineRate, ptVidInp->patternNumber); }

    std::uint32_t m_lineRate = 0;  // visible lines; 0 until a standard is announced
    CVideoPatternDriver m_driver;
};

}  // namespace mixer
