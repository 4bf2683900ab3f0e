// A 3 x 3 float matrix with an inverse, for the rotations, spins and sizes that the calculation hands to
// the transform objects for their source and target views. Rows are float vectors. An inverse of a singular
// matrix keeps the old elements and raises a flag that callers test. Plain value; no lock.
#pragma once

#include "mixer/base/math/vector.h"

#include <array>

namespace mixer {

class CMatrixF3x3Base
{
public:
    CVectorF3& operator[](short row) { return m_rows[static_cast<std::size_t>(row)]; }
    const CVectorF3& operator[](short row) const { return m_rows[static_cast<std::size_t>(row)]; }

    bool determinantWasZero() const { return m_determinantWasZero; }
    void setDeterminantWasZero(bool zero) { m_determinantWasZero = zero; }

    // The product with a column vector, each row summed from its first element on.
    CVectorF3 operator*(const CVectorF3& vector) const;

protected:
    CMatrixF3x3Base() = default;

    std::array<CVectorF3, 3> m_rows{CVectorF3{1, 0, 0}, CVectorF3{0, 1, 0}, CVectorF3{0, 0, 1}};
    bool m_determinantWasZero = false;
};

class CMatrixF3x3 : public CMatrixF3x3Base
{
public:
    CMatrixF3x3() = default;
    CMatrixF3x3(const CVectorF3& row0, const CVectorF3& row1, const CVectorF3& row2)
    {
        m_rows = {row0, row1, row2};
    }

    // This := the inverse of m; for a determinant of exactly 0 only the flag is set.
    CMatrixF3x3& inverse(const CMatrixF3x3& m);
};

float det2x2(float a, float b, float c, float d);
float det3x3(const CMatrixF3x3& m);
// out := the adjugate of in.
void adjoint(CMatrixF3x3& out, const CMatrixF3x3& in);

}  // namespace mixer
