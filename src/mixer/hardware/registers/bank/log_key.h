// The registers of one keyer: everything that shapes its key and fill on the bank board, its two sources, and
// the bank's bitmap overlay, which shows the cursor of the automatic key adjust. Keyers of a bank without
// keyer hardware take every write and change nothing.
#pragma once

#include "mixer/hardware/registers/bank/log_aka.h"
#include "mixer/hardware/registers/bank/log_fpga_setup.h"
#include "mixer/hardware/registers/bank/log_me_matte.h"
#include "mixer/hardware/registers/bus_register.h"
#include "mixer/hardware/registers/log_crosspoint.h"

namespace mixer {

class TLogKey : public TLogInOutMap
{
public:
    TLogKey() { ParkRegisters(); }
    void InitPointers(const CLogInOutMap& map, int bank, std::uint8_t co);
    void SetToDefault() override;
    void PrintState(FILE* file) override;

    // With `fromStore` the channel shows its store, and the crosspoint keeps its input.
    void SetFillSrc(EVideoInputNumber input, bool fromStore);
    void SetKeySrc(EVideoInputNumber input, bool fromStore);

    std::unique_ptr<TLogCrosspoint> fillSrc;
    std::unique_ptr<TLogCrosspoint> keySrc;

    // Chroma keyer: suppression, clip and gain, shadow, force mask.
    BFD_CHROMA_KEY_control_02* ctrl_02{};
    std::uint16_t* rwPriLumaSuppCoeff{};
    std::uint16_t* rwPriChromaSuppCoeffCb{};
    std::uint16_t* rwPriChromaSuppCoeffCr{};
    std::uint16_t* rwPriOnCosCb{};
    std::uint16_t* rwPriOnSinCr{};
    std::uint16_t* rwPriOffSinCb{};
    std::uint16_t* rwPriOffCosCr{};
    std::uint16_t* rwPriNoiseLimit{};
    std::uint16_t* rwSecLumaSuppCoeff{};
    std::uint16_t* rwSecChromaSuppCoeffCb{};
    std::uint16_t* rwSecChromaSuppCoeffCr{};
    std::uint16_t* ctrl_16{};
    std::uint16_t* rwSecOnCosCb{};
    std::uint16_t* rwSecOnSinCr{};
    std::uint16_t* rwSecOffSinCb{};
    std::uint16_t* rwSecOffCosCr{};
    std::uint16_t* rwSecNoiseLimit{};
    std::uint16_t* rwFringeOffset{};
    std::uint16_t* rwShadowClipGainOffset{};
    std::uint16_t* rwShadowClipGainGain{};
    std::uint16_t* rwShadowClipGainForce{};
    std::uint16_t* rwLumaCoringLevel{};
    std::uint16_t* rwPriLowNoiseLimit{};
    std::uint16_t* rwSecLowNoiseLimit{};
    std::uint16_t* rwKeyClipGainOffset{};
    std::uint16_t* rwKeyClipGainGain{};
    std::uint16_t* rwKeyClipGainForce{};
    std::uint16_t* rwForceMaskOpacity{};
    std::uint16_t* rwForceMaskLevel{};
    std::uint16_t* rwShadowOpacity{};
    std::uint16_t* ctrl_3C{};

    // Pseudo colour: opacity, position shift, fill selection, inhibit mask, flare.
    BFD_PSEUDO_COLOR_control_02* psCtrl_02{};
    BFD_PSEUDO_COLOR_control_04* psCtrl_04{};
    std::uint16_t* rwKeyOpacity{};
    BFD_PSEUDO_COLOR_control_20* psCtrl_20{};
    std::uint16_t* rwInhibitLevel{};
    std::uint16_t* rwFlareControlCb{};
    std::uint16_t* rwFlareControlCr{};

    // Mixer. The bank has one mixCtrl_1C and one overlay position, which its keyers share.
    BFD_MIXER_KEY_control_10* mixCtrl_10{};
    BFD_MIXER_Control_1C* mixCtrl_1C{};
    std::uint16_t* rwBitmapXOffset{};
    std::uint16_t* rwBitmapYOffset{};
    std::uint16_t* rwDisplayXOffset{};
    std::uint16_t* rwDisplayYOffset{};
    std::uint16_t* rwBitmapOpacity{};
    std::uint16_t* rwBitmapColorLuma{};
    std::uint16_t* rwBitmapColorChromaCr{};
    std::uint16_t* rwBitmapColorChromaCb{};

    // The ports into the bank's overlay memory: write the word's index, then the word.
    BusRegister wBitmapWriteData;
    BusRegister wBitmapWriteAddrOffset;

    // The fill and key channels of the auto timers.
    _BFD_Auto_Timer_Mux_Select* rwFillChanMuxSelect{};
    _BFD_Auto_Timer_Mux_Select* rwKeyChanMuxSelect{};
    BFD_AUTO_TIMER_FPGA_control_20_26* chanSelectCtrl_20_26_key{};
    BFD_AUTO_TIMER_FPGA_control_28_2E* chanSelectCtrl_28_2E_key{};
    BFD_AUTO_TIMER_FPGA_control_20_26* chanSelectCtrl_20_26_fill{};
    BFD_AUTO_TIMER_FPGA_control_28_2E* chanSelectCtrl_28_2E_fill{};

    TLogMeMatte fillMatte;
    TLogMeMatte borderMatte;
    TLogAKA aka;

private:
    RegisterTable Registers() override;
    std::vector<Child> Children() override;

    int m_bank = 0;
    int m_keyer = 0;
};

}  // namespace mixer
