/*
 * Holds a 4 x 4 matrix of doubles row by row, with products, inversion and console output. Callers
 * of the element methods and printRow count rows and columns from 1, while the arithmetic uses At,
 * which counts from 0. Determinant and inverse work on rows and columns 1, 2 and 4 only, so the
 * third row and column do not affect them.
 */
#include "mixer/video/transform/calc/te_matrix4x4.h"

#include "mixer/video/transform/calc/te_ll.h"

#include "platform/io/console.h"
#include <cmath>

namespace mixer {

namespace {

// An absolute limit, so strong shrinking counts as singular too: scales of 0.0005 in x and y with
// a last element of 1 give 2.5e-7, which becomes 0.
constexpr double kSingular = 1e-6;

bool InRange(int index)
{
    return index >= 1 && index <= 4;
}

}  // namespace

cTEMatrix4x4::cTEMatrix4x4(double e11, double e12, double e13, double e14, double e21, double e22, double e23,
                           double e24, double e31, double e32, double e33, double e34, double e41, double e42,
                           double e43, double e44)
    : m_elements{e11, e12, e13, e14, e21, e22, e23, e24, e31, e32, e33, e34, e41, e42, e43, e44}
{
}

void cTEMatrix4x4::setElement(int row, int column, double value)
{
    if (InRange(row) && InRange(column)) {
        At(row - 1, column - 1) = value;
    }
}

// An index out of range reads as 0.0, which a caller cannot tell from a stored zero; setElement
// ignores such an index silently.
double cTEMatrix4x4::elementValue(int row, int column) const
{
    return InRange(row) && InRange(column) ? At(row - 1, column - 1) : 0.0;
}

void cTEMatrix4x4::setAllElements(double e11, double e12, double e13, double e14, double e21, double e22,
                                  double e23, double e24, double e31, double e32, double e33, double e34,
                                  double e41, double e42, double e43, double e44)
{
    m_elements = {e11, e12, e13, e14, e21, e22, e23, e24, e31, e32, e33, e34, e41, e42, e43, e44};
}

void cTEMatrix4x4::getAllElements(CTELL& record) const
{
    record.mMatrix.m = m_elements;
}

// Rows of this matrix meet columns of b, so with column vectors b acts first. The sum goes into a
// separate result, which lets either operand be assigned from it.
cTEMatrix4x4 cTEMatrix4x4::operator*(const cTEMatrix4x4& b) const
{
    cTEMatrix4x4 result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += At(row, k) * b.At(k, column);
            }
            result.At(row, column) = sum;
        }
    }
    return result;
}

// Expands along the first row of the 3 x 3 matrix left without the third row and column. Small
// values are returned as exactly 0.0, which invert relies on for its comparison.
double cTEMatrix4x4::determinant() const
{
    const double d = At(0, 0) * (At(1, 1) * At(3, 3) - At(1, 3) * At(3, 1)) -
                     At(0, 1) * (At(1, 0) * At(3, 3) - At(1, 3) * At(3, 0)) +
                     At(0, 3) * (At(1, 0) * At(3, 1) - At(1, 1) * At(3, 0));
    return std::fabs(d) < kSingular ? 0.0 : d;
}

void cTEMatrix4x4::invert(cTEMatrix4x4& out) const
{
    // Built aside, so that a matrix may be inverted into itself.
    const double d = determinant();
    cTEMatrix4x4 result;
    // A singular matrix yields a default-constructed one and no error, so a caller that must know
    // has to ask determinant first.
    if (d == 0.0) {
        out = result;
        return;
    }
    // Each element is a cofactor in transposed position over the determinant; the third row and
    // column keep their default-constructed values.
    result.At(0, 0) = (At(1, 1) * At(3, 3) - At(1, 3) * At(3, 1)) / d;
    result.At(0, 1) = (At(0, 3) * At(3, 1) - At(0, 1) * At(3, 3)) / d;
    result.At(0, 3) = (At(0, 1) * At(1, 3) - At(0, 3) * At(1, 1)) / d;
    result.At(1, 0) = (At(1, 3) * At(3, 0) - At(1, 0) * At(3, 3)) / d;
    result.At(1, 1) = (At(0, 0) * At(3, 3) - At(0, 3) * At(3, 0)) / d;
    result.At(1, 3) = (At(0, 3) * At(1, 0) - At(0, 0) * At(1, 3)) / d;
    result.At(3, 0) = (At(1, 0) * At(3, 1) - At(1, 1) * At(3, 0)) / d;
    result.At(3, 1) = (At(0, 1) * At(3, 0) - At(0, 0) * At(3, 1)) / d;
    result.At(3, 3) = (At(0, 0) * At(1, 1) - At(0, 1) * At(1, 0)) / d;
    out = result;
}

void cTEMatrix4x4::print() const
{
    for (int row = 1; row <= 4; ++row) {
        printRow(row);
    }
}

void cTEMatrix4x4::printRow(int row) const
{
    if (!InRange(row)) {
        return;
    }
    for (int column = 0; column < 4; ++column) {
        // The space flag reserves a place for the sign, so positive and negative numbers line up.
        os::printf("% 11f ", At(row - 1, column));
    }
    os::printf("\n");
}

}  // namespace mixer
