/*
 * Divides the main crossbar's outputs into those that are in use and the rest, and writes one of
 * two control words to each. The list of used outputs is built from the shared address tables at
 * each call, so a bus added to those tables needs its output added to the list as well, or it is
 * parked.
 */
#include "mixer/hardware/registers/main_board/log_main_crsbar_init.h"

#include "mixer/hardware/registers/bus_register.h"

#include <algorithm>

namespace mixer {
namespace {

using namespace board_address;

constexpr std::uint16_t kEnabled = 0x0180;
constexpr std::uint16_t kParked = 0x0100;
constexpr std::uint32_t kResetRegister = 0x280;

std::vector<std::uint32_t> UsedOutputs()
{
    std::vector<std::uint32_t> outputs(kAuxOutputs.begin(), kAuxOutputs.end());
    outputs.push_back(kDigitalReferenceOutput);
    for (const BankOutputs& bank : kBankOutputs) {
        outputs.insert(outputs.end(), {bank.program, bank.preset});
        for (int keyer = 0; keyer < kKeyersPerBank; ++keyer) {
            outputs.insert(outputs.end(), {bank.key[keyer], bank.fill[keyer]});
        }
        outputs.insert(outputs.end(), {bank.special, bank.spare});
    }
    outputs.insert(outputs.end(), kRamRecorderOutputs.begin(), kRamRecorderOutputs.end());
    return outputs;
}

}  // namespace

void TLogMainCrsbarInit::EnableMainCrossbarBuses()
{
    const std::vector<std::uint32_t> used = UsedOutputs();
    for (const std::uint32_t output : used) {
        BusRegister(output).Write(kEnabled);
    }
    // The range includes its last output and steps by 2, the size of a register. An output in the
    // used list is skipped, so it keeps the value just written.
    for (std::uint32_t output = kFirstCrossbarOutput; output <= kLastCrossbarOutput; output += 2) {
        if (std::ranges::find(used, output) == used.end()) {
            BusRegister(output).Write(kParked);
        }
    }
}

void TLogMainCrsbarInit::ExecuteMainCrossbarStartupReset()
{
    BusRegister(kResetRegister).Write(0);
}

}  // namespace mixer
