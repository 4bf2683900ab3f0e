// The seam between a scaler object and a format converter. This frame has none, so every drive is empty, the
// read-backs give 0 and the limiter corrects nothing. A converter's driver overrides what it can do.
#pragma once

#include "mixer/video/keyer/matte/matte_driver.h"
#include "mixer/video/picture/scaler/scaler_state.h"

namespace mixer {

class CScalerBaseDriver : public CVideoHardwareDriver
{
public:
    explicit CScalerBaseDriver(const _TCmdDestObj& scaler);

    bool OnShowState() override { return true; }

    virtual void DriveInputVideoStandard(std::uint16_t) {}
    virtual void SetInputFormat(std::uint8_t /*is16To9*/) {}
    virtual void DriveOutputVideoStandard(std::uint16_t) {}
    virtual void DriveBypass(std::uint8_t) {}
    virtual void DriveDeInterlacerMode(EScalerDeInterlacerMode) {}
    virtual void DriveDetailEnhancement(std::int16_t) {}
    virtual void DriveDetailEnhancementThreshold(std::int16_t) {}
    virtual void DriveDetailEnhancementOn(std::uint8_t) {}
    virtual void DriveNoiseReduction(std::int16_t) {}
    virtual void DriveNoiseReductionOn(std::uint8_t) {}
    virtual void DriveFreeze(std::uint8_t) {}

    virtual void DriveAspectRatioConversion(EScalerAspectRationConvMode) {}
    virtual void DriveZoom(std::int16_t) {}
    virtual void DriveZoomAspect(std::int16_t) {}
    virtual void DrivePan(std::int16_t) {}
    virtual void DriveTilt(std::int16_t) {}
    virtual void DriveSize(std::int16_t) {}
    virtual void DriveAspect(std::int16_t) {}
    virtual void DriveHPosition(std::int16_t) {}
    virtual void DriveVPosition(std::int16_t) {}
    virtual void DrivePanoramaRight(std::int16_t) {}
    virtual void DrivePanoramaLeft(std::int16_t) {}
    virtual void DrivePanoramaTop(std::int16_t) {}
    virtual void DrivePanoramaBottom(std::int16_t) {}
    virtual void DriveCropRight(std::int16_t) {}
    virtual void DriveCropLeft(std::int16_t) {}
    virtual void DriveCropTop(std::int16_t) {}
    virtual void DriveCropBottom(std::int16_t) {}
    virtual void DriveCropOn(std::uint8_t) {}

    virtual void DriveColorBGNDLimit(std::int16_t) {}
    virtual void DriveColorBGNDLimitOn(std::uint8_t) {}
    virtual void DriveColorBGND1Hue(std::int16_t) {}
    virtual void DriveColorBGND1Chroma(std::int16_t) {}
    virtual void DriveColorBGND1Lum(std::int16_t) {}
    // May correct the record's background colour and its illegal state. True only when it has.
    virtual bool Limit(CMatteDriver::EChangedParam, bool /*init*/, _TScalerOperational&) { return false; }
    virtual void DriveMatte(std::int16_t /*hue*/, std::int16_t /*chroma*/, std::int16_t /*lum*/,
                            std::uint8_t /*illegal*/)
    {
    }

    virtual void DriveHRefOffset(std::int16_t) {}
    virtual void DriveVRefOffset(std::int16_t) {}
    virtual void DriveReset(std::uint8_t /*kind*/) {}
    // `groups` are ScalerGroup bits.
    virtual void DriveAll(const _TScalerApplication&, const _TScalerOperational&, std::uint16_t /*groups*/) {}

    // What the converter measures.
    virtual std::int16_t GetHRefOffset() { return 0; }
    virtual std::int16_t GetVRefOffset() { return 0; }
    virtual std::uint16_t GetInputVideoStandard() { return 0; }
    virtual std::uint8_t GetColorBgnd1Illegal() { return 0; }
};

// The driver that the scalers of this frame get.
class CScalerDriver : public CScalerBaseDriver
{
public:
    using CScalerBaseDriver::CScalerBaseDriver;
};

}  // namespace mixer
