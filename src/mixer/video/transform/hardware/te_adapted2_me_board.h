// The transform hardware of one bank: its four transform keyers, its filter devices and its register
// windows. Start-up builds one for each bank, before the transform manager; the constructor registers the
// keyers with the hardware layer and initialises the hardware: filter download, filter controls, output
// recursion. Each field the keyers report their full-raster bits here. Runs under the video-object lock.
#pragma once

#include "mixer/video/transform/hardware/keyer_te.h"
#include "mixer/video/transform/hardware/te_register_wrappers.h"

#include <array>
#include <cstdint>
#include <memory>

namespace mixer {

class CTELLHal;

inline constexpr int kTEFilterImageWords = 265;
inline constexpr int kTEFilterControlWords = 9;

class CTEAdapted2MEBoard
{
public:
    explicit CTEAdapted2MEBoard(std::uint8_t cd);
    ~CTEAdapted2MEBoard();

    CTEAdapted2MEBoard(const CTEAdapted2MEBoard&) = delete;
    CTEAdapted2MEBoard& operator=(const CTEAdapted2MEBoard&) = delete;

    bool initBoard();
    bool loadTEFilterATSideAB();
    void setTEFilterFullRaster(MEIdType me, KeyerIDType keyer, bool on);
    void xferTEFilterSideAImage2HW();

    bool isPresent() const { return true; }
    bool isPowerOk() const { return true; }
    bool monitorBoard() const { return false; }
    void insertBoard() {}
    void removeBoard() {}
    void resetBoard() {}
    void writeVBIData() {}
    void xferImage2HW() {}
    void xferSideA2HW() {}
    void xferTransformSideAImage2HW() {}

    std::uint8_t cd() const { return m_cd; }
    cKeyerTE* keyer(int index) const { return mpKeyerTE[static_cast<std::size_t>(index)].get(); }
    std::int16_t sideAImage(int word) const { return mSideAImage[static_cast<std::size_t>(word)]; }
    std::int16_t sideBImage(int word) const { return mSideBImage[static_cast<std::size_t>(word)]; }
    os::BusAddress filterPortAddress() const { return mpFilterControl->base(); }

private:
    std::uint8_t m_cd = 0;
    std::array<std::int16_t, kTEFilterImageWords> mSideAImage{};
    std::array<std::int16_t, kTEFilterImageWords> mSideBImage{};
    CTELLHal* mpHal = nullptr;
    std::array<std::unique_ptr<cKeyerTE>, 4> mpKeyerTE{};
    std::unique_ptr<cTEFilterControl> mpFilterControl;
    std::unique_ptr<cTETransform> mpTransform;
    std::unique_ptr<cTEOutput> mpOutput;
};

}  // namespace mixer
