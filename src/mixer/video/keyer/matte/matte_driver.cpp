#include "mixer/video/keyer/matte/matte_driver.h"

#include "mixer/base/math/curves.h"
#include "mixer/hardware/registers/main_board/log_matte.h"
#include "mixer/hardware/registers/node_addresses.h"
#include "mixer/video/keyer/matte/color_block.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {
namespace {

constexpr int kFullScale = 4095;
constexpr std::uint8_t kEffectsProcessorCd = 0x14;

// In 10-bit codes, from black and from the chroma zero. The scales overshoot, so that both ends are reached.
constexpr int kSuperBlack = -60;
constexpr int kLumaScale = 1015;
constexpr int kMaxLuma = 876;
constexpr int kChromaScale = 535;
constexpr int kMaxChroma = 448;

enum WashMode : std::uint8_t
{
    kColor1Only = 0,
    kWash = 1,
    kWashWithStore = 2,
    kColor2Only = 3
};

constexpr int kSteepestRamp = 1023;
constexpr int kRampTop = 0x3FF0;  // all colour 1
constexpr int kStartLowBits = 12;

struct Ycc
{
    int y = 0;
    int cr = 0;
    int cb = 0;
};

int ColorDifference(int direction, int chroma)
{
    return std::clamp(direction * chroma / kFullScale * kChromaScale / kFullScale, -kMaxChroma, kMaxChroma);
}

Ycc YccOf(const _TColorMatte& block, int color)
{
    if (block.illegal[color] == MATTE_SUPER_BLACK) {
        return {.y = kSuperBlack};
    }
    const _TMatte& matte = block.tMatte[color];
    return {.y = std::clamp(matte.lum * kLumaScale / kFullScale + kSuperBlack, 0, kMaxLuma),
            .cr = ColorDifference(-Sinus(matte.hue), matte.chroma),
            .cb = ColorDifference(Cosinus(matte.hue), matte.chroma)};
}

void Write(const TLogMatte::Color& registers, Ycc color)
{
    *registers.y = static_cast<std::int16_t>(color.y);
    *registers.cr = static_cast<std::int16_t>(color.cr);
    *registers.cb = static_cast<std::int16_t>(color.cb);
}

// Owners of which it is known that this frame may have no generator for them.
bool MayLackRegisters(_TCmdDestObj owner)
{
    return owner.cd == node_address::kColorBackgrounds || owner.cd == kEffectsProcessorCd ||
           (owner.cd < kBankCount && owner.co == node_address::kBankBackground);
}

LimitComponentType ComponentOf(CMatteDriver::EChangedParam changed)
{
    switch (changed) {
    case CMatteDriver::CHROMA_CHANGED:
        return LimitComponentType::Chroma;
    case CMatteDriver::LUM_CHANGED:
        return LimitComponentType::Luminance;
    default:
        return LimitComponentType::Hue;
    }
}

}  // namespace

CMatteDriver::CMatteDriver(const _TCmdDestObj& owner, _TColorMatte* state, const std::uint8_t* freeze)
    : CVideoHardwareDriver(owner, os::format("MATTEDRV_%-2.2X_%-2.2X", owner.cd, owner.co)), m_state(state),
      m_freeze(freeze)
{
    if (state == nullptr) {
        os::printf("matte driver error state : cd=0x%-2.2x co=0x%-2.2x\n", owner.cd, owner.co);
        return;
    }
    m_registers = CLogInOutMap::GetInstance()->GetLogMatte(owner);
    if (m_registers == nullptr && !MayLackRegisters(owner)) {
        os::printf("matte driver hardware not supported: cd=0x%-2.2x co=0x%-2.2x\n", owner.cd, owner.co);
    }
}

void CMatteDriver::SetVideoStandard(EVideoStandard standard)
{
    const VideoStandardData* data = GetVideoStandardData(standard);
    if (data == nullptr) {
        return;
    }
    m_raster = {.pixLine = data->activePixels,
                .lineFrame = data->visibleLines,
                .lineField = data->visibleLines / data->scan,
                .maxLev = kSteepestRamp,
                .aspectH = 16,
                .aspectV = 9};
}

int CMatteDriver::Limit(ESection section, EChangedParam changed, bool init)
{
    int result = 0;
    for (int color = 0; m_state != nullptr && color < kMatteColors; ++color) {
        const _TMatte& matte = m_state->tMatte[color];
        const bool staysSuperBlack =
            m_state->illegal[color] == MATTE_SUPER_BLACK && matte.chroma == 0 && matte.lum == 0;
        if ((section & SectionOf(color)) != 0 && !staysSuperBlack) {
            result = LimitColor(color, ComponentOf(changed), init);
        }
    }
    return result;
}

