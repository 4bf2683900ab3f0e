// Keyword parameters whose behaviour differs from the plain vectors: the crop rectangles and the page-turn
// radius, whose default and limits follow the bank's picture format; the colours given as hue, saturation and
// brightness, whose hue wraps; the wind and strobe of the output recursion, with steps of their own; the
// perspective; and the two parameters that count the keyframe events that the timelines report.
#pragma once

#include "mixer/video/transform/parameters/kw_param_scalars.h"
#include "mixer/video/transform/parameters/kw_param_vector.h"

#include <array>

namespace mixer {

enum eVideoAspect : std::int32_t
{
    kVideoAspect4x3 = 0,
    kVideoAspect16x9 = 1,
};

// Set while the console should show the keyframe events that reach the output recursion.
extern std::int32_t R_TestShowStrobe;

// A vector with one set of default and limits for each picture format. When the format changes, the value is
// rescaled to the other format and kept within its limits.
template <int N>
class TKWParamAspectConstrained : public CKWParam
{
public:
    using Value = TVectorF<N>;
    // Scale factors stay in double precision: 0.333333333 is what a change of format multiplies by, not the
    // float nearest to it, which is a third.
    using Factors = std::array<double, N>;
    struct Set
    {
        Value def;
        Value min;
        Value max;
    };

    int actuate(CVideoObjectMsg& msg) override;
    // A value within or beyond the limits stays as it is, for the next message to clamp; only a component
    // that is no finite number, which a recalled record can hold, takes the format's default.
    int check(CVideoObjectMsg& msg) override;
    int feedback(CVideoObjectMsg& msg, _TCmdDestObj& dest) override;
    int drive(CVideoObjectMsg& /*msg*/) override { return KWP_DONE; }
    void setVal(CADTMulti& holder) override { setValC(holder); }
    void setValC(CADTMulti& holder) override;
    void getVal(CADTMulti& holder) override { holder.setVal(getVal()); }
    void setDefault() override { Store(m_sets[m_aspect].def); }
    void dump() override;
    int getPtrDiff(unsigned char* base) const override { return PtrDiff(m_Val.Address(), base); }

    bool setValC(const Value& value);
    // False when the format is already in force.
    bool setAspectRatioType(eVideoAspect aspect);
    // Takes the format for the limits and the default without touching the value, which a restart restored
    // in that format.
    void adoptAspectRatioType(eVideoAspect aspect)
    {
        m_aspect = aspect == kVideoAspect4x3 ? kVideoAspect4x3 : kVideoAspect16x9;
    }

    Value getVal() const;
    operator Value() const { return getVal(); }
    // Without clamping.
    TKWParamAspectConstrained& operator=(const Value& value)
    {
        Store(value);
        return *this;
    }
    bool operator==(const Value& value) const { return getVal() == value; }

protected:
    TKWParamAspectConstrained(ArrayRef<float> value, const Set& set4x3, const Set& set16x9,
                              std::int16_t indexBase, const char* name, const Factors& to16x9,
                              const Factors& to4x3);

    void Store(const Value& value);

    ArrayRef<float> m_Val;
    Set m_sets[2];
    eVideoAspect m_aspect = kVideoAspect4x3;
    std::uint8_t m_IndexBase;

private:
    const char* m_name;
    Factors m_to16x9;  // the factors of a change of format
    Factors m_to4x3;
};

// Right, left, top and bottom of a crop, within the production crop of the application.
class CKWParamVectorF4ProdCropConstrained : public TKWParamAspectConstrained<4>
{
public:
    CKWParamVectorF4ProdCropConstrained(ArrayRef<float> value, std::int16_t indexBase);
    using TKWParamAspectConstrained::operator=;

