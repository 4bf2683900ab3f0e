// Drives a matte block of a bank: a keyer's fill or border matte, or the transition colour. The wash is the
// wipe generator's business, and the conversion keeps the colours legal, so there is no limiter. Runs under
// the video-object lock.
#pragma once

#include "mixer/video/keyer/matte/matte_driver.h"

namespace mixer {

class CMatteMeDriver : public CMatteDriver
{
public:
    CMatteMeDriver(const _TCmdDestObj& owner, EMatteType type, _TColorMatte* state);

    bool OnShowState() override;

    int Limit(ESection, EChangedParam, bool /*init*/) override { return 0; }
    void Drive(ESection section) override;
    void DriveSuperBlack(ESection) override {}
    void DriveRecall() override;
    // Takes effect with the next drive.
    void SetMatteToBlack(bool on) override { m_black = on; }

private:
    void DriveSource(ESection section);
    void DriveSourceCross();
    bool SelectSources(std::uint8_t washSource1, std::uint8_t washSource2);
    void DriveAll(ESection section);
    void DriveCross();
    void WriteColor(int registerSet, int color);

    TLogMeMatte* m_block = nullptr;
    bool m_black = false;
};

}  // namespace mixer
