// Keyword parameters over one scalar of a transform record (a float, a 32- or 16-bit count, a byte
// enumeration, an on/off byte), and four that carry no scalar: an operation code, an operation with an on/off
// operand, a whole-record snapshot and the marker of a keyword whose owner handles an indexed group itself.
// Absolute classes (1, 4, 5) set, relative classes (2, 6) step, the others change nothing.
#pragma once

#include "mixer/core/actuation/value_ref.h"
#include "mixer/video/transform/parameters/kw_param.h"
#include "platform/io/console.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <type_traits>

namespace mixer {

// Value, default and limits of a parameter over one number.
template <typename T>
class TKWParamNumber : public CKWParam
{
public:
    int check(CVideoObjectMsg& msg) override
    {
        const T value = m_Val.Get();
        // A float that is not a number counts as below the minimum.
        const bool below = !(value >= m_Min);
        const bool within = !below && !(value > m_Max);
        if (!within) {
            m_Val.Set(msg.bfd.andInit ? m_Default : (below ? m_Min : m_Max));
        }
        msg.result = Verdict(msg, within);
        return KWP_DONE;
    }

    int feedback(CVideoObjectMsg& msg, _TCmdDestObj& dest) override
    {
        AnswerEach(msg, dest, m_Val.Get());
        return KWP_DONE;
    }
    int drive(CVideoObjectMsg& /*msg*/) override { return KWP_DONE; }
    void setVal(CADT& holder) override
    {
        T value{};
        holder.getVal(value);
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(value)) {
                return;
            }
        }
        m_Val.Set(value);
    }
    // The timelines never ask a number class but the enumerations for a clamped value.
    void setValC(CADT& /*holder*/) override { os::printf("%s::setValC NOT IMPLEMENTED YET\n", m_name); }
    // A float that a curve plays can swing past a limit between two keyframes within it: it plays at the
    // limit, so that the state that a run leaves passes the next start's check. Counts come held, never
    // between their keyframes.
    void limitPlayedVal(CADT& holder) const override
    {
        if constexpr (std::is_floating_point_v<T>) {
            T value{};
            holder.getVal(value);
            if (value < m_Min) {
                holder.setVal(m_Min);
            } else if (value > m_Max) {
                holder.setVal(m_Max);
            }
        }
    }
    void dump() override
    {
        if constexpr (std::is_floating_point_v<T>) {
            os::printf("%s: m_Val=%g\n", m_name, double{m_Val.Get()});
        } else {
            os::printf("%s: m_Val=%u\n", m_name, static_cast<unsigned>(m_Val.Get()));
        }
    }
    void getVal(CADT& holder) override { holder.setVal(m_Val.Get()); }
    void setDefault() override { m_Val.Set(m_Default); }
    int getPtrDiff(unsigned char* base) const override { return PtrDiff(m_Val.Address(), base); }

    T getVal() const { return m_Val.Get(); }
    operator T() const { return m_Val.Get(); }
    TKWParamNumber& operator=(T value)
    {
        m_Val.Set(value);
        return *this;
    }
    bool operator==(const TKWParamNumber& other) const { return getVal() == other.getVal(); }

protected:
    TKWParamNumber(const char* name, Ref<T> value, T def, T min, T max)
        : m_Val(value), m_Default(def), m_Min(min), m_Max(max), m_name(name)
    {
    }

    T Clamped(T value) const { return value < m_Min ? m_Min : (value > m_Max ? m_Max : value); }

    Ref<T> m_Val;
    T m_Default;
    T m_Min;
    T m_Max;

private:
    const char* m_name;
};

class CKWParamFloat : public TKWParamNumber<float>
{
public:
    CKWParamFloat(Ref<float> value, float def, float min, float max)
        : TKWParamNumber("CKWParamFloat", value, def, min, max)
    {
    }

    int actuate(CVideoObjectMsg& msg) override;
};

class CKWParamUInt32 : public TKWParamNumber<std::uint32_t>
{
public:
    CKWParamUInt32(Ref<std::uint32_t> value, std::uint32_t def, std::uint32_t min, std::uint32_t max)
        : TKWParamNumber("CKWParamUInt32", value, def, min, max)
    {
    }

    int actuate(CVideoObjectMsg& msg) override;
};

class CKWParamUInt16 : public TKWParamNumber<std::uint16_t>
{
public:
    CKWParamUInt16(Ref<std::uint16_t> value, std::uint16_t def, std::uint16_t min, std::uint16_t max,
                   bool wrap)
        : TKWParamNumber("CKWParamUInt16", value, def, min, max), m_Wrap(wrap)
    {
    }

    int actuate(CVideoObjectMsg& msg) override;

private:
    bool m_Wrap;
};

class CKWParamByteEnum : public TKWParamNumber<std::uint8_t>
{
public:
    // The wrap flag is kept for the tables' sake; a step past the top starts again at the first value.
    CKWParamByteEnum(Ref<std::uint8_t> value, std::uint8_t def, std::uint8_t min, std::uint8_t max, bool wrap)
        : TKWParamNumber("CKWParamByteEnum", value, def, min, max), m_Wrap(wrap)
    {
    }

    int actuate(CVideoObjectMsg& msg) override;
    void setValC(CADT& holder) override;

protected:
    // The value byte is the first argument byte, or the second for the variant with a leading byte.
    int Apply(const CVideoObjectMsg& msg, std::size_t skip);

    bool m_Wrap;
};

