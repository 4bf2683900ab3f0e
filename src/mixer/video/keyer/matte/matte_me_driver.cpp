/*
 * Writes the two colours of a matte from its stored state into the registers of one bank block.
 * Drive first selects what the two sides of the wash show, then has WriteColor convert the colours
 * with genMatte. In the modes of kTwoColorModes each side gets its own colour; otherwise the first
 * colour serves both. If the block or the state is missing, the constructor reports it and Drive
 * does nothing.
 */
#include "mixer/video/keyer/matte/matte_me_driver.h"

#include "mixer/hardware/registers/bank/log_me_matte.h"
#include "mixer/video/keyer/matte/color_matte.h"
#include "mixer/video/keyer/matte/matte_limit.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {
namespace {

constexpr float kFullScale = 4095;
constexpr std::array<std::uint8_t, 4> kTwoColorModes{4, 5, 16, 17};

// The codes of a block's source fields.
enum MatteSource
{
    // Transition and border fields number their sources differently: 4 is the matte in the one and
    // black in the other.
    kOtherSource = 2,
    kTransitionMatte = 4,
    kBorderBlack = 4,
    kBorderMatte = 5
};

// Both ends of the keyword's range are half a turn, and -1 closes the circle.
float DegreesOf(int storedHue)
{
    constexpr int kHalfTurn = 2048;
    constexpr double kHalfTurnDegrees = 180;

    const int hue = storedHue & (2 * kHalfTurn - 1);
    // A half turn has 2047 steps: 1024 gives 90.04 degrees, while 2047 and 2048 both give 180. A
    // stored -1 is masked to 4095 and reaches 360, which becomes 0 because genMatte refuses 360.
    const double withinHalf = hue % kHalfTurn * kHalfTurnDegrees / (kHalfTurn - 1);
    const double degrees = hue < kHalfTurn ? withinHalf : withinHalf + kHalfTurnDegrees;
    return degrees < 2 * kHalfTurnDegrees ? static_cast<float>(degrees) : 0;
}

}  // namespace

CMatteMeDriver::CMatteMeDriver(const _TCmdDestObj& owner, EMatteType type, _TColorMatte* state)
    : CMatteDriver(owner), m_block(CLogInOutMap::GetInstance()->GetLogMeMatte(owner, type))
{
    m_state = state;
    if (state == nullptr) {
        os::printf("matte driver error state : cd=0x%-2.2x co=0x%-2.2x type=%d\n", owner.cd, owner.co,
                   static_cast<int>(type));
    }
    if (m_block == nullptr) {
        os::printf("matte me driver error outmap : cd=0x%-2.2x co=0x%-2.2x\n", owner.cd, owner.co);
    }
}

void CMatteMeDriver::Drive(ESection section)
{
    if (m_block == nullptr || m_state == nullptr) {
        return;
    }
    if (std::ranges::count(kTwoColorModes, m_state->floating) != 0) {
        DriveSource(section);
    } else {
        DriveSourceCross();
    }
}

void CMatteMeDriver::DriveRecall()
{
    Drive(BOTH_COLORS);
}

void CMatteMeDriver::DriveSource(ESection section)
{
    SelectSources(m_state->washSource[0], m_state->washSource[1]);
    DriveAll(section);
}

// Colour 1 on both sides of the wash, so that the wash does not show.
void CMatteMeDriver::DriveSourceCross()
{
    // When the first side shows something other than the matte colour, the colour registers keep
    // their old values.
    if (SelectSources(m_state->washSource[0], m_state->washSource[0])) {
        DriveCross();
    }
}

// True when the block then shows its first matte colour. A fill block has no choice.
bool CMatteMeDriver::SelectSources(std::uint8_t washSource1, std::uint8_t washSource2)
{
    const TLogMeMatte::Entry& entry = m_block->matte[0];
    if (entry.co == BankCo::Transi) {
        entry.sourceT->washMatteASource = washSource1 == 0 ? kTransitionMatte : kOtherSource;
        entry.sourceT->washMatteBSource = washSource2 == 0 ? kTransitionMatte : kOtherSource;
        return washSource1 == 0;
    }
    if (entry.kw == TLogMeMatte::kBorderType) {
        const auto sourceOf = [this](std::uint8_t washSource) {
            const MatteSource shown = washSource == 0 ? kBorderMatte : kOtherSource;
            // Black is a source of its own on a border. With m_black set the function therefore
            // returns false, and DriveSourceCross writes no colour.
            return m_black ? kBorderBlack : shown;
        };
        entry.sourceK->borderMatteASource = sourceOf(washSource1);
        entry.sourceK->borderMatteBSource = sourceOf(washSource2);
        return sourceOf(washSource1) == kBorderMatte;
    }
    return entry.kw == TLogMeMatte::kFillType;
}

void CMatteMeDriver::DriveAll(ESection section)
{
    // The section only decides whether to write at all; naming one colour is enough to write both.
    if ((section & BOTH_COLORS) == 0) {
        return;
    }
    WriteColor(0, 0);
    WriteColor(1, 1);
    if (Traces()) {
        const auto& [a, b] = m_state->tMatte;
        os::printf("CMatteMeDriver::Drive() : in : h0=%d c0=%d l0=%d   h1=%d c1=%d l1=%d\n", a.hue.Get(),
                   a.chroma.Get(), a.lum.Get(), b.hue.Get(), b.chroma.Get(), b.lum.Get());
    }
}

void CMatteMeDriver::DriveCross()
{
    WriteColor(0, 0);
    WriteColor(1, 0);
}

void CMatteMeDriver::WriteColor(int registerSet, int color)
{
    const _TMatte& matte = m_state->tMatte[color];
    // Black is made by zero brightness and saturation, so it also works for blocks that have no
    // black source.
    const MatteColor wanted{.brightness = m_black ? 0 : matte.lum / kFullScale,
                            .saturation = m_black ? 0 : matte.chroma / kFullScale,
                            .hue = DegreesOf(matte.hue)};
    YUVcomponents codes;
    genMatte(wanted, codes, eMatteLimiterType::ReducedChroma);

    // The codes have black at 64 and chroma zero at 512, and the registers take them without these
    // offsets, with signed chroma. Full luminance without chroma gives 940, 512, 512 and so 876,
    // 0, 0. This presumes the default levels of the free SetMatteLimOffsets.
    const TLogMeMatte::Entry& registers = m_block->matte[registerSet];
    *registers.y = static_cast<std::uint16_t>(codes.Y - kMatteBlack);
    *registers.cr = static_cast<std::int16_t>(codes.V - kMatteChromaZero);
    *registers.cb = static_cast<std::int16_t>(codes.U - kMatteChromaZero);
}

bool CMatteMeDriver::OnShowState()
{
    os::printf("******* Hardware driver : %s *******\n", GetName());
    if (m_block != nullptr) {
        m_block->PrintOnConsole();
    }
    return true;
}

}  // namespace mixer
