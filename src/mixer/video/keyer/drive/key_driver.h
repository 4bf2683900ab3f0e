// Turns the state of one keyer into the values of its registers. Every operation computes afresh from the
// state, so driving the whole keyer again restores them all. Called by its keyer, under the video-object
// lock.
#pragma once

#include "mixer/base/time/video_standard.h"
#include "mixer/hardware/registers/video_hardware_driver.h"
#include "mixer/video/keyer/drive/cursor_image.h"
#include "mixer/video/keyer/key_state.h"

#include <memory>

namespace mixer {

class TLogKey;

class CKeyDriver : public CVideoHardwareDriver
{
public:
    CKeyDriver(const _TCmdDestObj& cdco, const _TKey* key, const std::uint8_t& additiveKey);
    ~CKeyDriver() override;

    bool OnShowState() override;

    // While a chroma key is being aligned, the picker must see the picture untouched.
    bool AkaActiveForChromakey() const { return m_key.keyMode == MODE_CHROMA && m_key.autoAlign != AA_OFF; }

    // `input` is a real input.
    void DriveFillSource(EVideoInputNumber input);
    void DriveKeySource(EVideoInputNumber input);
    // A negative `interpolate` leaves that setting as it is.
    void DriveStoreReadWriteMode(bool keyChannel, bool storeOn, int readField, int interpolate);

    void DriveKeyMode();
    void DriveSShapeMode();
    void DriveFillMatte();
    void DriveClipGainCleanupDensity();
    void DrivePssComplete();

    void DriveKeyOpacity();
    void DriveForceMaskOpacity();
    void DriveInhibitMaskOpacity();
    void DriveShadowOpacity();

    void DrivePrimarySuppression();
    void DriveSecondarySuppression();
    void DriveFlareSuppression();
    void DriveCkShadowOn();
    void DriveCkShadowClipGain();
    void DriveCoring();
    void DriveFringe();

    // The four keyers of a bank share the overlay that shows the cursor.
    void DriveQsdCursor();
    void DriveActivateMerloAkaCursor(bool on);
    void DriveSetVideoStandard(EVideoStandard standard);

    // The board has no register for these.
    void DriveInitHardware() {}
    void DrivePreview() {}
    void DriveColorPickProlog() {}
    void DriveNoiseReduction() {}

private:
    // The middle of the key's slope, 0 at black and 1 at white, and the slope's width on the same scale.
    struct Slope
    {
        float clip = 0;
        float gain = 0;
    };
    struct Suppression;
    struct SuppressionRegisters;

    Slope SlopeOfKeyType(EKeyType type) const;
    Slope SlopeOfFillInput() const;
    Slope SlopeOfLevels(float clipLow, float clipHigh) const;
    void WriteClipAndGain2Hw(Slope slope, std::uint16_t* regOffset, std::uint16_t* regGain) const;
    void DriveOutputSelect();
    void WriteSuppression(Suppression suppression, const SuppressionRegisters& registers) const;
    void WriteLevel(std::uint16_t* reg, int level, const char* label) const;
    void LoadOverlayWord(const CursorImage& image, int index) const;
    void LoadCursorWindow() const;

    const _TKey& m_key;
    const std::uint8_t& m_additive_key;
    std::unique_ptr<TLogKey> m_parkedNode;  // takes the writes of a keyer that the register map lacks
    TLogKey* m_ptLogKey = nullptr;
    CursorImage m_cursor;
    bool m_625Lines = true;
};

}  // namespace mixer
