/*
 * Carries a transition amount to the registers in a fixed sequence. ReadEdge applies the switches
 * to softness and border, FollowPattern has the selected wipe redraw and works out the clip, and
 * SetEdges and SetWash place the three units around that clip. In a mix, or at amount zero,
 * SetMixLevels takes the place of all this. The amounts stay in members, so DrvTransitionAmount
 * can repeat the work without new ones, and one refresh closes each run.
 */
#include "mixer/video/wipe/drivers/transition_wipe_driver.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/video/wipe/drivers/complex_wipe_vo_driver.h"
#include "mixer/video/wipe/object/wipe_keywords.h"

namespace mixer {
namespace {

using Mode = CWipeWash::eMode;

// The source codes. A wipe goes by its command object.
constexpr std::uint8_t kFixedSource = 5;

// A pattern that keeps turning gets the limits of the angle at which it reaches furthest.
constexpr float kWidestRotation = 0.125F;

constexpr int kFullSoftness = 4095;
constexpr int kWashPositionBias = 2048;
constexpr double kWashTravel = 16384;

eWipeInputSourceType InputOf(std::uint8_t source)
{
    if (source == kFixedSource) {
        return WIPE_INPUT_UTILITY;
    }
    // Every code other than the fixed source and Wipe2 ends up as the first wipe, unknown ones
    // included.
    return source == BankCo::Wipe2 ? WIPE_INPUT_COMPLEX2 : WIPE_INPUT_COMPLEX1;
}

void SetEdge(CWipeWash& unit, Mode mode, int offset, float softness)
{
    unit.setMode(mode);
    unit.setOffset(offset);
    unit.setSoftness(softness);
}

}  // namespace

// The parameters of the moving edge, with their switches applied.
struct CTransitionWipeDriver::Edge
{
    float softness = 0;
    float symmetry = 0;
    // In the units of the clip, unlike the two fractions above, so it can be added to the clip
    // directly.
    int width = 0;
    bool forward = true;
};

decltype(CTransitionWipeDriver::m_pInstance) CTransitionWipeDriver::m_pInstance;

CTransitionWipeDriver::CTransitionWipeDriver(std::uint8_t bank)
    : m_pTransitionWipe(std::make_unique<CTransitionWipe>(
          CLogInOutMap::GetInstance()->GetNode<TLogWipe>({bank, BankCo::Wipe1})))
{
}

CTransitionWipeDriver::~CTransitionWipeDriver() = default;

CTransitionWipeDriver* CTransitionWipeDriver::GetInstance(_TCmdDestObj cdco, const TTransitionWipe* state)
{
    if (!ASSERT_TEXT(cdco.cd < eMaxInstanceCount, "false")) {
        return nullptr;
    }
    std::unique_ptr<CTransitionWipeDriver>& driver = m_pInstance[cdco.cd];
    if (!driver) {
        // The constructor is private, so std::make_unique could not call it.
        driver.reset(new CTransitionWipeDriver(cdco.cd));
    }
    if (driver->m_pTransitionWipeState == nullptr) {
        driver->m_pTransitionWipeState = state;
    }
    return driver.get();
}

void CTransitionWipeDriver::DeleteInstances()
{
    m_pInstance = {};
}

void CTransitionWipeDriver::RegisterComplexWipe(int index, CComplexWipeVoDriver* drv)
{
    if (ASSERT_TEXT(index >= 0 && index < std::ssize(m_pComplexWipeDrv), "false")) {
        // A null driver empties the slot, and GetComplexWipeDrv then returns null for that wipe.
        m_pComplexWipeDrv[index] = drv;
    }
}

CComplexWipeVoDriver* CTransitionWipeDriver::GetComplexWipeDrv() const
{
    if (m_pTransitionWipeState == nullptr) {
        return nullptr;
    }
    // Codes 16 and 17 give index 0 and 1. The fixed source, 5, gives -11 and so selects no wipe.
    const int index = *m_pTransitionWipeState->transitionSource - BankCo::Wipe1;
    return index >= 0 && index < std::ssize(m_pComplexWipeDrv) ? m_pComplexWipeDrv[index] : nullptr;
}

bool CTransitionWipeDriver::IsTransitionForwardDirection() const
{
    return m_pTransitionWipeState == nullptr || *m_pTransitionWipeState->direction == 0;
}

void CTransitionWipeDriver::DriveAll()
{
    if (m_pTransitionWipeState != nullptr) {
        m_pTransitionWipe->setTransitionSource(InputOf(*m_pTransitionWipeState->transitionSource));
        m_pTransitionWipe->setTransitionWashSource(InputOf(*m_pTransitionWipeState->washSource));
    }
}

void CTransitionWipeDriver::DriveTransitionAmount(int amount, int secondAmount)
{
    m_amount = amount;
    m_secondAmount = secondAmount;
    DrvTransitionAmount();
}

void CTransitionWipeDriver::DrvTransitionAmount()
{
    if (m_pTransitionWipeState == nullptr) {
        return;
    }
    // A wipe at rest is a mix at rest: no corner of the pattern may show.
    if (m_wipeTransitionMode && m_amount != 0) {
        // The order matters: the clip depends on softness and width, and the units depend on the
        // clip.
        const Edge edge = ReadEdge();
        const int clip = FollowPattern(edge);
        SetEdges(edge, clip);
        SetWash(edge, clip);
    } else {
        SetMixLevels();
    }
    m_pTransitionWipe->refreshHwImage();
}

void CTransitionWipeDriver::SetMixLevels()
{
    m_pTransitionWipe->firstEdge.setMode(Mode::FixedLevel);
    // The first level falls as the amount rises: 256 leaves 1024 - 256 = 768. The second is taken
    // as given and need not be the complement.
    m_pTransitionWipe->firstEdge.setLevel(kFullAmount - m_amount);
    m_pTransitionWipe->secondEdge.setMode(Mode::FixedLevel);
    m_pTransitionWipe->secondEdge.setLevel(m_secondAmount);
}

CTransitionWipeDriver::Edge CTransitionWipeDriver::ReadEdge() const
{
    const TTransitionWipe& state = *m_pTransitionWipeState;
    const bool soft = *state.transitionSoftnessOn != 0;
    Edge edge{.softness = soft ? ConvertPosTInt16ToFloat(*state.transitionSoftness) : 0,
              .forward = IsTransitionForwardDirection()};
    // Without a border, width and symmetry stay zero and the softness is used whole. Symmetry
    // counts only while softness is on, as it divides the softness between the edges.
    if (*state.borderOn != 0) {
        edge.width = *state.borderWidth;
        edge.symmetry = soft ? ConvertTInt16ToFloat(*state.borderSymmetry) : 0;
        // The softness becomes a share of the border.
        edge.softness = static_cast<float>(edge.softness * (edge.width / 2047.0));
    }
    return edge;
}

// Brings the selected wipe's shape up to the amount, and gives the clip value that goes with it.
int CTransitionWipeDriver::FollowPattern(const Edge& edge)
{
    // These stand when no wipe is selected or registered. With the fixed source the limit
    // calculation does not look at them.
    eWipeSolid pattern = 0;
    float rotation = 0;
    if (CComplexWipeVoDriver* const wipe = GetComplexWipeDrv()) {
        pattern = wipe->GetOrvanePatternVal();
        wipe->DriveTransitionAmount();
        const _TWipe& state = *wipe->GetVideoState();
        // A fixed angle keeps the limits still while the pattern turns; with the current angle the
        // clip would shift at an unchanged amount. At an eighth of a turn the sine in the limit
        // calculation peaks at 1.
        rotation = state.rotationMode == WIPE_ROTATION_CONTINUOUS ? kWidestRotation : RotationOf(state);
    }
    return LimitToLimitCalcs(*m_pTransitionWipeState->transitionSource == kFixedSource, true, pattern,
                             GetTransitionAmount(), edge.softness, edge.width, rotation, edge.forward);
}

void CTransitionWipeDriver::SetEdges(const Edge& edge, int clip)
{
    const EdgeSoftness softness(edge.softness, edge.symmetry);
    // Backwards, the two units change places, and mode, offset and softness go with the place. The
    // width counts to each side: clip 1000 and width 200 give 1200 for the upper edge and 800 for
    // the lower. Both offsets are held within 16 bits.
    CWipeWash& upper = edge.forward ? m_pTransitionWipe->firstEdge : m_pTransitionWipe->secondEdge;
    CWipeWash& lower = edge.forward ? m_pTransitionWipe->secondEdge : m_pTransitionWipe->firstEdge;
    SetEdge(upper, Mode::Normal, std::min(clip + edge.width, INT16_MAX), softness.first);
    SetEdge(lower, Mode::Inverted, std::max(clip - edge.width, INT16_MIN), softness.second);
}

void CTransitionWipeDriver::SetWash(const Edge& edge, int clip)
{
    const TTransitionWipe& state = *m_pTransitionWipeState;
    CWipeWash& wash = m_pTransitionWipe->wash;

    const int softness = *state.washSoftness;
    // For the fixed source the value runs the other way: 1000 is passed on as 3095.
    wash.setSoftness(
        ConvertPosTInt16ToFloat(*state.washSource == kFixedSource ? kFullSoftness - softness : softness));

    // A wash with a source of its own does not follow the edge, so the clip plays no part. The
    // bias lifts a position of -2048 to 0 before scaling.
    if (*state.washSource != *state.transitionSource) {
        wash.setOffset(
            Truncate(ConvertPosTInt16ToFloat(*state.washPosAbs + kWashPositionBias) * kWashTravel));
        return;
    }
    // The relative position is a share of the border's width, and zero lies on the clip, midway
    // between the edges. A positive one moves towards the second edge unit in either direction:
    // with clip 1000, width 200 and 0.5, the offset is 900 forwards and 1100 backwards.
    const int shift = Truncate(double{ConvertTInt16ToFloat(*state.washPosRel)} * edge.width);
    wash.setOffset(edge.forward ? std::max(clip - shift, INT16_MIN) : std::min(clip + shift, INT16_MAX));
}

}  // namespace mixer
