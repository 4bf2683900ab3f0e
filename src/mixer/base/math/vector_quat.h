// A rotation as a quaternion (x, y, z, w), with what a smooth path through a series of key orientations
// needs.
#pragma once

#include "mixer/base/math/vector.h"

namespace mixer {

class CVectorQuat : public CVectorF4
{
public:
    // No rotation.
    constexpr CVectorQuat() : CVectorF4(0, 0, 0, 1) {}
    constexpr CVectorQuat(float x, float y, float z, float w) : CVectorF4(x, y, z, w) {}
    constexpr CVectorQuat(float w, const CVectorF3& v) : CVectorF4(v[0], v[1], v[2], w) {}
    constexpr explicit CVectorQuat(const CVectorF4& components) : CVectorF4(components) {}

    CVectorQuat operator+(const CVectorQuat& q) const { return CVectorQuat(CVectorF4::operator+(q)); }
    CVectorQuat operator-(const CVectorQuat& q) const { return CVectorQuat(CVectorF4::operator-(q)); }
    CVectorQuat operator*(float factor) const { return CVectorQuat(CVectorF4::operator*(factor)); }
    CVectorQuat operator-() const { return *this * -1.0F; }

    // The rotation q followed by this one.
    CVectorQuat operator*(const CVectorQuat& q) const;

    // Of unit length; zero becomes no rotation. normalize says whether it changed anything.
    CVectorQuat norm() const;
    bool normalize();

    void setIdent() { *this = {}; }
    void setDefault() { setIdent(); }

    // In radians.
    void setFromEulerXRot(float angle) { SetRotation({1, 0, 0}, angle); }
    void setFromEulerYRot(float angle) { SetRotation({0, 1, 0}, angle); }
    void setFromEulerZRot(float angle) { SetRotation({0, 0, 1}, angle); }

    // From p (t = 0) to q (t = 1) along the shorter arc, with `spin` extra half turns on the sphere.
    void setToSlerp(const CVectorQuat& p, const CVectorQuat& q, float t, int spin);

    // The same along the arc whose angle is known.
    void setToSlerp(float omega, const CVectorQuat& p, const CVectorQuat& q, float t, int spin);

    // This one reflected through q, and the one half-way to q.
    CVectorQuat quatDouble(const CVectorQuat& q) const { return q * (2 * (*this % q)) - *this; }
    CVectorQuat quatBisect(const CVectorQuat& q) const { return (*this + q).norm(); }

    // The control points with which a path leaves and reaches this key in one direction.
    CVectorQuat calcOutgoingCntrlQuat(const CVectorQuat& prev, const CVectorQuat& next) const;
    CVectorQuat calcIncomingCntrlQuat(const CVectorQuat& outgoing) const
    {
        return outgoing.quatDouble(*this);
    }

private:
    CVectorF3 VectorPart() const { return {(*this)[0], (*this)[1], (*this)[2]}; }
    float ScalarPart() const { return (*this)[3]; }
    void SetRotation(const CVectorF3& axis, float angle);
};

}  // namespace mixer
