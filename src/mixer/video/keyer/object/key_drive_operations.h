// The parts of a keyer's hardware, one operation for each. The keyer's logic calls the ones that a change
// touches and knows no register; the concrete keyer says what each means on its frame.
#pragma once

namespace mixer {

// Gives each hardware operation of a keyer a virtual method with a default body, so that logic
// such as HandleLevel can call DriveKeyMode or DriveClipGainCleanupDensity without knowing the
// concrete class. The defaults fall into two groups: in the first, a call that no derived class
// has overridden ends in NotOverwritten with the operation's name, and in the second it does
// nothing. None is pure virtual, so a keyer that lacks an operation still compiles, and the gap
// shows at run time, when the operation is called. The class holds no data and sets no order of
// calls.
class CKeyDriveOperations
{
public:
    // Every keyer must say what these do on its hardware, even if that is nothing.
    virtual void DriveKeyMode(bool /*levelChanged*/) { NotOverwritten(__func__, "unsigned char"); }
    // The parameter name stands in a comment because the default body does not use it. An override
    // has to repeat the bool, or it becomes a separate method and calls through this class still
    // reach the default.
    virtual void DriveMaskAndKeyOnOff(bool /*force*/) { NotOverwritten(__func__, "unsigned char"); }
    virtual void DriveColorPickProlog() { NotOverwritten(__func__); }
    virtual void DriveColorPickEpilog() { NotOverwritten(__func__); }
    virtual void DriveInitHardware() { NotOverwritten(__func__); }
    virtual void DriveSelectivityMasking() { NotOverwritten(__func__); }
    virtual void DriveBorderMatteAssignment() { NotOverwritten(__func__); }
    virtual void DriveAnalogBlanking() { NotOverwritten(__func__); }
    virtual void DriveSelectivityKCAY() { NotOverwritten(__func__); }
    virtual void DriveSelectivityChroma() { NotOverwritten(__func__); }
    virtual void DriveKcaWrf() { NotOverwritten(__func__); }
    virtual void DriveSelectivityRight() { NotOverwritten(__func__); }
    virtual void DriveSelectivityLeft() { NotOverwritten(__func__); }
    virtual void DriveSelectivityY() { NotOverwritten(__func__); }
    virtual void DriveVideoInBorder() { NotOverwritten(__func__); }
    virtual void DriveFillMatte() { NotOverwritten(__func__); }
    virtual void DriveNoiseReduction() { NotOverwritten(__func__); }
    virtual void DriveKeyOpacity() { NotOverwritten(__func__); }
    virtual void DriveDynamicColorCancel() { NotOverwritten(__func__); }
    virtual void DrivePssComplete() { NotOverwritten(__func__); }
    // HandleLevel comes here for additive and chroma levels and for a luminance key's clip; a
    // change of luminance cleanup, density or gain goes to DriveKeyMode(true) instead.
    virtual void DriveClipGainCleanupDensity() { NotOverwritten(__func__); }
    virtual void DriveFillSource() { NotOverwritten(__func__); }
    virtual void DriveKeySource() { NotOverwritten(__func__); }
    virtual void DriveInner() { NotOverwritten(__func__); }
    virtual void DriveOuter() { NotOverwritten(__func__); }
    virtual void DriveLinearMask() { NotOverwritten(__func__); }
    virtual void DriveColorCancel() { NotOverwritten(__func__); }
    virtual void DriveInnerInvert() { NotOverwritten(__func__); }
    virtual void DriveOpcodeAndTriggerDSP() { NotOverwritten(__func__); }
    virtual void DriveTriggerDSP() { NotOverwritten(__func__); }
    virtual void DriveChromaKeyHue() { NotOverwritten(__func__); }
    virtual void DriveChromaKeyChroma() { NotOverwritten(__func__); }
    virtual void DriveChromaKeyLuminance() { NotOverwritten(__func__); }
    virtual void DriveSubtractMatte() { NotOverwritten(__func__); }
    virtual void DriveRectMask() { NotOverwritten(__func__); }
    virtual void DriveMaskType() { NotOverwritten(__func__); }
    virtual void DrivePreview() { NotOverwritten(__func__); }
    virtual void DriveLoadShadowStore() { NotOverwritten(__func__); }
    virtual void DriveMaskBoxSoftOn() { NotOverwritten(__func__); }
    virtual void DriveMaskBoxSoft() { NotOverwritten(__func__); }

    // Functions that only some key processors have.
    virtual void DriveActivateMerloAkaCursor(bool /*on*/) {}
    // An override forgotten from here on stays silent, so a new operation that all keyers need
    // belongs in the group above.
    virtual void DriveQsdCursor() {}
    virtual void DriveVideoFormat16To9() {}
    virtual void DriveSShapeMode() {}
    virtual void DrivePatternKeyParam() {}
    virtual void DriveForceMask() {}
    virtual void DriveInhibitMask() {}
    virtual void DriveForceMaskOpacity() {}
    virtual void DriveInhibitMaskOpacity() {}
    virtual void DriveFillWash() {}
    virtual void DriveBorderWash() {}
    virtual void DriveColorBorderWashSource1() {}
    virtual void DriveColorBorderWashSource2() {}
    virtual void DriveVovOn() {}
    virtual void DriveCkShadowOn() {}
    virtual void DriveCkShadowClipGain() {}
    virtual void DriveShadowOpacity() {}
    virtual void DriveCoring() {}
    virtual void DriveFringe() {}
    virtual void DriveFlareSuppression() {}
    virtual void DrivePrimarySuppression() {}
    virtual void DriveSecondarySuppression() {}
    virtual void DriveColCorrection() {}
    virtual void DriveRgbBusCorrection() {}

protected:
    // Protected and not virtual: a keyer cannot be deleted through a pointer to this class, so its
    // owner must hold it by another type.
    ~CKeyDriveOperations() = default;

    // Callers pass the name because __func__ names the function it is written in; used in here it
    // would give NotOverwritten itself.
    static void NotOverwritten(const char* operation, const char* parameters = "");
};

}  // namespace mixer
