#include "mixer/base/math/vector_quat.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mixer {
namespace {

using std::numbers::pi;

constexpr double kUnitTolerance = 0.000003;

}  // namespace

CVectorQuat CVectorQuat::operator*(const CVectorQuat& q) const
{
    const CVectorF3 pv = VectorPart();
    const CVectorF3 qv = q.VectorPart();
    return {ScalarPart() * q.ScalarPart() - pv % qv, (pv ^ qv) + qv * ScalarPart() + pv * q.ScalarPart()};
}

CVectorQuat CVectorQuat::norm() const
{
    CVectorQuat unit = *this;
    unit.normalize();
    return unit;
}

bool CVectorQuat::normalize()
{
    const double length = std::sqrt(double{*this % *this});
    if (std::abs(length - 1) <= kUnitTolerance) {
        return false;
    }
    *this = length == 0 ? CVectorQuat() : *this * static_cast<float>(1 / length);
    return true;
}

void CVectorQuat::SetRotation(const CVectorF3& axis, float angle)
{
    const double half = angle / 2.0;
    *this = {static_cast<float>(std::cos(half)), axis * static_cast<float>(std::sin(half))};
}

void CVectorQuat::setToSlerp(const CVectorQuat& p, const CVectorQuat& q, float t, int spin)
{
    const double cosine = std::clamp(p % q, -1.0F, 1.0F);
    if (cosine == -1) {
        // Opposite points are one and the same orientation, and no arc between them is the shorter.
        *this = p;
    } else if (cosine < 0) {
        setToSlerp(static_cast<float>(std::acos(cosine) - pi), p, -q, t, spin);
    } else {
        setToSlerp(static_cast<float>(std::acos(cosine)), p, q, t, spin);
    }
}

void CVectorQuat::setToSlerp(float omega, const CVectorQuat& p, const CVectorQuat& q, float t, int spin)
{
    if (omega == 0) {
        *this = q;
        return;
    }
    if (std::abs(omega) == static_cast<float>(pi)) {
        *this = p;
        return;
    }
    const double sine = std::sin(double{omega});
    const double phi = omega + spin * pi;
    *this = p * static_cast<float>(std::sin(omega - t * phi) / sine) +
            q * static_cast<float>(std::sin(t * phi) / sine);
}

CVectorQuat CVectorQuat::calcOutgoingCntrlQuat(const CVectorQuat& prev, const CVectorQuat& next) const
{
    CVectorQuat control;
    control.setToSlerp(*this, prev.quatDouble(*this).quatBisect(next), 1.0F / 3, 0);
    return control;
}

}  // namespace mixer
