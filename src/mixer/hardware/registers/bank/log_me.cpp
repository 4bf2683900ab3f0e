/*
 * Binds the registers of one mix/effects bank by handing the map and the bank number down to each
 * part's own InitPointers, and leads an object number to the node that answers for it. Children()
 * names the parts and fixes their order. A part thus stands in two lists, one for binding and one
 * for children; the background matte is in the second alone.
 */
#include "mixer/hardware/registers/bank/log_me.h"

#include "mixer/hardware/registers/node_addresses.h"

namespace mixer {

void TLogTransfEng::InitPointers(const CLogInOutMap& map, int bank)
{
    // Registers() computes its addresses from m_bank, so the bank must be stored before the
    // binding.
    m_bank = bank;
    BindRegisters(map);
}

RegisterTable TLogTransfEng::Registers()
{
    const std::uint32_t base = board_address::Bank(m_bank);
    RegisterTable table{{22}};
    table.Add({
        {filterControlStart, "filterControlStart", base + 0xB000},
        {outputRecursiveStart, "outputRecursiveStart", base + 0xB800},
        {transformEngineStart, "transformEngineStart", base + 0xC000},
    });
    return table;
}

// The transition comes after the keyers, so that its defaults stand in the registers that they share.
std::vector<TLogInOutMap::Child> TLogME::Children()
{
    std::vector<Child> children{{&logAutoTimer, "logAutoTimer"},
                                {&logCrossbar, "logCrossbar"},
                                {&logSpec, "logSpec"},
                                {&logWipe, "logWipe"}};
    AddNumbered(children, logKey, "logKey");
    children.insert(children.end(), {{&logTransi, "logTransi"},
                                     {&logMEBusCorr, "logMEBusCorr"},
                                     {&logMeRgbCorr, "logMeRgbCorr"},
                                     {&backgroundMatte, "backgroundMatte"},
                                     {&logTE, "logTE"},
                                     {&logInit, "logInit"}});
    return children;
}

void TLogME::InitPointers(const CLogInOutMap& map, int bank)
{
    logAutoTimer.InitPointers(map, bank);
    logCrossbar.InitPointers(map, bank);
    logTransi.InitPointers(map, bank);
    logSpec.InitPointers(map, bank);
    logWipe.InitPointers(map, bank);
    logInit.InitPointers(map, bank);
    for (std::uint8_t keyer = 0; keyer < kKeyersPerBank; ++keyer) {
        logKey[keyer].InitPointers(map, bank, BankCo::Key1 + keyer);
    }
    logTE.InitPointers(map, bank);
    logMEBusCorr.InitPointers(map, bank);
    logMeRgbCorr.InitPointers(map, bank);
}

TLogInOutMap* TLogME::Find(std::uint8_t co)
{
    using namespace node_address;
    // The complex wipes and the key wipes of all keyers share one node, so whole ranges of numbers
    // end here before the switch looks at single ones.
    if (IsComplexWipe(co) || (co >= kFirstKeyWipe && co < kFirstKeyWipe + kKeyersPerBank)) {
        return &logWipe;
    }
    switch (co) {
    case BankCo::Crossbar:
        return &logCrossbar;
    case kBusCorrection:
        return &logMEBusCorr;
    case kRgbCorrection:
        return &logMeRgbCorr;
    case BankCo::Transi:
        return &logTransi;
    case kBankBackground:
        return &backgroundMatte;
    case kSpecialBus1:
        return &logSpec;
    default:
        // Every number not handled above arrives here, not just those of keyers, so the null for
        // an unknown object has to come from Element. Key1 + 2 gives index 2, and a number below
        // Key1 gives a negative one.
        return Element(logKey, co - BankCo::Key1);
    }
}

}  // namespace mixer
