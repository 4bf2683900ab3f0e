// The first word of every FPGA block of the banks, and the main board's registers that hold the video
// standard and the RAM recorder's memory layout. They are written at start-up and when the standard changes.
#pragma once

#include "mixer/hardware/registers/register_node.h"

namespace mixer {

// The control word of a block that needs to know the line standard, and at which bit it has it.
template <unsigned Bit>
union FpgaStandardControl
{
    std::uint16_t word;
    Field<Bit> is625Lines;
};

using BFD_CHROMA_KEY_FPGA_control_00 = FpgaStandardControl<12>;
using BFD_PSEUDO_COLOR_FPGA_control_00 = FpgaStandardControl<9>;
using BFD_MIXER_FPGA_control_00 = FpgaStandardControl<14>;

struct BFD_RAM_REC_COM_SODIMM
{
    std::uint8_t rows = 0;
    std::uint8_t columns = 0;
    std::uint8_t banks = 0;
    std::uint8_t bankSize256k = 0;
};

class TLogFpgaControl : public TLogInOutMap
{
public:
    enum RamModule
    {
        kBothModules = 0,
        kFirstModule = 1,
        kSecondModule = 2
    };

    struct Bank
    {
        std::array<std::uint16_t*, board_address::kTimers> autoTimerFpgaCtrl{};
        std::array<BFD_CHROMA_KEY_FPGA_control_00*, 8> chromaKeyFpgaCtrl{};
        std::array<std::uint16_t*, 8> colCorrectFpgaCtrl{};
        std::array<BFD_PSEUDO_COLOR_FPGA_control_00*, 16> pseudoColFpgaCtrl{};
        std::array<BFD_MIXER_FPGA_control_00*, 8> mixerFpgaCtrl{};
        std::uint16_t* wipeFpgaCtrl{};
    };

    TLogFpgaControl() { ParkRegisters(); }
    void InitPointers(const CLogInOutMap& map) { BindRegisters(map); }

    void SetStandard(std::uint16_t standard);

    // Refuses, with an assertion, a layout that no memory module has.
    void SetRamRecRAMModuleConfiguration(int module, unsigned rows, unsigned columns, unsigned banks,
                                         unsigned bankSize256k);

    std::array<Bank, kEquippedBanks> bank;
    std::uint16_t* genlockFpgaStandard{};
    std::uint16_t* aux1xFpgaStandard{};
    std::uint16_t* aux2xFpgaStandard{};
    std::uint16_t* inputCrsbarPreset{};
    std::uint32_t* ramrecFpgaStandard{};
    BFD_RAM_REC_COM_SODIMM* SODIMMConfig_0{};
    BFD_RAM_REC_COM_SODIMM* SODIMMConfig_1{};

private:
    RegisterTable Registers() override;
    void AddBank(RegisterTable& table, long index);
};

}  // namespace mixer
