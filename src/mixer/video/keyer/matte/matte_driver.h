// Turns an owner's colour generator block into the registers of a colour background: two colours, limited to
// legal values, and the wash between them. Owners without such registers use it for the limiting alone.
// After a colour or limit keyword the owner calls Limit and then Drive; after a recall, DriveRecall.
// Runs under the video-object lock.
#pragma once

#include "mixer/base/time/video_standard.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/hardware/registers/video_hardware_driver.h"
#include "mixer/video/keyer/matte/color_limiter.h"

#include <array>

namespace mixer {

struct _TColorMatte;

class CMatteDriver : public CVideoHardwareDriver
{
public:
    enum ESection : int
    {
        COLOR_1 = 1,
        COLOR_2 = 2,
        BOTH_COLORS = 3,
        WASH = 4,
        ALL_SECTIONS = 0xFFFF
    };

    enum EChangedParam : int
    {
        HUE_CHANGED = 1,
        CHROMA_CHANGED = 2,
        LUM_CHANGED = 4,
        LIMIT_CHANGED = 8  // the limit level or its switch
    };

    // The section of colour 0 or 1.
    static constexpr ESection SectionOf(int color) { return color == 0 ? COLOR_1 : COLOR_2; }

    CMatteDriver() = default;
    // `freeze` is the switch of the generator's store, where it has one.
    CMatteDriver(const _TCmdDestObj& owner, _TColorMatte* state, const std::uint8_t* freeze = nullptr);

    bool OnShowState() override;

    virtual void SetDefaultColors(int /*generator*/) {}
    // A wash is not driven until a standard has been set.
    virtual void SetVideoStandard(EVideoStandard standard);
    // Corrects the colours if the block's limiter is on, else notes whether they are illegal. Gives the last
    // colour's CColorLimiter::ECorrected bits. `init` forgets that a colour lay on a corner of the gamut.
    virtual int Limit(ESection section, EChangedParam changed, bool init);
    virtual void Drive(ESection section);
    virtual void DriveSuperBlack(ESection section) { Drive(section); }
    virtual void DriveRecall();
    virtual bool IsFrozen() const { return m_freeze != nullptr && *m_freeze != 0; }
    virtual void SetMatteToBlack(bool /*on*/) {}

protected:
    // For a driver that has registers of its own.
    explicit CMatteDriver(const _TCmdDestObj& owner) : CVideoHardwareDriver(owner) {}

    _TColorMatte* m_state = nullptr;

private:
    struct Raster
    {
        int pixLine = 0;
        int lineFrame = 0;
        int lineField = 0;
        int maxLev = 0;  // the steepest ramp
        int aspectH = 0;
        int aspectV = 0;
    };

    struct Ramp
    {
        int hInc = 0;
        int vInc = 0;
        int start = 0;
    };

    int LimitColor(int color, LimitComponentType changed, bool init);
    void DriveColors();
    void DriveWash();
    void WriteRamp(Ramp ramp);
    Ramp MagicWashFormula(int position, int soft, int angle) const;

    const std::uint8_t* m_freeze = nullptr;
    TLogMatte* m_registers = nullptr;
    Raster m_raster;
    std::array<CColorLimiter, 2> m_limiter{};
};

}  // namespace mixer
