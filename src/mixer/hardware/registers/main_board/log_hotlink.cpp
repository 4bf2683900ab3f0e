/*
 * Sets and prints the control words of six ports straight on the bus, with no image in between.
 * One table holds a port's name, first address and defaults, and both methods walk it in the same
 * order, so a port added there is both initialised and shown.
 */
#include "mixer/hardware/registers/main_board/log_hotlink.h"

#include "mixer/hardware/registers/bus_register.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

// Each port has three consecutive words: output enable, built-in self test, receive.
constexpr std::array<const char*, 3> kWordNames{"hotlinkOE", "hotlinkBist", "hotlinkRx"};

struct Port
{
    const char* name;
    std::uint32_t address;
    std::array<std::uint16_t, kWordNames.size()> defaults;

    // Addresses count bytes and a word takes two, so word 2 of the port at 0x500 lies at 0x504 and
    // the next port can start at 0x506.
    BusRegister Word(std::uint32_t index) const { return BusRegister(address + 2 * index); }
};

constexpr Port kPorts[] = {
    {"hlrGenlockFpga", 0x300, {0x80FF, 0x80FF, 0x8006}}, {"hlrAUXAFpga", 0x500, {0x80FF, 0x80FF, 0x80FF}},
    {"hlrAUXBFpga", 0x506, {0x80FF, 0x80FF, 0x80FF}},    {"hlrAUXCFpga", 0x400, {0x800F, 0x80FF, 0x800F}},
    {"hlrAUXDFpga", 0x406, {0x80FF, 0x80FF, 0x80FF}},    {"hlrRamRecFpga", 0x600, {0x80FF, 0x80FF, 0x80FF}},
};

constexpr int kColumn = 26;

}  // namespace

void TLogHotlink::SetToDefault()
{
    for (const Port& port : kPorts) {
        for (std::uint32_t word = 0; word < kWordNames.size(); ++word) {
            port.Word(word).Write(port.defaults[word]);
        }
    }
}

void TLogHotlink::PrintState(FILE* file)
{
    for (const Port& port : kPorts) {
        for (std::uint32_t word = 0; word < kWordNames.size(); ++word) {
            const std::string name = os::format("%s.%s", port.name, kWordNames[word]);
            PrintUnbuffered(file, name.c_str(), kColumn, port.Word(word));
        }
    }
}

}  // namespace mixer
