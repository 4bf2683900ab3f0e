// The bindings of the continuous transform parameters, each with a path of its own: a float or a vector of
// 2 to 4 floats follows a cubic Hermite curve between keyframes, a rotation a spherical Bézier curve. Each
// keyframe keeps the value, the incoming and outgoing derivatives (or control rotations) computed from its
// neighbours, and the path (tension, continuity, bias, type, hold). A run can also be played relative to the
// live value: the zero point remembers how far it lay from the keyframe where the run started.
#pragma once

#include "mixer/base/math/vector_quat.h"
#include "mixer/video/transform/records/tl_path_tcb.h"
#include "mixer/video/transform/timelines/bindings/tl_bind.h"

#include <array>

namespace mixer {

// The bytes of one keyframe: N values, N incoming and N outgoing derivatives, then the path.
template <int N>
struct TPathMemLayout
{
    static constexpr int kValue = 0;
    static constexpr int kIn = 4 * N;
    static constexpr int kOut = 8 * N;
    static constexpr int kPath = 12 * N;
    static constexpr int kSize = kPath + static_cast<int>(sizeof(CTLPathTCB));
};
using CFloat1XPathMem = TPathMemLayout<1>;
using CFloat2XPathMem = TPathMemLayout<2>;
using CFloat3XPathMem = TPathMemLayout<3>;
using CFloat4XPathMem = TPathMemLayout<4>;
using CFloatQuatPathMem = TPathMemLayout<4>;  // the incoming and outgoing control rotations for derivatives
static_assert(TPathMemLayout<1>::kSize == 26 && TPathMemLayout<2>::kSize == 38);
static_assert(TPathMemLayout<3>::kSize == 50 && TPathMemLayout<4>::kSize == 62);

template <int N>
class TTLBindFloatPath : public CTLBind
{
public:
    using Value = TVectorF<N>;
    using Layout = TPathMemLayout<N>;

    TTLBindFloatPath(const CTLDataID& id, CVideoObject* object, std::int16_t index, CKWParam* param,
                     CKWParamPathTCB* path);

    CTLBind* newCopy(const CTLBind* from) const override;
    void interpolate(const CInterpStatePayload& state) override;
    bool usesDerivatives() const override { return true; }
    void calcDerivatives(CCalcDerivPayload& payload) override;
    std::int32_t readPathTypeFromKeyframeData(const CCalcDerivPayload& payload) const override;
    bool compare(CTLSnapIF* snapshot) override;
    bool compareAndModify(const CKFModifyPayload& payload) override;
    void getKFValue(std::uint8_t* keyframe) override;
    void getSnapKFValue(std::uint8_t* keyframe, CTLSnapIF* snapshot) override;
    void calcZeroPoint(const std::uint8_t* keyframe) override;
    void showKFVal(const std::uint8_t* keyframe, std::int16_t size) const override;

private:
    static const char* Name();
    Value Live() const;
    void SetLive(const Value& value) const;
    // The value within the value parameter's limits.
    Value Limited(const Value& value) const;

    Value mZeroPoint;
};

using CTLBindFloatXWPath = TTLBindFloatPath<1>;
using CTLBindFloat2XWPath = TTLBindFloatPath<2>;
using CTLBindFloat3XWPath = TTLBindFloatPath<3>;
using CTLBindFloat4XWPath = TTLBindFloatPath<4>;

class CTLBindFloatQuatWPath final : public CTLBind
{
public:
    using Layout = CFloatQuatPathMem;

    CTLBindFloatQuatWPath(const CTLDataID& id, CVideoObject* object, std::int16_t index, CKWParam* param,
                          CKWParamPathTCB* path);

    CTLBind* newCopy(const CTLBind* from) const override;
    void interpolate(const CInterpStatePayload& state) override;
    bool usesDerivatives() const override { return true; }
    void calcDerivatives(CCalcDerivPayload& payload) override;
    std::int32_t readPathTypeFromKeyframeData(const CCalcDerivPayload& payload) const override;
    bool compare(CTLSnapIF* snapshot) override;
    bool compareAndModify(const CKFModifyPayload& payload) override;
    void getKFValue(std::uint8_t* keyframe) override;
    void getSnapKFValue(std::uint8_t* keyframe, CTLSnapIF* snapshot) override;
    void calcZeroPoint(const std::uint8_t* keyframe) override;
    void showKFVal(const std::uint8_t* keyframe, std::int16_t size) const override;

    // The control rotations of key q between prev and next, from its tension, continuity and bias.
    static void calcQuatDerivatives(const CVectorQuat& prev, const CVectorQuat& q, const CTLPathTCB& path,
                                    const CVectorQuat& next, CVectorQuat& in, CVectorQuat& out);
    // The point at t of the spherical Bézier curve p0 .. p3.
    static void interpQuatCurvedPath(CVectorQuat& result, const CVectorQuat& p0, const CVectorQuat& p1,
                                     const CVectorQuat& p2, const CVectorQuat& p3, float t);

private:
    CVectorQuat Live() const;
    void SetLive(const CVectorQuat& value) const;

    CVectorQuat mZeroPoint;
};

extern template class TTLBindFloatPath<1>;
extern template class TTLBindFloatPath<2>;
extern template class TTLBindFloatPath<3>;
extern template class TTLBindFloatPath<4>;

}  // namespace mixer
