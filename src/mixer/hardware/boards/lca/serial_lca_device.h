// An FPGA that is loaded bit by bit, through one 8-bit register for each of its configuration pins.
#pragma once

#include "mixer/hardware/boards/lca/lca_device.h"

namespace mixer {

class CSerialLcaDevice : public CLcaDevice
{
public:
    // An output is released by writing `bits`, and asserted by their complement. Address 0 means absent.
    struct Pin
    {
        std::uint32_t address = 0;
        std::uint8_t bits = 0;

        void Write(bool released) const;
        bool IsHigh() const;
    };

    struct Pins
    {
        Pin programEnable;
        Pin reset;
        Pin program;
        std::uint32_t dataAddress = 0;
        Pin init;
        Pin done;
    };

    CSerialLcaDevice(const char* name, const Pins& pins) : CLcaDevice(name), m_pins(pins) {}

    bool OnShowState() override;

    int Open(int mode) override;
    // Takes nothing more once the FPGA is done.
    int Write(const char* buffer, int length) override;
    int Close() override;
    bool IsDone() override;

private:
    bool ProgramPrepare() override;
    void ShiftOut(std::uint8_t byte) const;

    Pins m_pins;
};

}  // namespace mixer
