// The register nodes of one mix/effects bank.
#pragma once

#include "mixer/hardware/registers/bank/log_buses.h"
#include "mixer/hardware/registers/bank/log_correction.h"
#include "mixer/hardware/registers/bank/log_key.h"
#include "mixer/hardware/registers/bank/log_transi.h"
#include "mixer/hardware/registers/bank/log_wipe.h"

namespace mixer {

// The first words of the three register windows of the bank's transform engine.
class TLogTransfEng : public TLogInOutMap
{
public:
    TLogTransfEng() { ParkRegisters(); }
    void InitPointers(const CLogInOutMap& map, int bank);

    std::int16_t* filterControlStart{};
    std::int16_t* outputRecursiveStart{};
    std::int16_t* transformEngineStart{};

private:
    RegisterTable Registers() override;

    int m_bank = 0;
};

class TLogME : public TLogInOutMap
{
public:
    void InitPointers(const CLogInOutMap& map, int bank);

    // The node of the bank's object `co`, or null.
    TLogInOutMap* Find(std::uint8_t co);

    TLogFpgaAutoTimer logAutoTimer;
    TLogCrossbar logCrossbar;
    TLogSpec logSpec;
    std::array<TLogKey, kKeyersPerBank> logKey;
    TLogWipe logWipe;
    TLogTransi logTransi;
    TLogMEBusCorrection logMEBusCorr;
    TLogMeRgbCorrection logMeRgbCorr;
    TLogMeMatte backgroundMatte;  // never bound: this frame has no such generator
    TLogTransfEng logTE;
    TLogInit logInit;

private:
    std::vector<Child> Children() override;
};

}  // namespace mixer
