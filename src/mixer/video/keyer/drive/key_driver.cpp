/*
 * Converts a keyer's settings into register values and writes them through the node m_ptLogKey.
 * The drives read m_key when they are called, so a changed setting has no effect until the drives
 * that depend on it run again; keyMode alone affects many of them. Clip and gain pairs become a
 * Slope and leave through WriteClipAndGain2Hw, suppressed colours through WriteSuppression, and
 * plain levels through WriteLevel. The cursor is first drawn in m_cursor and then copied word by
 * word into the overlay.
 */
#include "mixer/video/keyer/drive/key_driver.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/hardware/registers/bank/log_key.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/video/sources/video_input.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cmath>

namespace mixer {
namespace {

// Debug levels above which a kind of line is printed.
constexpr std::uint32_t kTraceCalculation = 1;
constexpr std::uint32_t kTraceRegisters = 2;

constexpr int kFullScale = 0xFFF;  // of a setting
constexpr int kUnity = 0x400;      // of a level in a register
constexpr int kHalfLevel = kUnity / 2;

// So near to a linear key, the key is made exactly linear.
constexpr float g_keyClipThreshold = 0.001f;
// The mid levels of a linear key don't always convert to exactly 0.5 and 1, so WriteClipAndGain2Hw
// needs some tolerance to recognise them.
constexpr float g_keyGainThreshold = 0.001f;

// The highest setting is raised by one, so that it gives exactly unity.
int ToLevel(int setting, int droppedBits)
{
    // Bits above the lowest 12 are masked off, so a larger setting wraps instead of saturating.
    // With 2 dropped bits 0x800 gives 0x200, while 0xFFC to 0xFFF give 0x3FF and are raised to
    // 0x400.
    const int level = (setting & kFullScale) >> droppedBits;
    return level == kFullScale >> droppedBits ? level + 1 : level;
}

int FFFto400(int setting)
{
    return ToLevel(setting, 2);
}

int FFFto100(int setting)
{
    return ToLevel(setting, 4);
}

// Truncates, and keeps a negative value in two's complement.
std::uint16_t ToRegister(double value)
{
    // The step through int is needed, since converting a negative floating-point value directly to
    // an unsigned type is undefined. So -1.5 becomes -1 and then 0xFFFF.
    return static_cast<std::uint16_t>(static_cast<int>(value));
}

float Fraction(int setting)
{
    // Gives 0 to 1 for settings from 0 to 4095. Nothing is clamped, so other settings give values
    // outside that range.
    return static_cast<float>(setting) / kFullScale;
}

// 0 to 4095 around the circle; negative settings are its second half.
int HueCode(int setting)
{
    // Setting 100 stays 100, -2048 becomes 2048 and -1 becomes 2047 + 2048 = 4095, so the code
    // runs on without a gap from the positive half into the negative one.
    constexpr int kHalfTurn = 2048;
    return (setting & (kHalfTurn - 1)) + (setting < 0 ? kHalfTurn : 0);
}

float Degrees(int hueSetting)
{
    return static_cast<float>(HueCode(hueSetting) * 360) / kFullScale;
}

constexpr float kRadiansPerDegree = 0.017453f;

// A direction in the Cb/Cr plane, as the board's coefficients.
struct Direction
{
    // Both parts are truncated toward zero: 60 degrees gives cos 1023 and sin 1772.
    explicit Direction(float degrees)
        : cos(static_cast<int>(std::cos(double{degrees} * kRadiansPerDegree) * kScale)),
          sin(static_cast<int>(std::sin(double{degrees} * kRadiansPerDegree) * kScale))
    {
    }

    static constexpr int kScale = 2047;

    int cos = 0;
    int sin = 0;
};

std::string DriverName(_TCmdDestObj keyer)
{
    // Keyers count from 1 in the name, so CO_KEY1 on the bank PP is called ppkey1drv.
    const int number = keyer.co - CO_KEY1 + 1;
    return keyer.cd == Cd::PP ? os::format("ppkey%01xdrv", number)
                              : os::format("me%01xkey%01xdrv", keyer.cd, number);
}

}  // namespace

// What is taken out of the foreground: which colour, how much of it, and how narrowly.
struct CKeyDriver::Suppression
{
    // Chroma, luminance and selectivity are fractions from 0 to 1. The colour taken out has its
    // own angle, because the secondary suppression can remove another colour than the one it
    // selects by hue.
    float hue = 0;  // in degrees
    float chromaAngle = 0;
    float chroma = 0;
    float luminance = 0;
    float selectivity = 0;
};

// The primary and the secondary suppression have the same seven coefficients in different
// registers; this set of pointers lets both share the calculation. The methods are const because
// they write to the registers and leave the pointers alone.
struct CKeyDriver::SuppressionRegisters
{
    void Clear() const
    {
        for (std::uint16_t* reg : {luma, chromaCb, chromaCr, onCosCb, onSinCr, offSinCb, offCosCr}) {
            *reg = 0;
        }
    }

