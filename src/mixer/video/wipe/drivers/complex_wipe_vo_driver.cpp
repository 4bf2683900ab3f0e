/*
 * Drives one of a bank's two wipes, adding to the pattern driver what depends on the running
 * transition. It registers with the transition wipe driver under its number, and reads amount and
 * direction back from there to complete the shape parameters. The pattern mix goes to the hardware
 * image separately.
 */
#include "mixer/video/wipe/drivers/complex_wipe_vo_driver.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/video/wipe/drivers/transition_wipe_driver.h"
#include "mixer/video/wipe/object/wipe_keywords.h"

#include <optional>

namespace mixer {
namespace {

using MixType = CWipePatternMix::eMixPatternType;

constexpr double kCoupleForOneTurn = 512;

bool IsComplexWipe(_TCmdDestObj cdco)
{
    return cdco.co == BankCo::Wipe1 || cdco.co == BankCo::Wipe2;
}

std::optional<MixType> MixTypeOf(std::uint8_t combineMode)
{
    switch (combineMode) {
    case WIPE_COMBINE_MIX:
        return MixType::Mix;
    case WIPE_COMBINE_NAM_PLUS:
        return MixType::NamPlus;
    case WIPE_COMBINE_NAM_MINUS:
        return MixType::NamMinus;
    default:
        return std::nullopt;
    }
}

}  // namespace

CComplexWipeVoDriver::CComplexWipeVoDriver(_TCmdDestObj cdco, const _TWipe* state,
                                           const EVideoStandard* standard)
    : CPatternWipeDriver(cdco, state, standard),
      m_complexWipe(Number(), IsComplexWipe(cdco) ? m_pLogWipe : nullptr)
{
    // Any other object gets a null wipe above and is never registered.
    if (!ASSERT_TEXT(IsComplexWipe(cdco), "false")) {
        return;
    }
    m_pTransitionWipeDrv = CTransitionWipeDriver::GetInstance(cdco);
    if (m_pTransitionWipeDrv != nullptr) {
        m_pTransitionWipeDrv->RegisterComplexWipe(Number(), this);
    }
}

CComplexWipeVoDriver::~CComplexWipeVoDriver()
{
    // Clears the entry made by the constructor, so that the transition driver keeps no pointer to
    // a destroyed object.
    if (m_pTransitionWipeDrv != nullptr) {
        m_pTransitionWipeDrv->RegisterComplexWipe(Number(), nullptr);
    }
}

int CComplexWipeVoDriver::Number() const
{
    return m_cmdDest.co - BankCo::Wipe1;
}

void CComplexWipeVoDriver::DriveAll()
{
    DrvSplit();
    DrvShapeParams();
    DrvModulation();
    DrvPatternMix(m_pWipeState->combineOn != 0);
}

// A turned pattern reaches further, which moves the transition's limits.
void CComplexWipeVoDriver::DriveRotationAngle()
{
    if (m_pTransitionWipeDrv != nullptr) {
        m_pTransitionWipeDrv->DrvTransitionAmount();
    }
    DrvShapeParams();
}

void CComplexWipeVoDriver::CompleteShapeParams(TWipeShapeParams& params) const
{
    params.firstField = IsFirstField();
    // Without a transition driver, amount, rotation and position stay as the caller set them.
    if (m_pTransitionWipeDrv == nullptr) {
        return;
    }
    const float amount = m_pTransitionWipeDrv->GetTransitionAmount();
    params.amount = amount;
    if (m_pWipeState->rotationMode == WIPE_ROTATION_COUPLED) {
        // The double divisor keeps the fraction. A couple value of 256 is half a turn at full
        // amount, so at amount 0.5 the rotation grows by 0.25.
        const double turns = m_pWipeState->rotationCouple / kCoupleForOneTurn;
        params.rotation = static_cast<float>(params.rotation + turns * amount);
    }
    // Going forward, amount 0.25 leaves 0.75 of the offset and amount 1 leaves none. Backward, the
    // share is the amount itself, so the offset shrinks as the amount falls.
    if (m_pWipeState->positionCouple != 0) {
        // The pattern moves to the centre as it grows.
        const float share = m_pTransitionWipeDrv->IsTransitionForwardDirection() ? 1 - amount : amount;
        params.positionX *= share;
        params.positionY *= share;
    }
}

void CComplexWipeVoDriver::DrvPatternMix(bool on)
{
    // Switched off and an unknown combine mode end alike: no type, which is sent as Mix with a
    // value of 0.
    const std::optional<MixType> type = on ? MixTypeOf(m_pWipeState->combineMode) : std::nullopt;
    m_complexWipe.patternMix.setPatternMix(type.value_or(MixType::Mix),
                                           type ? ConvertTInt16ToFloat(m_pWipeState->combine) : 0);
    // Needed after the setter so that the new mix reaches the hardware image.
    m_complexWipe.refreshHwImage();
}

}  // namespace mixer
