// The 4 x 4 double matrices of the transform calculation. Row-major, element (row i, column j) at 4i + j from
// 0; points are column vectors, so a translation stands in the last column and A * B applies B first. Angles
// are in turns. Each elementary matrix multiplies from its own few elements, as cheaply as its shape allows.
// Plain values: no lock, no allocation.
#pragma once

#include <array>

namespace mixer {

class CMatrix4x4;

class CMatrix4x4Base
{
public:
    double& operator()(int row, int column) { return m_elements[Index(row, column)]; }
    double operator()(int row, int column) const { return m_elements[Index(row, column)]; }

    const std::array<double, 16>& Elements() const { return m_elements; }

    void SetIdentity();

protected:
    CMatrix4x4Base() { SetIdentity(); }

    static constexpr int Index(int row, int column) { return 4 * row + column; }

    std::array<double, 16> m_elements{};
};

// The full product a * b.
CMatrix4x4 tempMult(const CMatrix4x4Base& a, const CMatrix4x4Base& b);

class CMatrix4x4 : public CMatrix4x4Base
{
public:
    CMatrix4x4() = default;

    CMatrix4x4 operator*(const CMatrix4x4Base& b) const;
};

class CMatrix4x4Translate : public CMatrix4x4Base
{
public:
    CMatrix4x4Translate() = default;
    CMatrix4x4Translate(double x, double y, double z) { setTranslate(x, y, z); }

    void setTranslate(double x, double y, double z);
    double x() const { return (*this)(0, 3); }
    double y() const { return (*this)(1, 3); }
    double z() const { return (*this)(2, 3); }

    CMatrix4x4 operator*(const CMatrix4x4Base& b) const;
};

class CMatrix4x4Scale : public CMatrix4x4Base
{
public:
    CMatrix4x4Scale() = default;
    CMatrix4x4Scale(double x, double y, double z) { setScale(x, y, z); }

    void setScale(double x, double y, double z);

    CMatrix4x4 operator*(const CMatrix4x4Base& b) const;
};

class CMatrix4x4SkewXY : public CMatrix4x4Base
{
public:
    CMatrix4x4SkewXY() = default;
    CMatrix4x4SkewXY(double a, double b) { setSkew(a, b); }

    void setSkew(double a, double b);

    CMatrix4x4 operator*(const CMatrix4x4Base& m) const;
};

// A rotation about x by x turns after one about z by z, then one about y by y: Yrot(y) * Xrot(x) * Zrot(z).
class CMatrix4x4Spin : public CMatrix4x4Base
{
public:
    CMatrix4x4Spin() = default;
    CMatrix4x4Spin(double x, double y, double z) { setSpin(x, y, z); }

    void setSpin(double x, double y, double z);

    CMatrix4x4 operator*(const CMatrix4x4Base& m) const;
};

// A central projection with the eye 1/pz in front of the screen, shifted by px and py; it drops z.
class CMatrix4x4Perspective : public CMatrix4x4Base
{
public:
    CMatrix4x4Perspective() = default;
    CMatrix4x4Perspective(double px, double py, double pz) { setPerspective(px, py, pz); }

    // Leaves the matrix as it was for pz <= 0.
    void setPerspective(double px, double py, double pz);

    CMatrix4x4 operator*(const CMatrix4x4Base& m) const;
};

// The rotation of a quaternion (x, y, z, w), w the scalar part, normalised when it is not nearly a unit.
class CMatrix4x4Rotate : public CMatrix4x4Base
{
public:
    CMatrix4x4Rotate() = default;

    void setRotate(double x, double y, double z, double w);

    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }

    CMatrix4x4 operator*(const CMatrix4x4Base& m) const;

private:
    bool m_changed = false;
};

// The matrix of a result record: 16 doubles, the identity when new.
struct CMat4x4
{
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    double& operator()(int row, int column) { return m[static_cast<std::size_t>(4 * row + column)]; }
    double operator()(int row, int column) const { return m[static_cast<std::size_t>(4 * row + column)]; }
};

}  // namespace mixer
