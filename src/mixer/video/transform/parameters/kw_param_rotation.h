// The rotation of a transform level, stored as a unit quaternion, and the path record of one of its paths.
// Panels turn a rotation only by relative steps about x, y and z; absolute orientations come through the
// source and target views. A path parameter knows the keyword it serves, so that the timelines can mark it
// when they change the record.
#pragma once

#include "mixer/core/actuation/value_ref.h"
#include "mixer/video/transform/parameters/kw_param.h"
#include "mixer/video/transform/records/te_vectors.h"
#include "mixer/video/transform/records/tl_path_tcb.h"

namespace mixer {

class CKWParamQuaternion : public CKWParam
{
public:
    CKWParamQuaternion(ArrayRef<float> value, std::uint8_t indexBase) : m_Val(value), m_IndexBase(indexBase)
    {
    }

    // A step about y (index 1), x (2) or z (3), in 1/1024 radian, the step applied after the rotation.
    int actuate(CVideoObjectMsg& msg) override;
    // The same in source space: the index one higher, the step applied before the rotation.
    int actuateSource(CVideoObjectMsg& msg);
    // Brings the rotation back to unit length.
    int check(CVideoObjectMsg& msg) override;
    // Panels see the rotation through the views.
    int feedback(CVideoObjectMsg& /*msg*/, _TCmdDestObj& /*dest*/) override { return KWP_DONE; }
    int drive(CVideoObjectMsg& /*msg*/) override { return KWP_DONE; }
    void setVal(CADTMulti& holder) override;
    void setValC(CADTMulti& holder) override;
    void getVal(CADTMulti& holder) override { holder.setVal(getVal()); }
    void setDefault() override { Store(CVectorQuat()); }
    void dump() override;
    int getPtrDiff(unsigned char* base) const override { return PtrDiff(m_Val.Address(), base); }

    CVectorQuat getVal() const;
    operator CVectorQuat() const { return getVal(); }
    CKWParamQuaternion& operator=(const CVectorQuat& value)
    {
        Store(value);
        return *this;
    }
    bool operator==(const CKWParamQuaternion& other) const { return getVal() == other.getVal(); }

    // An angle in turns wrapped by whole turns into -0.5 .. 0.5, and kept just inside those ends.
    static float constrainQuatInput(float v);

private:
    int Step(CVideoObjectMsg& msg, int index, bool before);
    void Store(const CVectorQuat& value);

    ArrayRef<float> m_Val;
    std::uint8_t m_IndexBase;
};

// Which field of a path record a message addresses; 17 to 21 also go to the other paths of a group.
enum eTLPathParamIndex : std::uint8_t
{
    kPathAll = 0,
    kPathTension = 1,
    kPathContinuity = 2,
    kPathBias = 3,
    kPathType = 4,
    kPathHold = 5,
    kPathGroupOffset = 16,
    kPathGroupTension = 17,
    kPathGroupHold = 21,
    kPathIndexEnd = 22,
};

class CKWParamPathTCB : public CKWParam
{
public:
    CKWParamPathTCB(CTLPathTCB& path, std::uint8_t keyword) : m_Val(path), m_KW(keyword) {}

    int actuate(CVideoObjectMsg& msg) override;
    int check(CVideoObjectMsg& msg) override;
    int feedback(CVideoObjectMsg& msg, _TCmdDestObj& dest) override;
    int drive(CVideoObjectMsg& /*msg*/) override { return KWP_DONE; }
    void setVal(CADTMulti& holder) override { holder.getVal(m_Val); }
    void setValC(CADTMulti& holder) override;
    void getVal(CADTMulti& holder) override { holder.setVal(m_Val); }
    void setDefault() override { m_Val.setFactoryDefaults(); }
    void dump() override;
    int getPtrDiff(unsigned char* base) const override { return PtrDiff(&m_Val, base); }

    std::uint8_t getKW() const { return m_KW; }

    const CTLPathTCB& getVal() const { return m_Val; }
    operator CTLPathTCB() const { return m_Val; }
    CKWParamPathTCB& operator=(const CTLPathTCB& path)
    {
        m_Val = path;
        return *this;
    }
    bool operator==(const CKWParamPathTCB& other) const { return m_Val == other.m_Val; }

private:
    CTLPathTCB& m_Val;  // a record of alignment 1 in the owner's state
    std::uint8_t m_KW;
};

}  // namespace mixer
