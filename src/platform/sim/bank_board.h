// A simulated mix/effects bank board: input status of its buses, colour-picker results, the bitmap overlay
// and the paged wipe matrix RAM. It starts with a synchronous signal on every bus.
#pragma once

#include "platform/sim/video_board.h"

#include <array>
#include <cstddef>
#include <map>
#include <vector>

namespace os::sim {

enum class BankBus
{
    BackgroundA,
    BackgroundB,
    Key1,
    Fill1,
    Key2,
    Fill2,
    Key3,
    Fill3,
    Key4,
    Fill4,
    Utility
};

// One transfer that a filter device of the transform engine took: its register address and data words.
struct FilterPacket
{
    std::uint16_t address = 0;
    std::vector<std::uint16_t> words;
};

class BankBoard : public VideoBoard
{
public:
    static constexpr int kNumFpgas = 9;
    static constexpr int kNumFilterDevices = 6;
    static constexpr std::uint32_t kMatrixPageWords = 512;

    struct Colour
    {
        int y = 0;
        int cb = 0;
        int cr = 0;
    };

    BankBoard();

    void SetSignal(BankBus bus, Signal signal);

    // Lets the picker of keyer 0 to 3 report `samples` samples of one even colour.
    void SetPickedColour(int keyer, Colour colour, std::uint16_t samples);

    std::uint16_t OverlayWord(std::uint16_t index) const;
    std::uint16_t MatrixWord(std::uint32_t page, std::uint32_t index) const;

    // The packets that a filter device keeps in its record: several whole downloads (one is 140 packets at
    // most), so that an application started again and again on the same boards does not fill the host.
    static constexpr std::size_t kFilterPacketsKept = 1024;

    // What filter device 0 to 5 has taken since the board started, in order: the latest packets, between
    // `kFilterPacketsKept` and twice as many once that many have come.
    const std::vector<FilterPacket>& FilterPackets(int device) const;

private:
    std::uint32_t ReadPort(std::uint32_t address, BusWidth width) override;
    void WritePort(std::uint32_t address, std::uint32_t value, BusWidth width) override;
    void SetPickerSum(std::uint32_t address, int sum);
    void TakeFilterPacket(std::uint16_t control);

    std::map<std::uint16_t, std::uint16_t> m_overlay;
    std::vector<std::uint8_t> m_matrixRam;
    std::array<std::vector<FilterPacket>, kNumFilterDevices> m_filterPackets;
};

}  // namespace os::sim
