// The bindings of plain values: a value that holds from keyframe to keyframe (bool, byte, 16 and 32 bits),
// a float that only edits carry over, a placeholder, and the snapshot binding that saves and restores the
// bound object's whole data block. Each keyframe keeps the value at the binding's offset in the machine's
// little-endian order; timeline files store those bytes as they are.
#pragma once

#include "mixer/video/transform/timelines/bindings/tl_bind.h"

namespace mixer {

// The bindings whose value steps to each keyframe's value at that keyframe and holds until the next.
template <typename T>
class TTLBindHeld : public CTLBind
{
public:
    void interpolate(const CInterpStatePayload& state) override;
    bool compare(CTLSnapIF* snapshot) override;
    bool compareAndModify(const CKFModifyPayload& payload) override;
    void getKFValue(std::uint8_t* keyframe) override;
    void getSnapKFValue(std::uint8_t* keyframe, CTLSnapIF* snapshot) override;
    void showKFVal(const std::uint8_t* keyframe, std::int16_t size) const override;

protected:
    TTLBindHeld(const CTLDataID& id, CVideoObject* object, std::int16_t index, eTLBindDataType type,
                CKWParam* param, const char* name, const char* label)
        : CTLBind(id, object, sizeof(T), index, type, param, nullptr), mName(name), mLabel(label)
    {
    }
    TTLBindHeld(const TTLBindHeld&) = default;

    T Live() const;
    void SetLive(T value) const;
    static T Read(const std::uint8_t* bytes);
    void Write(std::uint8_t* keyframe, T value) const;

private:
    const char* mName;
    const char* mLabel;
};

class CTLBindBool final : public TTLBindHeld<std::uint8_t>
{
public:
    CTLBindBool(const CTLDataID& id, CVideoObject* object, std::int16_t index, CKWParam* param)
        : TTLBindHeld(id, object, index, eTLBindDataType::kTLBoolType, param, "CTLBindBool", " bool ")
    {
    }
    CTLBind* newCopy(const CTLBind* from) const override;
};

class CTLBindByte final : public TTLBindHeld<std::uint8_t>
{
public:
    CTLBindByte(const CTLDataID& id, CVideoObject* object, std::int16_t index, CKWParam* param)
        : TTLBindHeld(id, object, index, eTLBindDataType::kTLByteType, param, "CTLBindByte", " TByte ")
    {
    }
    CTLBind* newCopy(const CTLBind* from) const override;
};

class CTLBindTUInt16 final : public TTLBindHeld<std::uint16_t>
{
public:
    CTLBindTUInt16(const CTLDataID& id, CVideoObject* object, std::int16_t index, CKWParam* param)
        : TTLBindHeld(id, object, index, eTLBindDataType::kTLUInt16Type, param, "CTLBindTUInt16",
                      " CTLBindTUInt16 ")
    {
    }
    CTLBind* newCopy(const CTLBind* from) const override;
};

class CTLBindTUInt32 final : public TTLBindHeld<std::uint32_t>
{
public:
    CTLBindTUInt32(const CTLDataID& id, CVideoObject* object, std::int16_t index, CKWParam* param)
        : TTLBindHeld(id, object, index, eTLBindDataType::kTLUInt32Type, param, "CTLBindTUInt32",
                      " CTLBindTUInt32 ")
    {
    }
    CTLBind* newCopy(const CTLBind* from) const override;
};

// A float that keyframes carry but that only edits change; a line never binds it.
class CTLBindFloat final : public CTLBind
{
public:
    CTLBindFloat(const CTLDataID& id, CVideoObject* object, std::int16_t index, CKWParam* param)
        : CTLBind(id, object, sizeof(float), index, eTLBindDataType::kTLFloatType, param, nullptr)
    {
    }
    CTLBind* newCopy(const CTLBind* from) const override;
    void interpolate(const CInterpStatePayload& state) override;
    bool compare(CTLSnapIF* snapshot) override;
    bool compareAndModify(const CKFModifyPayload& payload) override;
    void getKFValue(std::uint8_t* keyframe) override;
    void getSnapKFValue(std::uint8_t* keyframe, CTLSnapIF* snapshot) override;
    void showKFVal(const std::uint8_t* keyframe, std::int16_t size) const override;
};

class CTLBindVoid final : public CTLBind
{
public:
    CTLBindVoid(const CTLDataID& id, CVideoObject* object, std::int16_t index, CKWParam* param)
        : CTLBind(id, object, 0, index, eTLBindDataType::kTLVoidType, param, nullptr)
    {
    }
    CTLBindVoid(const CTLBindVoid& other);
    CTLBind* newCopy(const CTLBind* from) const override;
    void interpolate(const CInterpStatePayload& state) override;
    bool compare(CTLSnapIF* snapshot) override;
    bool compareAndModify(const CKFModifyPayload& payload) override;
    void get(CTLSnapIF* snapshot) override;
    void set(CTLSnapIF* snapshot) override;
    void getKFValue(std::uint8_t* keyframe) override;
    void getSnapKFValue(std::uint8_t* keyframe, CTLSnapIF* snapshot) override;
    void showKFVal(const std::uint8_t* keyframe, std::int16_t size) const override;
};

// Entry 0 of every level's list: the bound object's whole data block, keyword 0.
class CTLBindSnapshot final : public CTLBind
{
public:
    CTLBindSnapshot(const CTLDataID& id, CVideoObject* object, std::int16_t index, CKWParam* param)
        : CTLBind(id, object, 0, index, eTLBindDataType::kTLSnapshotType, param, nullptr)
    {
    }
    CTLBindSnapshot(const CTLBindSnapshot& other);
    CTLBind* newCopy(const CTLBind* from) const override;
    void get(CTLSnapIF* snapshot) override;
    void set(CTLSnapIF* snapshot) override;
};

}  // namespace mixer
