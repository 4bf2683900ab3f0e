// One simulated FPGA, and the stand-in configuration images that it accepts.
// A reset pulse clears DONE and raises INIT. DONE rises with the last byte of a sound image; a damaged one
// drops INIT instead.
#pragma once

#include <cstdint>
#include <vector>

namespace os::sim {

// An image that differs for every part number and version.
std::vector<std::uint8_t> MakeFpgaImage(int part, int version);

class Fpga
{
public:
    bool Init() const { return m_init; }
    bool Done() const { return m_done; }

    // What was written since the last reset, without the start-up clocks that follow DONE.
    const std::vector<std::uint8_t>& Stream() const { return m_stream; }
    int StartUpClocks() const { return m_startUpClocks; }
    int CompletedLoads() const { return m_completedLoads; }

    // Loses the configuration, as after a dip in the supply.
    void DropDone() { m_done = false; }

    // A dead FPGA loses its configuration and never raises INIT again.
    void SetDead(bool dead);

    // The board's side.
    void HoldInReset();
    void ReleaseReset();
    void Feed(std::uint8_t byte);

private:
    void CheckEndOfStream();

    std::vector<std::uint8_t> m_stream;
    int m_startUpClocks = 0;
    int m_completedLoads = 0;
    bool m_inReset = false;
    bool m_init = false;
    bool m_done = false;
    bool m_dead = false;
};

}  // namespace os::sim
