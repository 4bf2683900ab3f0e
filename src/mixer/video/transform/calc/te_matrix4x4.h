// The keyer's 4 x 4 double matrix: elements addressed from 1, zero when new. It inverts only the x, y and w
// part of a transform (rows and columns 1, 2 and 4), which is all that a flat picture's inverse needs: the
// hardware evaluates W, X and Y planes per output pixel. Plain value; no lock.
#pragma once

#include <array>

namespace mixer {

struct CTELL;

class cTEMatrix4x4
{
public:
    cTEMatrix4x4() = default;
    cTEMatrix4x4(double e11, double e12, double e13, double e14, double e21, double e22, double e23,
                 double e24, double e31, double e32, double e33, double e34, double e41, double e42,
                 double e43, double e44);
    explicit cTEMatrix4x4(const std::array<double, 16>& elements) : m_elements(elements) {}

    // Rows and columns from 1 to 4; outside that the set does nothing and the value is 0.
    void setElement(int row, int column, double value);
    double elementValue(int row, int column) const;

    void setAllElements(double e11, double e12, double e13, double e14, double e21, double e22, double e23,
                        double e24, double e31, double e32, double e33, double e34, double e41, double e42,
                        double e43, double e44);
    void getAllElements(CTELL& record) const;
    const std::array<double, 16>& Elements() const { return m_elements; }

    cTEMatrix4x4 operator*(const cTEMatrix4x4& b) const;

    // Of the x, y, w part; below 1e-6 in size it counts as 0.
    double determinant() const;
    // The inverse of the x, y, w part, the z row and column zero; all zero for a singular matrix.
    void invert(cTEMatrix4x4& out) const;

    void print() const;
    void printRow(int row) const;

private:
    double At(int row, int column) const { return m_elements[static_cast<std::size_t>(4 * row + column)]; }
    double& At(int row, int column) { return m_elements[static_cast<std::size_t>(4 * row + column)]; }

    std::array<double, 16> m_elements{};
};

// The keyer's working matrix.
class cBoardTEMatrix : public cTEMatrix4x4
{
public:
    using cTEMatrix4x4::cTEMatrix4x4;
    cBoardTEMatrix() = default;
    cBoardTEMatrix(const cTEMatrix4x4& other) : cTEMatrix4x4(other) {}
};

}  // namespace mixer
