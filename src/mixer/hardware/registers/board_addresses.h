// Where the register blocks lie. Bits 16 to 19 of a backplane address select the board: 0 is the main
// board, and bank b has board b + 1. Addresses are written as the boards document them.
#pragma once

#include <array>
#include <cstdint>

namespace mixer {

constexpr int kMappedBanks = 4;    // banks that have a place in the map
constexpr int kEquippedBanks = 2;  // those of them with keyers and crossbar outputs in this frame
constexpr int kKeyersPerBank = 4;
constexpr int kMappedAuxBuses = 48;
constexpr int kEquippedAuxBuses = 10;

namespace board_address {

// The address of a register that this frame does not have. Its pointer stays on the node's dummy word.
constexpr std::uint32_t kNone = 0xFFFF;

constexpr std::uint32_t kBoardMask = 0xF0000;
constexpr std::uint32_t kWindowBase = 0x8000;
constexpr std::uint32_t kWindowMask = 0x7FFF;

// Added to a backplane address, gives the bus address at which the register is reached directly.
constexpr std::uint32_t kBus = 0xA0800000;

constexpr std::uint32_t Bank(int bank)
{
    return 0x10000 * static_cast<std::uint32_t>(bank + 1);
}

constexpr std::uint32_t PseudoColor(int bank, int block = 0)
{
    return Bank(bank) + 0x8000 + 0x80 * block;
}

// One block for each time slice; block n also holds the mixer registers of keyer n.
constexpr std::uint32_t Mixer(int bank, int block = 0)
{
    return Bank(bank) + 0x8800 + 0x80 * block;
}

constexpr std::uint32_t Wipe(int bank)
{
    return Bank(bank) + 0x8C00;
}

constexpr std::uint32_t ChromaKeyer(int bank, int block = 0)
{
    return Bank(bank) + 0x9200 + 0x40 * block;
}

constexpr std::uint32_t ColorCorrector(int bank, int block = 0)
{
    return Bank(bank) + 0x9400 + 0x40 * block;
}

// An auto timer aligns four buses: program, preset and special bus; the four fills; the four keys.
enum class Timer
{
    Background,
    Fill,
    Cut
};
constexpr int kTimers = 3;

constexpr std::uint32_t AutoTimer(int bank, Timer timer)
{
    return Bank(bank) + 0x9900 + 0x80 * static_cast<std::uint32_t>(timer);
}

constexpr std::uint32_t MatrixRam(int bank)
{
    return Bank(bank) + 0xA000;
}

// The register blocks of aux outputs 1 to 10 on the main board.
constexpr std::array<std::uint32_t, kEquippedAuxBuses> auxAddrOffsetTab{
    0x8280, 0x8380, 0x8260, 0x8240, 0x8220, 0x8200, 0x8360, 0x8340, 0x8320, 0x8300};
constexpr std::uint32_t kAuxControl = 0x0C;

// The outputs of the main crossbar, each one register on the main board.
struct BankOutputs
{
    std::uint32_t program;
    std::uint32_t preset;
    std::array<std::uint32_t, kKeyersPerBank> key;
    std::array<std::uint32_t, kKeyersPerBank> fill;
    std::uint32_t special;
    std::uint32_t spare;  // wired to the bank and enabled, but never switched
};

constexpr std::array<BankOutputs, kEquippedBanks> kBankOutputs{{
    {0x806A, 0x8070, {0x8060, 0x8062, 0x8056, 0x804A}, {0x805A, 0x805E, 0x8064, 0x8054}, 0x805C, 0x8066},
    {0x8082, 0x8088, {0x8074, 0x8076, 0x8078, 0x8072}, {0x808A, 0x8084, 0x807C, 0x8080}, 0x8086, 0x808C},
}};
constexpr std::array<std::uint32_t, kEquippedAuxBuses> kAuxOutputs{0x80D6, 0x80D2, 0x80C6, 0x80C2, 0x80BA,
                                                                   0x80B2, 0x80A6, 0x80A0, 0x809C, 0x80B0};
constexpr std::array<std::uint32_t, 4> kRamRecorderOutputs{0x8040, 0x8042, 0x8052, 0x804E};
constexpr std::uint32_t kDigitalReferenceOutput = 0x80DC;
constexpr std::uint32_t kFirstCrossbarOutput = 0x8040;
constexpr std::uint32_t kLastCrossbarOutput = 0x80DE;

}  // namespace board_address
}  // namespace mixer
