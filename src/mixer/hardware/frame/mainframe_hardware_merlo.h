// What the frames of this product line share: registers are bound to the first out-maps only, and the keyers'
// stores are served with every refresh.
#pragma once

#include "mixer/hardware/frame/mainframe_hardware_base.h"

namespace mixer {

class CStoreKeyerIfc;

class CMainframeHardwareMerlo : public CMainframeHardwareBase
{
public:
    bool IsValidMapPtr(const void* location, int length) const override;

    // Dumps `numBytes` of an image from that address on; less than 1 means all the rest.
    void ShowMap(std::uint32_t address, int numBytes, EMapIdx idx) const override;

protected:
    using CMainframeHardwareBase::CMainframeHardwareBase;

    void RefreshKeyers() override;

private:
    // By bank and keyer, filled as the keyers are found.
    std::array<std::array<CStoreKeyerIfc*, 4>, 2> m_keyers{};
};

}  // namespace mixer
