// The controls that blank a bus's ancillary data while its source changes: one bit for each aux output, and
// the choice of ancillary source in each bank's mixer. The change pulses and the bank control write them.
#pragma once

#include "mixer/hardware/registers/bank/mixer_fields.h"
#include "mixer/hardware/registers/register_node.h"

namespace mixer {

class TLogVideoChange : public TLogInOutMap
{
public:
    // The first three are kept for the bank; a pulse blanks it and then returns to the kept one.
    enum class EAncillarySrc
    {
        BackgroundA = 0,
        BackgroundB = 1,
        Blanked = 4,
        PulseOn = 10,
        PulseOff = 11
    };

    union _BFD_VIDEO_CHANGE_OnAux
    {
        std::uint16_t word;
        Field<2> change;
    };

    TLogVideoChange() { ParkRegisters(); }
    void InitPointers(const CLogInOutMap& map) { BindRegisters(map); }

    // Any other bank or source changes nothing.
    void SetAncillaryDataSrc(int bank, EAncillarySrc source);

    std::array<_BFD_VIDEO_CHANGE_OnAux*, kEquippedAuxBuses> outputAUX{};
    std::array<std::array<BFD_MIXER_control_10*, kTimeSlices>, kMappedBanks> meVcBlank{};

private:
    RegisterTable Registers() override;
    void Select(int bank, EAncillarySrc source);

    std::array<EAncillarySrc, kMappedBanks> ancillarySrc{};
};

}  // namespace mixer