    void Trace(const char* format) const
    {
        DebugPrint(format, *luma, *chromaCb, *chromaCr, *onCosCb, *onSinCr, *offSinCb, *offCosCr);
    }

    // The drives fill these pointers by position and all have the same type, so a changed order
    // here would compile and send values to the wrong registers.
    std::uint16_t* luma = nullptr;
    std::uint16_t* chromaCb = nullptr;
    std::uint16_t* chromaCr = nullptr;
    std::uint16_t* onCosCb = nullptr;
    std::uint16_t* onSinCr = nullptr;
    std::uint16_t* offSinCb = nullptr;
    std::uint16_t* offCosCr = nullptr;
};

CKeyDriver::CKeyDriver(const _TCmdDestObj& cdco, const _TKey* key, const std::uint8_t& additiveKey)
    : CVideoHardwareDriver(cdco, DriverName(cdco)), m_key(*key), m_additive_key(additiveKey),
      m_ptLogKey(CLogInOutMap::GetInstance()->GetNode<TLogKey>(cdco))
{
    // With no node in the map the driver creates and owns one, so m_ptLogKey is never null and the
    // drives use it without a test.
    if (!ASSERT(m_ptLogKey != nullptr)) {
        m_parkedNode = std::make_unique<TLogKey>();
        m_ptLogKey = m_parkedNode.get();
    }
}

CKeyDriver::~CKeyDriver() = default;

bool CKeyDriver::OnShowState()
{
    constexpr std::size_t kRuleLength = 68;
    os::printf("\n%s\n", "TBool CKeyDriver::OnShowState ()");
    os::printf("---HARDWARE STATE CD=%02x CO=%02x ---this=%p\n\n\n", m_cmdDest.cd, m_cmdDest.co,
               static_cast<void*>(this));
    m_ptLogKey->PrintOnConsole();
    os::printf("\n%s\n", std::string(kRuleLength, '-').c_str());
    return true;
}

void CKeyDriver::DriveFillSource(EVideoInputNumber input)
{
    // Here too colorCancel1 stands for the fill's store and colorCancel2 for the key's, as in
    // CKey::SynchronizeStoreWriteMode.
    m_ptLogKey->SetFillSrc(input, m_key.colorCancel1 != 0);
}

void CKeyDriver::DriveKeySource(EVideoInputNumber input)
{
    m_ptLogKey->SetKeySrc(input, m_key.colorCancel2 != 0);
}

// A store that is on holds its picture, so its writing is disabled while reading continues. A
// negative interpolate leaves the interpolation bit as it was.
void CKeyDriver::DriveStoreReadWriteMode(bool keyChannel, bool storeOn, int readField, int interpolate)
{
    auto* read = keyChannel ? m_ptLogKey->chanSelectCtrl_20_26_key : m_ptLogKey->chanSelectCtrl_20_26_fill;
    auto* write = keyChannel ? m_ptLogKey->chanSelectCtrl_28_2E_key : m_ptLogKey->chanSelectCtrl_28_2E_fill;
    read->readField = readField;
    if (interpolate >= 0) {
        read->readInterpolation = interpolate;
    }
    write->writeEnable = !storeOn;
}

void CKeyDriver::DriveKeyMode()
{
    // Written to both low noise limits outside chroma key; a chroma key sets them to 0.
    constexpr std::uint16_t kPassAllNoise = 0x800;
    const bool chroma = m_key.keyMode == MODE_CHROMA;
    const bool pattern = m_key.keyMode == MODE_PATTERN_PRESET;
    TLogKey& node = *m_ptLogKey;

    node.ctrl_02->notChromaKey = !chroma;
    node.ctrl_02->autoKeyAdjust = m_key.autoAlign == AA_CURSOR;
    // The border of the preset pattern is made in the shadow's path.
    node.ctrl_02->shadowSelect = pattern ? BFD_CHROMA_KEY_control_02::kPresetPatternShadow : 0;
    *node.rwShadowClipGainForce = pattern ? kUnity : 0;
    node.psCtrl_02->additiveKey = m_additive_key;
    if (Traces(kTraceRegisters)) {
        DebugPrint("\nm_additive_key=%02x", m_additive_key);
    }
    node.psCtrl_02->presetPattern = pattern;
    DriveOutputSelect();
    *node.rwPriLowNoiseLimit = chroma ? 0 : kPassAllNoise;
    *node.rwSecLowNoiseLimit = chroma ? 0 : kPassAllNoise;
}

void CKeyDriver::DriveOutputSelect()
{
    using Control = BFD_CHROMA_KEY_control_02;
    const bool chroma = m_key.keyMode == MODE_CHROMA;
    // Output modes beyond Background keep the output selection and the forced level that were set
    // before.
    if (chroma && m_key.outputMode > KeyOutputMode::Background) {
        return;
    }
    // A foreground output forces the key to unity. The preset pattern also selects the forced
    // output but with level 0, which leaves the key to the masks. In both cases keyInvert has no
    // effect.
    const bool fullKey = chroma && m_key.outputMode == KeyOutputMode::Foreground;
    if (fullKey || m_key.keyMode == MODE_PATTERN_PRESET) {
        m_ptLogKey->ctrl_02->keyOutputSelect = Control::kForced;
    } else {
        m_ptLogKey->ctrl_02->keyOutputSelect = m_key.keyInvert != 0 ? Control::kInverted : Control::kNormal;
    }
    *m_ptLogKey->rwKeyClipGainForce = fullKey ? kUnity : 0;
}

// The key mode decides, not the S-shaping setting.
void CKeyDriver::DriveSShapeMode()
{
    const bool linear = m_key.keyMode != MODE_LUMINANCE;
    m_ptLogKey->ctrl_02->rwKeyLinearOutput = linear;
    if (Traces(kTraceRegisters)) {
        DebugPrint("\nm_ptLogKey->ctrl_02->rwKeyLinearOutput=%s", linear ? "LINEAR" : "S-SHAPED");
    }
}

void CKeyDriver::DriveFillMatte()
{
    using Control = BFD_PSEUDO_COLOR_control_20;
    const bool blackFill = m_key.keyMode == MODE_CHROMA && m_key.outputMode == KeyOutputMode::Background;
    // The alignment cursor takes precedence over both reasons for a matte, because the operator
    // then has to see the video that CKey::DriveFillSource has put on the fill bus.
    const bool matte = (m_key.fillMatte != 0 || blackFill) && m_key.autoAlign != AA_CURSOR;
    Control& control = *m_ptLogKey->psCtrl_20;
    control.fillSource = matte ? Control::kFillFromMatte : Control::kFillFromVideo;
    control.select5 = 1;
    control.select3 = 1;
    control.videoFill = !matte;
}

namespace {

// A clip setting is divided by this and lowered by 1, so 1365 gives 0 for black, 2730 gives 1 for
// white, and the ends 0 and 4095 give -1 and 2.
constexpr float kClipUnits = 1365;  // of the clip setting, from black to white
constexpr float kGainUnits = 2047;
constexpr float kIdleClip = 1536;
constexpr float kIdleGain = 2048;

}  // namespace

CKeyDriver::Slope CKeyDriver::SlopeOfLevels(float clipLow, float clipHigh) const
{
    // The clip is the midpoint between the two levels and the gain their distance. The low level
    // is offset by one more than the high one, so equal settings at mid scale, about 2047.5, give
    // low 0 and high 1, which is the linear slope of clip 0.5 and gain 1.
    const float high = clipHigh * 4 / kFullScale - 1;
    const float low = clipLow * 4 / kFullScale - 2;
    if (!ASSERT_TEXT(high > low, "FALSE")) {
        return {kIdleClip, kIdleGain};
    }
    if (Traces()) {
        DebugPrint("\n\n fClipHi = %f fClipLo=%f", high, low);
    }
    return {(high + low) * 0.5f, high - low};
}

CKeyDriver::Slope CKeyDriver::SlopeOfKeyType(EKeyType type) const
{
    // Each key type has its own switch between two pairs of settings: cleanup and density when it
    // is set, clip and gain otherwise.
    if (m_key.cleanDens[type] != 0) {
        return SlopeOfLevels(m_key.cleanup[type], m_key.density[type]);
    }
    return {m_key.clip[type] / kClipUnits - 1, m_key.gain[type] / kGainUnits};
}

// A linear key takes the levels that the engineer has entered for its source.
CKeyDriver::Slope CKeyDriver::SlopeOfFillInput() const
{
    const CVideoInput* input = FindVideoInput(m_key.fillSource.input);
    // The entered levels count just when the input exists, its levels are known and the key isn't
    // coupled to the bus. Otherwise equal mid levels are used.
    if (m_key.coupledMode != COUPLED_MODE_BUS && input != nullptr && input->GetEnvKeyKnown()) {
        return SlopeOfLevels(input->GetEnvClipLo(), input->GetEnvClipHi());
    }
    return SlopeOfLevels(kKeyMidLevel, kKeyMidLevel);
}

void CKeyDriver::DriveClipGainCleanupDensity()
{
    const bool linearAdditive = m_key.keyModeDisplay == EKeyModes::LinearAdditive ||
                                m_key.keyModeDisplay == EKeyModes::LinearAdditiveModified;
    // This idle slope stays for modes without levels of their own, such as the preset pattern. An
    // additive key is split further: the two linear displays follow the fill input, the others use
    // the additive settings.
    Slope slope{kIdleClip / kClipUnits - 1, kIdleGain / kGainUnits};
    if (m_key.keyMode == MODE_LUMINANCE) {
        slope = SlopeOfKeyType(KEY_TYPE_LUMINANCE);
    } else if (m_key.keyMode == MODE_CHROMA) {
        slope = SlopeOfKeyType(KEY_TYPE_CHROMA);
    } else if (m_key.keyMode == MODE_ADDITIVE) {
        slope = linearAdditive ? SlopeOfFillInput() : SlopeOfKeyType(KEY_TYPE_ADDITIVE);
    }
    if (Traces()) {
        DebugPrint("\n fOffset = %f fGain=%f", slope.clip, slope.gain);
    }
    WriteClipAndGain2Hw(slope, m_ptLogKey->rwKeyClipGainOffset, m_ptLogKey->rwKeyClipGainGain);
}

// The board takes the slope's steepness as a mantissa and a binary exponent.
void CKeyDriver::WriteClipAndGain2Hw(Slope slope, std::uint16_t* regOffset, std::uint16_t* regGain) const
{
    // The linear slope shows the format: its offset is 0.5 * 14016 = 7008, or 0x1B60. Its
    // steepness 1.169921875 has exponent 0 and mantissa 1198, or 0x4AE, which with the bias of 3
    // gives 0x34AE.
    constexpr Slope kLinear{0.5f, 1.0f};
    constexpr double kOffsetScale = 16 * 876;  // 876 video levels from black to white
    constexpr double kLinearSteepness = 1.169921875;
    constexpr int kExponentBias = 3;
    constexpr int kMaxExponent = 15;
    constexpr int kExponentShift = 12;

    // The limits protect the encoding. A clip from -1 to 2 keeps the offset within a signed 16-bit
    // value, and a gain of at least 0.0025 avoids a division by zero and keeps the biased exponent
    // between 2 and 11.
    slope = {std::clamp(slope.clip, -1.0f, 2.0f), std::clamp(slope.gain, 0.0025f, 2.0f)};
    if (Traces(kTraceCalculation)) {
        DebugPrint("\nc=%f, g=%f ", slope.clip, slope.gain);
    }
    // Mid settings of 2048 instead of 2047.5 give a clip of about 0.5005, which is near enough to
    // be replaced by exactly 0.5.
    if (std::abs(slope.clip - kLinear.clip) < g_keyClipThreshold &&
        std::abs(slope.gain - kLinear.gain) < g_keyGainThreshold) {
        slope = kLinear;
        if (Traces(kTraceCalculation)) {
            DebugPrint("-> c=%f, g=%f", slope.clip, slope.gain);
        }
    }

    // The gain is the width of the key's ramp, so the smaller it is, the steeper the slope.
    const double steepness = kLinearSteepness / slope.gain;
    const int exponent = std::ilogb(steepness);
    // Scaling by the exponent leaves a value from 1 up to 2, so the mantissa lies between 0x400
    // and 0x7FF and can't reach the exponent bits above it.
    const int mantissa = static_cast<int>(std::ldexp(steepness, -exponent) * kUnity);
    *regOffset = ToRegister(slope.clip * kOffsetScale + 0.5);
    *regGain = ToRegister(std::min(exponent + kExponentBias, kMaxExponent) << kExponentShift | mantissa);
    if (Traces(kTraceCalculation)) {
        DebugPrint("\nregOffset=%04x, regGain=%04x\n", *regOffset, *regGain);
    }
}

// The key can be shifted against the fill by 7 pixels either way, and narrowed by up to 7.
void CKeyDriver::DrivePssComplete()
{
    constexpr int kFullSize = 0x7FF;
    constexpr int kShiftSpan = 14;
    constexpr int kLeastShift = 9;
    constexpr int kNarrowingSpan = 7;
    constexpr int kQuarters = 4;
    constexpr float kRounding = 0.125f;  // half a quarter pixel

    // With the function off, a centred position and full size are written instead of the stored
    // settings, which are kept for the next time.
    const int position = m_key.pssOn != 0 ? m_key.pssPos.Get() : 0;
    const int size = m_key.pssOn != 0 ? m_key.pssSize.Get() : kFullSize;
    BFD_PSEUDO_COLOR_control_04& control = *m_ptLogKey->psCtrl_04;

    // The lowest position gives 9.125, so 9 pixels and no quarters; 4095 steps higher it is
    // 23.125. The range is thus 7 pixels to each side of 16.
    const float shift = Fraction((position - kBipolar.min) * kShiftSpan) + kLeastShift + kRounding;
    const int pixels = static_cast<int>(shift);
    const int quarters = static_cast<int>((shift - static_cast<float>(pixels)) * kQuarters) % kQuarters;
    control.shiftPixels = pixels;
    m_ptLogKey->psCtrl_02->shiftQuarterPixels = quarters;

    const float narrowing = Fraction((kFullSize - size) * kNarrowingSpan) + kRounding;
    // The fraction is what is missing to the next whole pixel, in quarters. A narrowing of 2.25 is
    // 2.375 after rounding, so 9 quarters; -9 & 3 gives 3, delayA is 2 and delayB is 3, and 3
    // pixels less 3 quarters are 2.25 again.
    const int fraction = -static_cast<int>(narrowing * kQuarters) & (kQuarters - 1);
    const int delayA = static_cast<int>(narrowing);
    const int delayB = fraction != 0 ? delayA + 1 : delayA;
    control.sizeFraction = fraction;
    control.delayA = delayA;
    control.delayB = delayB;

    if (Traces(kTraceRegisters)) {
        DebugPrint("\nIntPart=%i, QtrPix=%i", pixels, quarters);
        DebugPrint(", FrPix=%i, DelA=%i, DelB=%i", fraction, delayA, delayB);
    }
}

void CKeyDriver::WriteLevel(std::uint16_t* reg, int level, const char* label) const
{
    *reg = static_cast<std::uint16_t>(level);
    if (Traces(kTraceRegisters)) {
        DebugPrint("\r%s=%04x", label, level);
    }
}

void CKeyDriver::DriveKeyOpacity()
{
    // An active chroma key alignment overrides the operator's opacity with full strength.
    WriteLevel(m_ptLogKey->rwKeyOpacity, AkaActiveForChromakey() ? kUnity : FFFto400(m_key.keyOpacity),
               "rwKeyOpacity");
}

// The preset pattern is made of the two masks, at full strength.
void CKeyDriver::DriveForceMaskOpacity()
{
    const int level = m_key.keyMode == MODE_PATTERN_PRESET ? kUnity : FFFto400(m_key.dynThreshold);
    WriteLevel(m_ptLogKey->rwForceMaskLevel, level, "rwForceMaskLevel");
}

void CKeyDriver::DriveInhibitMaskOpacity()
{
    const int opacity = m_key.selLeft[_TKey::kInhibitOpacity];
    // The register works the other way round from the setting: opacity 0 writes 0x400 and opacity
    // 0xFFF writes 0. The preset pattern's 0 is therefore a fully effective inhibit mask.
    const int level = m_key.keyMode == MODE_PATTERN_PRESET ? 0 : FFFto400(kFullScale - opacity);
    WriteLevel(m_ptLogKey->rwInhibitLevel, level, "rwInhibit(mask)Level");
}

void CKeyDriver::DriveShadowOpacity()
{
    // The register is shared. It carries the border's opacity for the preset pattern, whose border
    // runs through the shadow's path, the shadow's density for a chroma key, and half level in
    // other modes.
    int level = kHalfLevel;
    if (m_key.keyMode == MODE_PATTERN_PRESET) {
        level = FFFto400(m_key.borderOpacity);
    } else if (m_key.keyMode == MODE_CHROMA) {
        level = FFFto400(m_key.selRight[_TKey::kShadowDensity]);
    }
    WriteLevel(m_ptLogKey->rwShadowOpacity, level, " shadowOpacity");
}

void CKeyDriver::DriveCoring()
{
    // Switching off writes 0 and leaves the setting alone; DriveFringe does the same under
    // noiseReductionOn.
    WriteLevel(m_ptLogKey->rwLumaCoringLevel, m_key.coringOn != 0 ? FFFto400(m_key.coring) : 0,
               " rwLumaCoringLevel");
}

void CKeyDriver::DriveFringe()
{
    WriteLevel(m_ptLogKey->rwFringeOffset, m_key.noiseReductionOn != 0 ? FFFto100(m_key.fringe) : 0,
               " rwFringeOffset");
}

void CKeyDriver::DriveCkShadowOn()
{
    // A chroma key loses its shadow while an alignment is running. The preset pattern needs the
    // path switched on regardless of the shadow setting, or its border would be missing.
    const bool chromaShadow =
        m_key.keyMode == MODE_CHROMA && m_key.shadowClipGainDensOn != 0 && m_key.autoAlign == AA_OFF;
    m_ptLogKey->ctrl_02->shadowOn = chromaShadow || m_key.keyMode == MODE_PATTERN_PRESET;
}

void CKeyDriver::DriveCkShadowClipGain()
{
    // The gain setting is reversed before use: 0 gives the full width of 1, and 0xFFF gives 0,
    // which WriteClipAndGain2Hw raises to its minimum.
    const Slope slope{Fraction(m_key.selRight[_TKey::kShadowClip]),
                      Fraction(kFullScale - m_key.selRight[_TKey::kShadowGain])};
    if (Traces(kTraceRegisters)) {
        DebugPrint("\r fOffset=%04x, fGain=%04x", static_cast<int>(slope.clip), static_cast<int>(slope.gain));
    }
    WriteClipAndGain2Hw(slope, m_ptLogKey->rwShadowClipGainOffset, m_ptLogKey->rwShadowClipGainGain);
}

void CKeyDriver::WriteSuppression(Suppression suppression, const SuppressionRegisters& registers) const
{
    // The on registers hold the direction of the key colour, the off registers the same direction
    // reduced by 256 to the power of the selectivity. Selectivity 0 leaves 2047 as it is, 0.5
    // divides it by 16 to 127, and 1 divides it by 256 to 7.
    constexpr double kWidestRatio = 256;  // of the key colour's own axis to the one across it

    const Direction key(suppression.hue);
    const Direction chroma(suppression.chromaAngle);
    // Settings from an unchecked state image must not overflow the conversions.
    const double across = std::pow(kWidestRatio, -std::clamp(suppression.selectivity, 0.0f, 1.0f));

    *registers.onCosCb = ToRegister(key.cos);
    *registers.onSinCr = ToRegister(key.sin);
    *registers.offSinCb = ToRegister(key.sin * across);
    *registers.offCosCr = ToRegister(key.cos * across);
    *registers.luma = ToRegister(double{suppression.luminance} * kUnity);
    *registers.chromaCb = ToRegister(chroma.cos * double{suppression.chroma} / 4);
    *registers.chromaCr = ToRegister(chroma.sin * double{suppression.chroma} / 4);
}

void CKeyDriver::DrivePrimarySuppression()
{
    const TLogKey& node = *m_ptLogKey;
    const SuppressionRegisters registers{
        node.rwPriLumaSuppCoeff, node.rwPriChromaSuppCoeffCb, node.rwPriChromaSuppCoeffCr, node.rwPriOnCosCb,
        node.rwPriOnSinCr,       node.rwPriOffSinCb,          node.rwPriOffCosCr};
    // Outside chroma key nothing is suppressed, but the coefficient on Cb is set to unity rather
    // than left at 0.
    if (m_key.keyMode != MODE_CHROMA) {
        registers.Clear();
        *registers.onCosCb = kUnity;
    } else {
        const bool aligning = AkaActiveForChromakey();
        // Alignment and an inverted key both stop the removal of colour and luminance while the
        // hue axes are still written. Alignment also sets the selectivity to its narrowest,
        // whatever selChroma says.
        const bool suppresses = !aligning && m_key.keyInvert == 0;
        const Suppression suppression{
            .hue = Degrees(m_key.hue),
            .chromaAngle = Degrees(m_key.hue),
            .chroma = suppresses ? Fraction(m_key.chroma) : 0,
            .luminance = suppresses ? Fraction(m_key.luminance[_TKey::kKeyLuminance]) : 0,
            .selectivity = aligning ? 1 : 1 - Fraction(m_key.selChroma),
        };
        if (Traces(kTraceCalculation)) {
            DebugPrint("\n\nhue=%f, chr=%f, lum=%f, sel=%f", suppression.hue, suppression.chroma,
                       suppression.luminance, suppression.selectivity);
        }
        WriteSuppression(suppression, registers);
    }
    if (Traces(kTraceCalculation)) {
        registers.Trace("\nPLSC=%x, PCSCb=%x, PCSCR=%x,\n\r POCb=%x, POSr=%x, POSb=%x, POSr=%x");
    }
}

void CKeyDriver::DriveSecondarySuppression()
{
    const TLogKey& node = *m_ptLogKey;
    const SuppressionRegisters registers{
        node.rwSecLumaSuppCoeff, node.rwSecChromaSuppCoeffCb, node.rwSecChromaSuppCoeffCr, node.rwSecOnCosCb,
        node.rwSecOnSinCr,       node.rwSecOffSinCb,          node.rwSecOffCosCr};
    // The secondary suppression has nothing to contribute when it is off or during alignment, so
    // then all seven registers go to 0, without the unity that the primary one keeps.
    if (m_key.keyMode != MODE_CHROMA || m_key.selDuoOn == 0 || AkaActiveForChromakey()) {
        registers.Clear();
    } else {
        const bool suppresses = m_key.keyInvert == 0;
        const Suppression suppression{
            .hue = Degrees(m_key.selY[_TKey::kSecondaryHue]),
            .chromaAngle = Degrees(m_key.secondaryThreshold),
            .chroma = suppresses ? Fraction(m_key.selY[_TKey::kSecondaryChroma]) : 0,
            .luminance = suppresses ? Fraction(m_key.selY[_TKey::kSecondaryLuminance]) : 0,
            .selectivity = 1 - Fraction(m_key.selChromaSecondary),
        };
        if (Traces(kTraceCalculation)) {
            DebugPrint("\n\nhue=%f, chr=%f, lum=%f, sel=%f, secAng=%f", suppression.hue, suppression.chroma,
                       suppression.luminance, suppression.selectivity, suppression.chromaAngle);
        }
        WriteSuppression(suppression, registers);
    }
    if (Traces(kTraceCalculation)) {
        registers.Trace("\nSLSC=%x, SCSCb=%x, SCSCr=%x,\n\r SOCb=%x, SOSr=%x, SOSb=%x, SOSr=%x");
    }
}

// Adds a little of the colour opposite to the key colour.
void CKeyDriver::DriveFlareSuppression()
{
    constexpr int kHalfTurn = 2048;
    constexpr double kMaxAmount = 0.2;

    // Adding half a turn and masking to 12 bits finds the opposite hue, wrapping past the end of
    // the circle. Hue 0 becomes 2048, about 180 degrees; at full amount Cb is then 0.2 * -1 *
    // 0x400, truncated to -204 or 0xFF34.
    const double degrees = ((HueCode(m_key.hue) + kHalfTurn) & kFullScale) * 360.0 / kFullScale;
    const double cosine = std::cos(degrees * kRadiansPerDegree);
    const double sine = std::sin(degrees * kRadiansPerDegree);
    const bool on = m_key.keyMode == MODE_CHROMA && m_key.flareSuppressionOn != 0;
    // When switched off or outside chroma key the amount is 0, so both registers are still written
    // and an earlier correction disappears.
    const double amount = on ? m_key.flareSuppression * kMaxAmount / kFullScale : 0;
    *m_ptLogKey->rwFlareControlCb = ToRegister(amount * cosine * kUnity);
    *m_ptLogKey->rwFlareControlCr = ToRegister(amount * sine * kUnity);
    if (Traces(kTraceRegisters)) {
        DebugPrint("\n\r fpca=%f, ca=%f, sa=%f, m=%f, rwCb=%x rwCr=%04x", degrees, cosine, sine, amount,
                   *m_ptLogKey->rwFlareControlCb, *m_ptLogKey->rwFlareControlCr);
    }
}

void CKeyDriver::LoadOverlayWord(const CursorImage& image, int index) const
{
    // The address must be written before the data, since it selects the overlay word that the data
    // goes to.
    m_ptLogKey->wBitmapWriteAddrOffset.Write(static_cast<std::uint16_t>(index));
    m_ptLogKey->wBitmapWriteData.Write(image.Word(index));
}

// Only the part that the largest square can cover: above the cross-hairs, below them, then they themselves.
void CKeyDriver::LoadCursorWindow() const
{
    using Image = CursorImage;
    constexpr int kFirstColumn = (Image::kCentreX - Image::kMaxReach) / Image::kPixelsPerWord;
    constexpr int kLastColumn = (Image::kCentreX + Image::kMaxReach) / Image::kPixelsPerWord;
    constexpr Range kBands[]{{-Image::kMaxReach, -Image::kGlyphReach},
                             {Image::kGlyphReach, Image::kMaxReach},
                             {-Image::kGlyphReach, Image::kGlyphReach}};

    for (int column = kFirstColumn; column <= kLastColumn; ++column) {
        for (const Range band : kBands) {
            for (int line = Image::kCentreY + band.min; line <= Image::kCentreY + band.max; ++line) {
                LoadOverlayWord(m_cursor, line * Image::kWordsPerLine + column);
            }
        }
    }
}

void CKeyDriver::DriveQsdCursor()
{
    struct Raster
    {
        int sizeScale;
        int width;
        int centreX;  // where the cursor appears with both offsets 0
        int firstLine;
        int lines;
    };
    constexpr Raster k625Lines{718, 717, 358, 8, 290};
    constexpr Raster k525Lines{710, 709, 359, 6, 244};
    const Raster& raster = m_625Lines ? k625Lines : k525Lines;

    // The division by 2 turns a size into a reach. With 625 lines, a setting of 262 gives 45 / 2 =
    // 22, and from 263 on Draw stays at its limit of 23.
    m_cursor.Draw(m_key.autoCurSize * raster.sizeScale / kFullScale / 2);
    LoadCursorWindow();

    // Positions are counted from the lowest setting. The vertical one is reversed, so a higher
    // setting moves the cursor up while the lines count downwards.
    const int fromLeft = (m_key.autoCurPosH - kBipolar.min) & kFullScale;
    const int fromTop = kFullScale - ((m_key.autoCurPosV - kBipolar.min) & kFullScale);
    const int x = fromLeft * raster.width / kFullScale;
    *m_ptLogKey->rwBitmapXOffset = ToRegister(std::max(raster.centreX - x, 0));
    *m_ptLogKey->rwDisplayXOffset = ToRegister(std::max(x - raster.centreX, 0));
    *m_ptLogKey->rwBitmapYOffset = 0;
    *m_ptLogKey->rwDisplayYOffset = ToRegister(fromTop * raster.lines / kFullScale + raster.firstLine);
}

void CKeyDriver::DriveActivateMerloAkaCursor(bool on)
{
    // Switching off changes nothing in the overlay or its position registers.
    if (!on) {
        return;
    }
    // The whole picture is loaded so that no old content remains outside the cursor's window.
    // DriveQsdCursor then replaces the fixed square, which lies entirely inside that window, by
    // one of the set size and position.
    for (int index = 0; index < CursorImage::kWords; ++index) {
        LoadOverlayWord(CursorImage::zBitmapCKCursor(), index);
    }
    DriveQsdCursor();
}

void CKeyDriver::DriveSetVideoStandard(EVideoStandard standard)
{
    // The raster must be chosen before the cursor is driven, because its size and both positions
    // are calculated from it.
    m_625Lines = standard == EVideoStandard::Sd625_50i;
    DriveQsdCursor();
}

}  // namespace mixer
