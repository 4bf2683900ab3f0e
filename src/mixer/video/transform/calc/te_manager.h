// The owner of the sixteen channel calculations (four banks of four channels) and the entry through which a
// bank's transform master has one channel calculated and handed to the hardware layer each field. Built
// once at start-up after the transform boards and after every channel and global object; it pairs each
// calculator with the records of its channel and global level. Runs under the video-object lock.
#pragma once

#include "mixer/core/objects/object.h"
#include "mixer/video/transform/calc/te_calc.h"
#include "mixer/video/transform/calc/te_manage_ifc.h"
#include "mixer/video/transform/timelines/time/tl_convert.h"

#include <array>
#include <cstdint>

namespace mixer {

class CTELLHal;

inline constexpr int kTEChannelsPerBank = 4;
inline constexpr int kTEChannels = 16;

// What the manager needs of a channel or a global object: the addresses of its records. The objects derive
// from it; the manager finds them by cd and co.
class CTEPayloadSource
{
public:
    virtual ~CTEPayloadSource() = default;
    virtual void getPayload(CTEPayload& payload) = 0;
};

class CTEManager : public CObject, public CTEManageIF
{
public:
    CTEManager();
    ~CTEManager() override;

    const char* GetName() const override { return "TEManager"; }

    void halCalc(unsigned char bank, unsigned char channel) override;
    void setVideoStandard();

    const CTECalc& calc(int index) const { return mCalc[static_cast<std::size_t>(index)]; }

    static CTEManager* mpThis;

private:
    std::array<CTECalc, kTEChannels> mCalc{};
    std::array<std::int16_t, kTEChannels> mHalMap{};
    CTELLHal* mpHal = nullptr;
    std::array<CTEPayload, kTEChannels> mPayload{};
};

// The shell's view of the test records of the first three calculators.
void showEC();

}  // namespace mixer