    // (right, left, top, bottom) limits: each horizontal edge may lie between left and right, each vertical
    // one between bottom and top. The value is clamped by the next set.
    bool setLimits(eVideoAspect aspect, const CVectorF4& limits);
};

// Radius, angle and offset of a page turn.
class CKWParamVectorF3PageRadiusAspectConstrained : public TKWParamAspectConstrained<3>
{
public:
    CKWParamVectorF3PageRadiusAspectConstrained(ArrayRef<float> value, std::int16_t indexBase);
    using TKWParamAspectConstrained::operator=;
};

// Hue (wrapping, in steps of 1/16 degree), saturation and brightness.
class CKWParamVectorF3HueSatBright : public CKWParamVectorF3
{
public:
    CKWParamVectorF3HueSatBright(ArrayRef<float> value, const Value& def, const Value& min, const Value& max,
                                 std::int16_t indexBase)
        : CKWParamVectorF3(value, def, min, max, static_cast<std::uint8_t>(indexBase), false)
    {
    }

    int actuate(CVideoObjectMsg& msg) override;

protected:
    bool FirstWraps() const override { return true; }
};

// The same with a fourth value: an intensity, a softness or a speed.
class CKWParamVectorF4HueSatBrightPlus : public CKWParamVectorF4
{
public:
    CKWParamVectorF4HueSatBrightPlus(ArrayRef<float> value, const Value& def, const Value& min,
                                     const Value& max, std::int16_t indexBase)
        : CKWParamVectorF4(value, def, min, max, static_cast<std::uint8_t>(indexBase), false)
    {
    }

    int actuate(CVideoObjectMsg& msg) override;

protected:
    bool FirstWraps() const override { return true; }
};

// Direction of the trail wind in turns (steps of 1/2048) and its speed.
class CKWParamVectorF2Wind : public CKWParamVectorF2
{
public:
    CKWParamVectorF2Wind(ArrayRef<float> value, const Value& def, const Value& min, const Value& max,
                         std::int16_t indexBase)
        : CKWParamVectorF2(value, def, min, max, static_cast<std::uint8_t>(indexBase), false)
    {
    }

    int actuate(CVideoObjectMsg& msg) override;
};

// Strobe period (steps of 1/64) and duty cycle.
class CKWParamVectorF2StrobePeriodDutyCycle : public CKWParamVectorF2
{
public:
    CKWParamVectorF2StrobePeriodDutyCycle(ArrayRef<float> value, const Value& def, const Value& min,
                                          const Value& max, std::int16_t indexBase)
        : CKWParamVectorF2(value, def, min, max, static_cast<std::uint8_t>(indexBase), false)
    {
    }

    int actuate(CVideoObjectMsg& msg) override;
};

// The perspective of a transform level: a vector of three of its own type.
class CKWParamVectorF3Perspective : public CKWParamVectorF3
{
public:
    using CKWParamVectorF3::CKWParamVectorF3;
    using CKWParamVectorF3::operator=;
};

// The loop reset of the output recursion: counts the keyframe events while it is on.
class CKWParamBoolEventOnKeyframe : public CKWParamBool
{
public:
    using CKWParamBool::CKWParamBool;
    using CKWParamBool::setVal;

    // Component 0 is 1 at a keyframe event, component 1 while the timeline stands on a keyframe.
    void setVal(CADTMulti& holder) override;
    void bumpEventCounter();
    void setOnAKeyframe(bool on) { m_onAKeyframe = on; }

    std::uint16_t EventCounter() const { return m_eventCounter; }
    bool OnAKeyframe() const { return m_onAKeyframe; }

private:
    std::uint16_t m_eventCounter = 0;
    bool m_onAKeyframe = false;
};

// The strobe type of the output recursion: counts the keyframe events while it strobes on keyframes (2).
class CKWParamByteEnumStrobeOnKeyframe : public CKWParamByteEnum
{
public:
    static constexpr std::uint8_t kStrobeOnKeyframe = 2;

    using CKWParamByteEnum::CKWParamByteEnum;
    using CKWParamByteEnum::setVal;

    void setVal(CADTMulti& holder) override;

    std::uint16_t StrobeCounter() const { return m_strobeCounter; }

private:
    std::uint16_t m_strobeCounter = 0;
};

extern template class TKWParamAspectConstrained<3>;
extern template class TKWParamAspectConstrained<4>;

}  // namespace mixer
