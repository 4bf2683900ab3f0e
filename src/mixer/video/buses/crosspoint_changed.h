// The change pulses. For a moment after a switch a bus carries no valid ancillary data, so its output is
// blanked for two refresh ticks. The buses report their switches here and the hardware refresh task counts
// the pulses down, all under the video-object lock.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/objects/video_input_number.h"
#include "mixer/video/buses/crosspoint_changed_driver.h"

#include <array>

namespace mixer {

// Which bus of its owner has been switched.
enum class eVideoCpChangedBusExt : std::uint8_t
{
    Program = 0x30,
    Preset = 0x31,
    None = 0xFF
};

class CCrosspointChanged : public CObject, public Singleton<CCrosspointChanged>
{
public:
    // In refresh ticks.
    static constexpr std::uint8_t initialVcValue = 2;

    CCrosspointChanged() { SetDebug(kDefaultDebugMask); }

    const char* GetName() const override { return "CRSPCHGD"; }
    bool OnShowState() override;

    // Starts or prolongs the pulse of an aux bus or of a bank's program bus. Other buses have none.
    void VideoCrosspointChanged(_TCmdDestObj owner, eVideoCpChangedBusExt bus = eVideoCpChangedBusExt::None,
                                CVideoInputNumber source = {});

    // The order of the banks has changed: pulses them all, and every aux bus that shows one.
    void MeTimingChanged();

    // Once for each refresh tick, before the images go to the boards.
    void DriveVideoCrosspointChanged();

private:
    using Slot = CCrosspointChangedDriver::eVideoCpChangedBus;

    void StartPulse(int slot);

    CCrosspointChangedDriver m_driver;
    std::array<std::uint8_t, Slot::SLOT_COUNT> m_counter{};
    std::array<bool, Slot::SLOT_COUNT> m_auxHasMeSource{};
};

}  // namespace mixer