int CMatteDriver::LimitColor(int color, LimitComponentType changed, bool init)
{
    _TMatte& matte = m_state->tMatte[color];
    std::int16_t chroma = matte.chroma;
    std::int16_t lum = matte.lum;
    const int corrected = m_limiter[color].Limit(matte.hue, chroma, lum, m_state->limit, changed, init);
    const bool corrects = m_state->limitOn != 0;
    if (corrects) {
        matte.chroma = chroma;
        matte.lum = lum;
    }
    m_state->illegal[color] = corrected != 0 && !corrects ? MATTE_ILLEGAL : MATTE_LEGAL;
    return corrected;
}

void CMatteDriver::Drive(ESection section)
{
    if (m_registers == nullptr) {
        return;
    }
    if ((section & BOTH_COLORS) != 0) {
        DriveColors();
    }
    if ((section & WASH) != 0) {
        DriveWash();
    }
}

void CMatteDriver::DriveRecall()
{
    Drive(ALL_SECTIONS);
}

// The board adds the ramp's share of the difference to colour 2, so a change of either needs both.
void CMatteDriver::DriveColors()
{
    const Ycc one = YccOf(*m_state, 0);
    const Ycc two = YccOf(*m_state, 1);
    Write(m_registers->matte[0], {one.y - two.y, one.cr - two.cr, one.cb - two.cb});
    Write(m_registers->matte[1], two);
    if (Traces()) {
        const auto& [a, b] = m_state->tMatte;
        os::printf("CMatteDriver::Drive() : in : h0=%d c0=%d l0=%d   h1=%d c1=%d l1=%d\n", a.hue.Get(),
                   a.chroma.Get(), a.lum.Get(), b.hue.Get(), b.chroma.Get(), b.lum.Get());
        os::printf("                        out : y0=%-4.4x cr0=%-4.4x cb0=%-4.4x   y1=%-4.4x cr1=%-4.4x "
                   "cb1=%-4.4x\n",
                   one.y, one.cr, one.cb, two.y, two.cr, two.cb);
    }
}

void CMatteDriver::DriveWash()
{
    switch (m_state->floating) {
    case kColor1Only:
        WriteRamp({.start = kRampTop});
        break;
    case kWash:
    case kWashWithStore:
        if (m_raster.lineField > 0) {
            WriteRamp(MagicWashFormula(m_state->position, m_state->soft, m_state->angle));
        }
        break;
    case kColor2Only:
        WriteRamp({});
        break;
    default:
        break;
    }
}

void CMatteDriver::WriteRamp(Ramp ramp)
{
    *m_registers->hInc = static_cast<std::int16_t>(ramp.hInc);
    *m_registers->vInc = static_cast<std::int16_t>(ramp.vInc);
    *m_registers->vStartLo = static_cast<std::int16_t>(ramp.start & ((1 << kStartLowBits) - 1));
    *m_registers->vStartHi = static_cast<std::int16_t>(ramp.start >> kStartLowBits);
}

// The ramp passes its middle in the centre of the picture, moved by `position` along the wash's direction.
CMatteDriver::Ramp CMatteDriver::MagicWashFormula(int position, int soft, int angle) const
{
    const Raster& r = m_raster;
    const int across = Sinus(angle);
    const int down = -Cosinus(angle);
    const int amplitude = (kFullScale - soft) * r.maxLev / kFullScale;
    const int middle = r.maxLev * 8;

    Ramp ramp;
    ramp.hInc = amplitude * across / kFullScale;
    ramp.vInc = amplitude * down / kFullScale * r.aspectV * r.pixLine / (r.aspectH * r.lineField);
    ramp.start = middle - (r.pixLine - position * across / kFullScale) * ramp.hInc / 2 -
                 (r.lineFrame - position * down / kFullScale) * ramp.vInc / (r.lineFrame * 2 / r.lineField);
    return ramp;
}

bool CMatteDriver::OnShowState()
{
    os::printf("******* Hardware driver : %s *******\n", GetName());
    if (m_registers != nullptr) {
        m_registers->PrintOnConsole();
    }
    os::printf("pixLine   : %d\n", m_raster.pixLine);
    os::printf("lineFrame : %d\n", m_raster.lineFrame);
    os::printf("lineField : %d\n", m_raster.lineField);
    os::printf("maxLev    : %d\n", m_raster.maxLev);
    os::printf("aspectH   : %d\n", m_raster.aspectH);
    os::printf("aspectV   : %d\n", m_raster.aspectV);
    // No signal processor stands behind this frame's generators.
    os::printf("DSP-Trigger m_boardAddr = %08x\n", 0);
    return true;
}

}  // namespace mixer
