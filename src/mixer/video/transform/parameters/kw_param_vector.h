// Keyword parameters over a float or a vector of two to four floats in a transform record, with a default and
// limits for each component. The message's first data byte, less the parameter's index base, addresses the
// whole value (0) or one component (1 to N): a component is set or stepped by 1/1024 and kept within its
// limits, the whole value arrives in one piece. Element lists put several of them behind one keyword, each
// with its own index base.
#pragma once

#include "mixer/core/actuation/value_ref.h"
#include "mixer/video/transform/parameters/kw_param.h"
#include "mixer/video/transform/records/te_vectors.h"

namespace mixer {

template <int N>
class TKWParamVector : public CKWParam
{
public:
    using Value = TVectorF<N>;

    int actuate(CVideoObjectMsg& msg) override;
    int check(CVideoObjectMsg& msg) override;
    int feedback(CVideoObjectMsg& msg, _TCmdDestObj& dest) override;
    int drive(CVideoObjectMsg& /*msg*/) override { return KWP_DONE; }

    void setVal(CADT& holder) override;
    void setVal(CADTMulti& holder) override;
    void setValC(CADT& holder) override;
    void setValC(CADTMulti& holder) override;
    void getVal(CADT& holder) override;
    void getVal(CADTMulti& holder) override;
    void clampVal(CADT& holder) const override;
    void clampVal(CADTMulti& holder) const override;
    void limitPlayedVal(CADT& holder) const override;
    void limitPlayedVal(CADTMulti& holder) const override;
    void setDefault() override { Store(m_Default); }
    void dump() override;
    int getPtrDiff(unsigned char* base) const override { return PtrDiff(m_Val.Address(), base); }

    Value getVal() const;
    operator Value() const { return getVal(); }
    // Without clamping.
    TKWParamVector& operator=(const Value& value)
    {
        Store(value);
        return *this;
    }
    bool operator==(const Value& value) const { return getVal() == value; }

    const Value& Default() const { return m_Default; }
    void SetDefault(const Value& value) { m_Default = value; }
    // Each component kept within its limits.
    Value Clamped(Value value) const;

protected:
    // How one class applies a message, where the classes differ.
    struct Rules
    {
        const char* illegalIndex;          // followed by the first data byte
        bool wholeByAbsolute;              // classes 1 and 5 set the whole value too
        bool wholeByAnswer;                // class 4 sets the whole value
        const char* wholeTooShort;         // printf format of the size and the size needed; null: silent
        const char* wholeWrongClass;       // printf format of the class; null: silent
        const char* unsupportedClass;      // null: silent
        float firstStep = 1.0F / 1024.0F;  // the unit of a step of the first component
        float step = 1.0F / 1024.0F;       // of the others
        bool firstWraps = false;           // a step of the first component wraps once at its limits
    };

    TKWParamVector(ArrayRef<float> value, const Value& def, const Value& min, const Value& max,
                   std::uint8_t indexBase, bool clampTimelineValues);

    int Actuate(CVideoObjectMsg& msg, const Rules& rules);
    // True where the first component wraps at its limits: a run plays it wrapped into them, not clamped.
    virtual bool FirstWraps() const { return false; }
    // The first component brought into its limits by whole turns of its range.
    float WrappedFirst(float value) const;
    void Store(const Value& value);

    ArrayRef<float> m_Val;
    Value m_Default;
    Value m_Min;
    Value m_Max;
    std::uint8_t m_IndexBase;
    bool m_ClampTimelineValues;
};

class CKWParamVectorF1 : public TKWParamVector<1>
{
public:
    CKWParamVectorF1(ArrayRef<float> value, float def, float min, float max, std::uint8_t indexBase,
                     bool clampTimelineValues)
        : TKWParamVector(value, Value(def), Value(min), Value(max), indexBase, clampTimelineValues)
    {
    }
    using TKWParamVector::operator=;
};

class CKWParamVectorF2 : public TKWParamVector<2>
{
public:
    using TKWParamVector::operator=;
    CKWParamVectorF2(ArrayRef<float> value, const Value& def, const Value& min, const Value& max,
                     std::uint8_t indexBase, bool clampTimelineValues)
        : TKWParamVector(value, def, min, max, indexBase, clampTimelineValues)
    {
    }
};

class CKWParamVectorF3 : public TKWParamVector<3>
{
public:
    using TKWParamVector::operator=;
    CKWParamVectorF3(ArrayRef<float> value, const Value& def, const Value& min, const Value& max,
                     std::uint8_t indexBase, bool clampTimelineValues)
        : TKWParamVector(value, def, min, max, indexBase, clampTimelineValues)
    {
    }
};

class CKWParamVectorF4 : public TKWParamVector<4>
{
public:
    using TKWParamVector::operator=;
    CKWParamVectorF4(ArrayRef<float> value, const Value& def, const Value& min, const Value& max,
                     std::uint8_t indexBase, bool clampTimelineValues)
        : TKWParamVector(value, def, min, max, indexBase, clampTimelineValues)
    {
    }
};

extern template class TKWParamVector<1>;
extern template class TKWParamVector<2>;
extern template class TKWParamVector<3>;
extern template class TKWParamVector<4>;

}  // namespace mixer
