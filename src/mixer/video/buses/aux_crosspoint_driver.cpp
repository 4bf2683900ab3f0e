/*
 * Writes one aux bus's source, V transparency, title area and centre cross to the register node
 * found for its object. DriveSetAux resolves virtual inputs before switching, while DriveSwitchAux
 * takes the number as it is. Marker positions arrive on a fixed scale and are converted with the
 * raster of the current standard, looked up at each call, so they must be driven again after the
 * standard changes. If the node is missing, register writes are skipped.
 */
#include "mixer/video/buses/aux_crosspoint_driver.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/hardware/registers/main_board/log_aux.h"
#include "mixer/system/environment/mf_environment.h"

#include <optional>

namespace mixer {
namespace {

constexpr int kLowestPosition = -2048;
constexpr int kHighestPosition = 2047;
// One less than the number of positions, so that the far end of the scale lands exactly on the
// last pixel or line.
constexpr int kPositionSpan = kHighestPosition - kLowestPosition;

// The picture in which the markers are drawn: one field, unless the standard is progressive.
struct Raster
{
    int pixels = 0;
    int lines = 0;

    // With 1920 pixels, -2048 gives 1, 0 gives 960 and 2047 gives 1919.
    std::int16_t Pixel(int position) const { return Scale(position - kLowestPosition, pixels - 2); }
    std::int16_t Line(int position) const { return Scale(kHighestPosition - position, lines - 1); }

    static std::int16_t Scale(int distance, int span)
    {
        // Multiplying before dividing keeps the precision; the 1 is added because registers count
        // from 1.
        return static_cast<std::int16_t>(distance * span / kPositionSpan + 1);
    }
};

std::optional<Raster> CurrentRaster()
{
    constexpr std::uint32_t kProgressiveBit = 0x20;
    const EVideoStandard standard = GetCurrentStandard();
    const VideoStandardData* data = GetVideoStandardData(standard);
    if (!ASSERT_TEXT(data != nullptr, "FALSE")) {
        return std::nullopt;
    }
    const bool progressive = (static_cast<std::uint32_t>(standard) & kProgressiveBit) != 0;
    // An interlaced standard with 1080 visible lines gives 540.
    return Raster{data->activePixels, progressive ? data->visibleLines : data->visibleLines / 2};
}

}  // namespace

CAuxCrosspointDriver::CAuxCrosspointDriver(const _TCmdDestObj& cmdDest, const _TVideoInputNumber& mainSource)
    : CXBarBaseDriver(cmdDest), m_mainSource(mainSource),
      m_ptLogAux(CLogInOutMap::GetInstance()->GetNode<TLogAux>(cmdDest))
{
    ASSERT(m_ptLogAux != NULL);
}

bool CAuxCrosspointDriver::OnShowState()
{
    if (m_ptLogAux != nullptr) {
        m_ptLogAux->PrintOnConsole();
    }
    return true;
}

// Follows a virtual input one step to its real one. An input that isn't found is reported and its
// number returned unchanged.
EVideoInputNumber CAuxCrosspointDriver::RealInput(EVideoInputNumber source) const
{
    const CVideoObject* pcInput = FindObject<CVideoObject>({Cd::Input, source});
    ASSERT(NULL != pcInput);
    const auto* input = dynamic_cast<const CVirtualInputIfc*>(pcInput);
    if (input == nullptr || !input->IsVirtualInput()) {
        return source;
    }
    if (Traces()) {
        DebugPrint("\n%s selected a virtual input real = %#x\n", GetName(), input->GetRealInput());
    }
    return input->GetRealInput();
}

void CAuxCrosspointDriver::DriveSetAux(EVideoInputNumber source)
{
    // For an extended source the crosspoint register keeps its former value.
    if (source != kExtendedInput) {
        DriveSwitchAux(RealInput(source));
    }
}

int CAuxCrosspointDriver::DriveSwitchAux(EVideoInputNumber source)
{
    if (m_ptLogAux != nullptr) {
        m_ptLogAux->SetSrc(source);
    }
    return 0;
}

void CAuxCrosspointDriver::DriveVTransparency(std::uint32_t mask)
{
    if (m_ptLogAux != nullptr && m_cmdDest.co <= kEquippedAuxBuses) {
        // One bit for each bus, lowest first: bus 3 takes bit 2, so a mask of 4 sets it.
        m_ptLogAux->control->vTransparency = mask >> (m_cmdDest.co - 1) & 1;
    }
}

void CAuxCrosspointDriver::DriveTitle(bool on, std::int16_t left, std::int16_t right, std::int16_t top,
                                      std::int16_t bottom)
{
    const std::optional<Raster> raster = CurrentRaster();
    // Without raster data even the on flag stays as it was.
    if (!raster || m_ptLogAux == nullptr) {
        return;
    }
    m_ptLogAux->control->titleOn = on;
    *m_ptLogAux->saveAreaLeft = raster->Pixel(left);
    *m_ptLogAux->saveAreaRight = raster->Pixel(right);
    *m_ptLogAux->saveAreaTop = raster->Line(top);
    *m_ptLogAux->saveAreaBottom = raster->Line(bottom);
}

void CAuxCrosspointDriver::DriveCenterCross(bool on, std::int16_t horizontal, std::int16_t vertical)
{
    const std::optional<Raster> raster = CurrentRaster();
    if (!raster || m_ptLogAux == nullptr) {
        return;
    }
    m_ptLogAux->control->centerCrossOn = on;
    *m_ptLogAux->centerCrossHPos = raster->Pixel(horizontal);
    *m_ptLogAux->centerCrossVPos = raster->Line(vertical);
}

}  // namespace mixer
