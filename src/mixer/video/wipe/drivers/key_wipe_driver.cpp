/*
 * Turns the parameters bound in TKeyerWipe into settings of the mask, wash and box units of the
 * keyer's register image. A public drive passes through Drive, which runs one private part and
 * then refreshes the image once, so the parts themselves only set values. The pattern switch
 * decides who writes the two masks: while it is on, DrvPresetPattern writes both, and while it is
 * off, DrvForceMask and DrvInhibitMask write one each. The drivers live in a static array and are
 * made on first request.
 */
#include "mixer/video/wipe/drivers/key_wipe_driver.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/video/wipe/generator/wipe_images.h"

namespace mixer {
namespace {

// The box is placed by its sides, so it is always cut just above zero.
constexpr float kBoxClip = 0.034F;

constexpr int kFullValue = 2047;

float Fraction(TKeyerWipe::Word value)
{
    return ConvertTInt16ToFloat(*value);
}

eWipeInputSourceType InputOf(int genSource)
{
    return CWipeCommon::ConvertGenSorceToOrvane(genSource);
}

float SizeFor(int genSource, TKeyerWipe::Word size)
{
    return genSource == GEN_SOURCE_BOX ? kBoxClip : Fraction(size);
}

// On a video signal the same knob is the gain, which runs the other way and cannot be switched off.
float SoftnessFor(int genSource, TKeyerWipe::Word softness, bool on = true)
{
    // `on` has no effect in this branch. A knob at 500 is passed on as 1547, and one at 2047 as 0.
    if (genSource == GEN_SOURCE_UTILITY) {
        return ConvertTInt16ToFloat(static_cast<std::int16_t>(kFullValue - *softness));
    }
    return on ? Fraction(softness) : 0;
}

}  // namespace

decltype(CKeyWipeDriver::m_pInstance) CKeyWipeDriver::m_pInstance;

CKeyWipeDriver* CKeyWipeDriver::GetInstance(_TCmdDestObj cdco, const TKeyerWipe* state)
{
    // The difference is signed, so an address below Key1 gives a negative number and is refused
    // instead of wrapping round.
    const int key = cdco.co - BankCo::Key1;
    if (!ASSERT_TEXT(cdco.cd < kBankCount && key >= 0 && key < kKeyers, "false")) {
        return nullptr;
    }
    // Slots run bank by bank: bank 1, keyer 2 is slot 1 * 4 + 2 = 6. The reference lets the
    // creation below fill the slot itself.
    std::unique_ptr<CKeyWipeDriver>& driver = m_pInstance[cdco.cd * kKeyers + key];
    if (!driver) {
        driver = std::make_unique<CKeyWipeDriver>();
    }
    // A call without a record leaves the earlier binding alone. The keyer's wipe object fetches
    // the driver this way to lend its image.
    if (state != nullptr) {
        driver->SetState(state);
    }
    return driver.get();
}

// Pointers handed out by GetInstance dangle after this. A CKeyerWipeVoDriver keeps one and uses it
// in its destructor, so such objects have to be gone first.
void CKeyWipeDriver::DeleteInstances()
{
    m_pInstance = {};
}

void CKeyWipeDriver::Drive(void (CKeyWipeDriver::*part)())
{
    if (m_pKeyerWipe != nullptr && m_pState != nullptr) {
        (this->*part)();
        m_pKeyerWipe->refreshHwImage();
    }
}

void CKeyWipeDriver::DrvAll()
{
    // This part drives the border wash too, but only with the pattern on; the call that follows
    // covers the other case. With the pattern on, the two mask parts at the end return at once and
    // leave the pattern's masks standing.
    DrvPresetPattern();
    DrvBorderWash();
    DrvBoxEdges();
    DrvFillWash();
    DrvForceMask();
    DrvInhibitMask();
}

// The two masks become the two edges of the pattern's border.
void CKeyWipeDriver::DrvPresetPattern()
{
    const TKeyerWipe& key = *m_pState;
    if (*key.patternOn == 0) {
        return;
    }
    const bool border = *key.borderOn != 0;
    const float width = border ? Fraction(key.borderWidth) : 0;
    const float softness = *key.softnessOn != 0 ? Fraction(key.softness) : 0;
    // With a border, softness counts as a share of the border's width: 0.5 on a width of 0.4 gives
    // 0.2. Without one it is used whole, and width and symmetry are zero.
    const EdgeSoftness edges(border ? softness * width : softness, border ? Fraction(key.symmetry) : 0);

    // The wash takes its switch from the pattern, and its size too when both have the same source,
    // so a change to the pattern key has to carry it along.
    DrvBorderWash();

    TWashParams force{.size = SizeFor(*key.patternGenSource, key.patternSize),
                      .softness = edges.first,
                      .width = width,
                      .secondWidth = Fraction(key.borderOpacity),
                      .direction = *key.patternInvert != 0,
                      .source = InputOf(*key.patternGenSource)};
    // Copied before the zero-width check is set, so that only the force mask carries the check.
    // The masks otherwise differ only in softness.
    TWashParams inhibit = force;
    inhibit.softness = edges.second;
    force.zeroWidthCheck = true;
    m_pKeyerWipe->setForceMask(force);
    m_pKeyerWipe->setInhibitMask(inhibit);
}

void CKeyWipeDriver::DrvBorderWash()
{
    const TKeyerWipe& key = *m_pState;
    // With a box as the pattern, the keyer's own wipe stands for that box.
    const bool onBox =
        *key.patternGenSource == GEN_SOURCE_BOX && *key.borderWashGenSource == GEN_SOURCE_KEY_WIPE;
    const int source = onBox ? int{GEN_SOURCE_BOX} : *key.borderWashGenSource;

    TWashParams wash{.size = Fraction(key.borderWashPosition),
                     .softness = SoftnessFor(source, key.borderWashSoftness),
                     .width = Fraction(key.borderWidth),
                     .on = *key.patternOn != 0,
                     .source = InputOf(source)};
    // A wash cut from the pattern's own source follows the pattern: the pattern's size replaces
    // the wash position, and the offset comes in as a factor on the width. Any other source keeps
    // its own position and the default factor.
    if (source == *key.patternGenSource) {
        wash.size = onBox ? kBoxClip : Fraction(key.patternSize);
        wash.widthFactor = Fraction(key.borderWashOffset);
    }
    m_pKeyerWipe->setBorderWash(wash);
}

void CKeyWipeDriver::DrvFillWash()
{
    const TKeyerWipe& key = *m_pState;
    m_pKeyerWipe->setFillWash({.size = Fraction(key.fillWashPosition),
                               .softness = SoftnessFor(*key.fillWashGenSource, key.fillWashSoftness),
                               .source = InputOf(*key.fillWashGenSource)});
}

void CKeyWipeDriver::DrvForceMask()
{
    const TKeyerWipe& key = *m_pState;
    // The pattern key has written this mask; driving it here would overwrite one of the pattern's
    // edges.
    if (*key.patternOn != 0) {
        return;
    }
    const int source = *key.forceGenSource;
    m_pKeyerWipe->setForceMask({.size = SizeFor(source, key.forceSize),
                                .softness = SoftnessFor(source, key.forceSoftness, *key.forceSoftnessOn != 0),
                                .on = *key.forceOn != 0,
                                .direction = *key.forceInvert != 0,
                                .source = InputOf(source)});
}

void CKeyWipeDriver::DrvInhibitMask()
{
    const TKeyerWipe& key = *m_pState;
    if (*key.patternOn != 0) {
        return;
    }
    const int source = *key.inhibitGenSource;
    // On the utility bus the direction is turned round once more, which the force mask does not
    // do: invert off gives true there, and invert on gives false.
    m_pKeyerWipe->setInhibitMask(
        {.size = SizeFor(source, key.inhibitSize),
         .softness = SoftnessFor(source, key.inhibitSoftness, *key.inhibitSoftnessOn != 0),
         .on = *key.inhibitOn != 0,
         .direction = (*key.inhibitInvert != 0) != (source == GEN_SOURCE_UTILITY),
         .source = InputOf(source)});
}

void CKeyWipeDriver::DrvBoxEdges()
{
    const TKeyerWipe& key = *m_pState;
    // Right and top change sign on the way: a right side of 0.25 is passed as -0.25, while left
    // and bottom keep theirs.
    const CWipeBox::Sides sides{.left = Fraction(key.boxLeft),
                                .right = -Fraction(key.boxRight),
                                .top = -Fraction(key.boxTop),
                                .bottom = Fraction(key.boxBottom)};
    m_pKeyerWipe->box.setBoxMaskSides(sides, GetCurrentStandard() == EVideoStandard::Sd625_50i, false);
}

}  // namespace mixer
