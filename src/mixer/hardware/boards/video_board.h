// A board of this frame's backplane: it has the control registers of a slot, and an EEPROM that lists the
// firmware it needs. CVideoBoardParallel moves its maps whole, by programmed copies.
#pragma once

#include "mixer/hardware/boards/video_board_base.h"

namespace mixer {

class CVideoBoard : public CVideoBoardBase
{
public:
    explicit CVideoBoard(const TBoardSlot& slot, const TMapLayouts& maps = {});

    void LCAReset() override;
    void UpdateDeviceConfig(CDeviceManager& manager) override;
    // Registers the device table of any of the board's EEPROMs, under names that begin with `baseName`.
    void UpdateDeviceConfig(CDeviceManager& manager, const char* baseName, unsigned i2cIndex,
                            std::uint8_t device);

    void LVDSSetCtrl(std::uint8_t value) const;

protected:
    std::uint16_t ReadStatusRegister() const;
    // From the board's first I2C bus; 0 if it cannot be read.
    std::uint16_t ReadEepromWord(std::uint16_t offset) const;
};

class CVideoBoardParallel : public CVideoBoard
{
public:
    using CVideoBoard::CVideoBoard;

    bool OnShowState() override;
    void ReadInmap(bool second) override;
    void WriteOutmap(bool second) override;
};

}  // namespace mixer