// The same with one byte before the value.
class CKWParamByteEnum1 : public CKWParamByteEnum
{
public:
    using CKWParamByteEnum::CKWParamByteEnum;
    using CKWParamByteEnum::operator=;

    int actuate(CVideoObjectMsg& msg) override { return Apply(msg, 1); }
};

// An on/off byte. It keeps the byte as sent (5 stays 5) and answers it in 32 bits; a step toggles.
class CKWParamBool : public CKWParam
{
public:
    CKWParamBool(Ref<std::uint8_t> value, bool def) : m_Val(value), m_Default(def) {}

    int actuate(CVideoObjectMsg& msg) override;
    int check(CVideoObjectMsg& /*msg*/) override { return KWP_DONE; }
    int feedback(CVideoObjectMsg& msg, _TCmdDestObj& dest) override;
    int drive(CVideoObjectMsg& /*msg*/) override { return KWP_DONE; }
    void setVal(CADT& holder) override;
    void setValC(CADT& holder) override { setVal(holder); }
    void getVal(CADT& holder) override { holder.setVal(m_Val.Get()); }
    void setDefault() override { m_Val.Set(m_Default ? 1 : 0); }
    void dump() override;
    int getPtrDiff(unsigned char* base) const override { return PtrDiff(m_Val.Address(), base); }

    // Not 0.
    bool getVal() const { return m_Val.Get() != 0; }
    operator bool() const { return getVal(); }
    CKWParamBool& operator=(bool value)
    {
        m_Val.Set(value ? 1 : 0);
        return *this;
    }
    bool operator==(bool value) const { return getVal() == value; }

protected:
    // 1 becomes 0, anything else 1.
    void Toggle() { m_Val.Set(m_Val.Get() == 1 ? 0 : 1); }

    Ref<std::uint8_t> m_Val;
    bool m_Default;
};

// The same with one byte before the value, and stored as 0 or 1.
class CKWParamBool1 : public CKWParamBool
{
public:
    using CKWParamBool::CKWParamBool;
    using CKWParamBool::operator=;

    int actuate(CVideoObjectMsg& msg) override;
};

// An operation with an on/off operand: the owner carries it out, whatever the class.
class CKWParamOpByBool : public CKWParamBool
{
public:
    using CKWParamBool::CKWParamBool;
    using CKWParamBool::operator=;

    int actuate(CVideoObjectMsg& msg) override;
    void dump() override;
};

// An operation code, held here until the owner carries it out.
class CKWParamOpByMode : public CKWParam
{
public:
    explicit CKWParamOpByMode(int initial) : m_Val(initial) {}

    int actuate(CVideoObjectMsg& msg) override;
    int check(CVideoObjectMsg& /*msg*/) override { return KWP_DONE; }
    int feedback(CVideoObjectMsg& /*msg*/, _TCmdDestObj& /*dest*/) override { return KWP_OWNER_OPERATION; }
    int drive(CVideoObjectMsg& /*msg*/) override { return KWP_DONE; }
    void dump() override;

    operator int() const { return m_Val; }

private:
    std::int32_t m_Val;
};

// A whole record, which the timelines keep as one snapshot; the owner answers the keyword.
class CKWParamSnapshot : public CKWParam
{
public:
    CKWParamSnapshot(std::uint8_t* data, std::int16_t size) : m_pData(data), m_Size(size) {}

    int actuate(CVideoObjectMsg& /*msg*/) override { return KWP_OWNER_OPERATION; }
    int check(CVideoObjectMsg& msg) override;
    int feedback(CVideoObjectMsg& /*msg*/, _TCmdDestObj& /*dest*/) override { return KWP_OWNER_OPERATION; }
    int drive(CVideoObjectMsg& /*msg*/) override { return KWP_OWNER_HANDLER; }
    void setVal(CADTBuf& holder) override;
    void setValC(CADTBuf& /*holder*/) override {}
    void getVal(CADTBuf& holder) override { holder.setBuf(m_pData, m_Size); }
    void setDefault() override {}
    void dump() override;
    int getPtrDiff(unsigned char* /*base*/) const override { return 0; }

    // Runs after the timelines have copied a snapshot in: the bytes come from a file, so the owner checks
    // them.
    void SetAfterCopy(std::function<void()> afterCopy) { m_afterCopy = std::move(afterCopy); }

private:
    std::uint8_t* m_pData;
    std::int16_t m_Size;
    std::function<void()> m_afterCopy;
};

// A keyword whose first argument byte selects one of a group; the owner applies, checks and answers it.
class CKWParamIndexed : public CKWParam
{
public:
    CKWParamIndexed(std::int16_t items, std::int16_t size, const void* values)
        : m_NumItems(items), m_pVals(values), m_Size(size)
    {
    }

    int actuate(CVideoObjectMsg& /*msg*/) override { return KWP_OWNER_HANDLER; }
    int check(CVideoObjectMsg& /*msg*/) override { return KWP_OWNER_HANDLER; }
    int feedback(CVideoObjectMsg& /*msg*/, _TCmdDestObj& /*dest*/) override { return KWP_OWNER_HANDLER; }
    int drive(CVideoObjectMsg& /*msg*/) override { return KWP_DONE; }
    void setDefault() override {}
    void dump() override;

private:
    std::int16_t m_NumItems;
    const void* m_pVals;  // for the dump only
    std::int16_t m_Size;
};

}  // namespace mixer
