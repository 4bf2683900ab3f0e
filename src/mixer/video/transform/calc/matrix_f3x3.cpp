/*
 * Multiplies and inverts 3 x 3 float matrices. The inverse is the adjugate, built from signed 2 x
 * 2 minors, divided by the determinant; both are finished before the first element is written, so
 * a matrix may be inverted into itself.
 */
#include "mixer/video/transform/calc/matrix_f3x3.h"

namespace mixer {

CVectorF3 CMatrixF3x3Base::operator*(const CVectorF3& vector) const
{
    CVectorF3 result;
    for (short row = 0; row < 3; ++row) {
        const CVectorF3& r = (*this)[row];
        result[row] = r[0] * vector[0] + r[1] * vector[1] + r[2] * vector[2];
    }
    return result;
}

float det2x2(float a, float b, float c, float d)
{
    return a * d - b * c;
}

float det3x3(const CMatrixF3x3& m)
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The two arguments must be different objects, because elements of in are still read after the
// first ones of out are written.
void adjoint(CMatrixF3x3& out, const CMatrixF3x3& in)
{
    // out(i, j) is the signed minor of in(j, i): the rows and columns other than j and i.
    for (short i = 0; i < 3; ++i) {
        for (short j = 0; j < 3; ++j) {
            // For i = 0, j = 1 this picks rows 0 and 2 and columns 1 and 2, and the odd sum 1
            // negates the minor.
            const short r0 = j == 0 ? 1 : 0;
            const short r1 = j == 2 ? 1 : 2;
            const short c0 = i == 0 ? 1 : 0;
            const short c1 = i == 2 ? 1 : 2;
            const float minor = det2x2(in[r0][c0], in[r0][c1], in[r1][c0], in[r1][c1]);
            out[i][j] = (i + j) % 2 == 0 ? minor : -minor;
        }
    }
}

CMatrixF3x3& CMatrixF3x3::inverse(const CMatrixF3x3& m)
{
    CMatrixF3x3 adjugate;
    adjoint(adjugate, m);
    const float d = det3x3(m);
    if (d == 0.0F) {
        m_determinantWasZero = true;
        return *this;
    }
    m_determinantWasZero = false;
    for (short i = 0; i < 3; ++i) {
        for (short j = 0; j < 3; ++j) {
            (*this)[i][j] = adjugate[i][j] / d;
        }
    }
    return *this;
}

}  // namespace mixer
