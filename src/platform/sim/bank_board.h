// A simulated mix/effects bank board: input status of its buses, colour-picker results, the bitmap overlay
// and the paged wipe matrix RAM. It starts with a synchronous signal on every bus.
#pragma once

#include "platform/sim/video_board.h"

#include <map>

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

class BankBoard : public VideoBoard
{
public:
    static constexpr int kNumFpgas = 9;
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

private:
    std::uint32_t ReadPort(std::uint32_t address, BusWidth width) override;
    void WritePort(std::uint32_t address, std::uint32_t value, BusWidth width) override;
    void SetPickerSum(std::uint32_t address, int sum);

    std::map<std::uint16_t, std::uint16_t> m_overlay;
    std::vector<std::uint8_t> m_matrixRam;
};

}  // namespace os::sim
