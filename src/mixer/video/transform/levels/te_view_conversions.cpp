// How a level keeps its two forms of rotation (the quaternion and the panel's Euler angles) and its working
// and view locates consistent, with the matrices that the calculation deposits each field.
#include "mixer/video/transform/levels/te_common_vid_obj.h"

#include <cmath>
#include <numbers>

namespace mixer {
namespace {

using std::numbers::pi;

// Negating z converts between the panel's frame and the calculation's frame. The same function
// serves both directions, since flipping twice gives the vector back.
CVectorF3 Flip(const CVectorF3& v)
{
    return {v[0], v[1], -v[2]};
}

CVectorF3 Flip(const LeVectorF3& v)
{
    return {v[0].Get(), v[1].Get(), -v[2].Get()};
}

}  // namespace

// Does nothing unless the Euler angles were set since the last call. A rotation changed by
// increments therefore stays in the quaternion, without a rounding trip through the angles.
void CTECommonVidObj::convertEulersToQuat()
{
    if (!mRotateEulerIsChanged) {
        return;
    }
    // The angles count in whole turns, and these are half angles. hx, from E0, belongs to the y
    // turn and hy, from E1, to the x turn: E0 = 0.25 with the others 0 gives the quaternion (0,
    // 0.7071, 0, 0.7071), scalar last.
    const double hx = pi * double{mRotateEuler[0]};
    const double hy = -pi * double{mRotateEuler[1]};
    const double hz = -pi * double{mRotateEuler[2]};
    const auto cx = static_cast<float>(std::cos(hx));
    const auto sx = static_cast<float>(std::sin(hx));
    const auto cy = static_cast<float>(std::cos(hy));
    const auto sy = static_cast<float>(std::sin(hy));
    const auto cz = static_cast<float>(std::cos(hz));
    const auto sz = static_cast<float>(std::sin(hz));
    // qY(2 pi E0) * qX(-2 pi E1) * qZ(-2 pi E2).
    LeQuat& rotate = m_pStateData->mBasic.mRotate;
    rotate[0] = cx * sy * cz + sx * cy * sz;
    rotate[1] = sx * cy * cz - cx * sy * sz;
    rotate[2] = cx * cy * sz - sx * sy * cz;
    rotate[3] = cx * cy * cz + sx * sy * sz;
    mRotateEulerIsChanged = false;
}

void CTECommonVidObj::updateEulers()
{
    if (!mRefData.mRotateMatrixChanged) {
        return;
    }
    const CMatrixF3x3& r = mRefData.mRotateMatrix;
    const double s = -double{r[1][2]};
    // The strict bounds also keep asin away from a sine that rounding has taken past 1.
    if (s > -1.0 && s < 1.0) {
        const auto a = static_cast<float>(std::asin(s));
        const auto b = static_cast<float>(std::atan2(double{r[0][2]}, double{r[2][2]}));
        const auto c = static_cast<float>(std::atan2(double{r[1][0]}, double{r[1][1]}));
        // Every rotation has a second set of angles, with the x turn mirrored and the other two
        // half a turn away. The set with the smaller sum is shown: a = 0.1, b = c = 3 sums to 6.1,
        // its twin 3.04, -0.14, -0.14 to about 3.32, so the twin wins.
        const double a2 = a >= 0 ? pi - a : -pi - a;
        const double b2 = b >= 0 ? b - pi : b + pi;
        const double c2 = c >= 0 ? c - pi : c + pi;
        const double first = std::abs(double{a}) + std::abs(double{b}) + std::abs(double{c});
        const double second = std::abs(a2) + std::abs(b2) + std::abs(c2);
        const double turn = 2 * pi;
        if (second < first) {
            mRotateEuler = {static_cast<float>(b2 / turn), static_cast<float>(-a2 / turn),
                            static_cast<float>(-c2 / turn)};
        } else {
            mRotateEuler = {static_cast<float>(b / turn), static_cast<float>(-a / turn),
                            static_cast<float>(-c / turn)};
        }
    } else {
        // A quarter turn about x: only the sum of the y and z turns is known, so it all goes to z. With E0 =
        // 0 and E1 = -s/4 the matrix leaves r00 = cos and r01 = -sin of the z turn.
        const double quarter = s >= 1.0 ? -0.25 : 0.25;
        const double zTurn = std::atan2(-double{r[0][1]}, double{r[0][0]});
        mRotateEuler = {0.0F, static_cast<float>(quarter), static_cast<float>(-zTurn / (2 * pi))};
    }
    // mRotateEulerIsChanged is not raised here, so angles derived from the matrix are not
    // converted back into the quaternion.
    Store(m_pStateData->mRotateTarget, RotateEuler());
    mRefData.mRotateMatrixChanged = false;
}

// Gives the locate shift that keeps the picture still when the axis moves from a to b. It relies
// on mSpinRotateInverse from an earlier step.
CVectorF3 CTECommonVidObj::calcTranslationDueToAxisChange(const CVectorF3& a, const CVectorF3& b) const
{
    const CVectorF3 d = a - b;
    return mSpinRotateInverse * d - d;
}

void CTECommonVidObj::convertSourceTargetLocateToWBLocate()
{
    CTEBasicDataPlusUserView& view = *m_pStateData;
    CTEBasicData& basic = view.mBasic;
    const CMatrixF3x3& a = mRefData.mSpinRotateMatrix;
    const CMatrixF3x3& l = mRefData.mSpinRotateSizeMatrix;
    const bool lSingular = mRefData.mSpinRotateSizeInverse.determinantWasZero();

    // A new target locate wins over a new source locate, as both describe the same working value;
    // it clears both flags. The formula solves target = locate + axis - A * axis for the locate.
    if (mLocateTargetChanged) {
        mSpinRotateInverse.inverse(a);
        const CVectorF3 axis = Flip(basic.mLocateAxis);
        Store(basic.mLocate, Flip(Flip(view.mLocateTarget) - axis + a * axis));
        mLocateTargetChanged = false;
        mLocateSourceChanged = false;
    }
    if (mLocateSourceChanged) {
        mSpinRotateInverse.inverse(a);
        // With a singular matrix, as at size zero, a source locate has no usable place on the
        // target side, so the working locate stays and the request is dropped.
        if (!lSingular) {
            const CVectorF3 axis = Flip(basic.mLocateAxis);
            Store(basic.mLocate, Flip(l * Flip(view.mLocateSource) + a * axis - axis));
        }
        mLocateSourceChanged = false;
    }
    // Moving the axis must not move the picture, so the locate makes up for it. With a half turn
    // about z, locate and axis 0 and a new axis target x = 1, d is -1, delta 2, the locate 2 and
    // the axis -1; the target locate is still 0.
    if (mLocateAxisTargetChanged) {
        mSpinRotateInverse.inverse(a);
        const CVectorF3 axis = Flip(basic.mLocateAxis);
        const CVectorF3 d = axis - Flip(ToVector(view.mLocateAxisTarget) - ToVector(basic.mLocate));
        const CVectorF3 delta = mSpinRotateInverse * d - d;
        Store(basic.mLocate, Flip(Flip(basic.mLocate) + delta));
        // Must follow the store above, since the axis is measured from the new locate.
        Store(basic.mLocateAxis, ToVector(view.mLocateAxisTarget) - ToVector(basic.mLocate));
        mLocateAxisTargetChanged = false;
        mLocateAxisSourceChanged = false;
    }
    if (mLocateAxisSourceChanged) {
        // n is the wanted axis on the target side, in the flipped frame. From here the
        // compensation is the same as for an axis target.
        const CVectorF3 n = Flip(view.mLocateTarget) + l * Flip(view.mLocateAxisSource);
        const CVectorF3 d = Flip(view.mLocateAxisTarget) - n;
        const CVectorF3 delta = mSpinRotateInverse * d - d;
        Store(basic.mLocate, Flip(Flip(basic.mLocate) + delta));
        Store(basic.mLocateAxis, Flip(n) - ToVector(basic.mLocate));
        mLocateAxisSourceChanged = false;
    }
}

}  // namespace mixer
