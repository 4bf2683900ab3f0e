// The outputs of the main crossbar, as the nodes that own a bus see them, and the multiplexer that follows
// the crossbar on every bus of a bank.
#pragma once

#include "mixer/hardware/registers/register_node.h"

namespace mixer {

class CInputPatchPanelTab;

// An output without hardware: it ignores every write.
class TLogCrosspoint : public TLogInOutMap
{
public:
    TLogCrosspoint();

    virtual void SetSrc(EVideoInputNumber) {}
    virtual void SetBusDisable(std::uint16_t) {}

    std::uint16_t* src = nullptr;  // the crossbar code of the input shown

protected:
    RegisterTable Registers() override;
};

// An output of crossbar module KP6182.
class TLogCrosspointKP6182 : public TLogCrosspoint
{
public:
    // The code of an input that is not wired to the crossbar.
    static constexpr std::uint16_t kNotRouted = 0x7F;

    TLogCrosspointKP6182(const CLogInOutMap& map, std::uint32_t address);

    static std::uint16_t CodeOfInput(std::uint8_t physicalInput);

    // Goes through the patch panel. An input that is not routed leaves the previous one on the output.
    void SetSrc(EVideoInputNumber source) override;
    void SetBusDisable(std::uint16_t value) override { *src = value; }

protected:
    RegisterTable Registers() override;

private:
    std::uint32_t m_address = 0;
    const CInputPatchPanelTab* m_pInputPatchPanelTab = nullptr;
};

union _BFD_Auto_Timer_Mux_Select
{
    enum Source
    {
        kCrosspoint = 0,
        kChannelStore = 1,
        kColorMatte = 2,
        kBlack = 3
    };

    std::uint16_t word;
    Field<0, 2> source;
};

// Switches a bank bus. Black and the colour matte come from the multiplexer, while the crosspoint rests on
// white; everything else comes through the crossbar.
void SelectBankSource(EVideoInputNumber source, _BFD_Auto_Timer_Mux_Select& mux, TLogCrosspoint* crosspoint);

// The backplane address of the multiplexer of channel 0 to 3 of an auto timer.
constexpr std::uint32_t MuxAddress(int bank, board_address::Timer timer, int channel)
{
    return board_address::AutoTimer(bank, timer) + 0x30 + 2 * channel;
}

constexpr Display kMuxDisplay{0, "0x%-3.3x", decltype(_BFD_Auto_Timer_Mux_Select::source)::kMask};

}  // namespace mixer
