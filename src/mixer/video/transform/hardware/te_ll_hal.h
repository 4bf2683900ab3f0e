// The seam between the channel calculation and the transform hardware of the banks. The calculation hands
// each field one result record and its channel id (bank * 4 + keyer); the hardware layer finds the keyer
// that serves the channel and lets it write its registers. One process-wide layer; the four bank objects
// register their keyers at start-up. Called in the periodic task under the video-object lock.
#pragma once

#include "mixer/base/time/video_standard.h"

#include <array>
#include <cstdint>

namespace mixer {

struct CTELL;
class cKeyerTE;

// Bank (0 to 3) * 4 + keyer (0 to 3).
using eTEHalChanID = std::int16_t;
inline constexpr int kTEHalChannels = 16;

enum class eRefType : std::uint8_t
{
};
enum class eScanType : std::uint8_t
{
};
enum class eVideoFrameRate : std::uint8_t
{
};

// The two 525-line standards; every other one runs the hardware as 625 lines.
constexpr bool IsTE525(EVideoStandard standard)
{
    return standard == EVideoStandard::Sd525_59i || standard == EVideoStandard::Sd525_59iLB;
}

class CTEHal
{
public:
    virtual ~CTEHal() = default;

    virtual void setTEVideoRef(bool /*is625*/) {}
    virtual void setTEVideoStandards(eRefType /*ref*/, eScanType /*scan*/, eVideoFrameRate /*rate*/) {}
    virtual void loadTEValues(const CTELL& /*values*/, eTEHalChanID /*id*/) {}
};

class CTELLHal : public CTEHal
{
public:
    static CTELLHal* Instance();

    void setTEVideoRef(bool is625) override { m_is625 = is625; }
    bool isTEVideoRef625() const { return m_is625; }
    void loadTEValues(const CTELL& values, eTEHalChanID id) override;

    virtual void printRevXformMatrix(eTEHalChanID id);
    // No query reaches the keyers on this frame.
    virtual cKeyerTE* TEQuery(eTEHalChanID /*id*/) { return nullptr; }

    // The table borrows the keyers; their bank objects own them.
    void setKeyerTEptr(eTEHalChanID id, cKeyerTE* keyer);
    cKeyerTE* keyerAt(eTEHalChanID id) const;

private:
    CTELLHal() = default;

    bool m_is625 = false;
    std::array<cKeyerTE*, kTEHalChannels> m_keyers{};
};

}  // namespace mixer
