/*
 * Builds the cursor picture in memory as packed two-bit codes and hands it out word by word. Draw
 * rebuilds an image around a square of the given reach, while zBitmapCKCursor shares one image
 * with a fixed square. Both lay four strips around the glyph and then set the glyph itself. Since
 * pixels are or-ed in, the words must be zero before the strips go in.
 */
#include "mixer/video/keyer/drive/cursor_image.h"

#include <algorithm>

namespace mixer {
namespace {

constexpr unsigned kSquareCode = 3;
constexpr int kGlyphSize = 2 * CursorImage::kGlyphReach + 1;
constexpr int kGlyphLeft = CursorImage::kCentreX - CursorImage::kGlyphReach;
constexpr int kGlyphRight = CursorImage::kCentreX + CursorImage::kGlyphReach;
constexpr int kGlyphTop = CursorImage::kCentreY - CursorImage::kGlyphReach;
constexpr int kGlyphBottom = CursorImage::kCentreY + CursorImage::kGlyphReach;

// clang-format off
constexpr std::uint8_t cursorData[kGlyphSize][kGlyphSize]{
    {3, 3, 3, 3, 2, 2, 2, 3, 3, 3, 3},
    {3, 3, 3, 3, 2, 2, 2, 1, 3, 3, 3},
    {3, 3, 3, 3, 2, 2, 2, 1, 3, 3, 3},
    {3, 3, 3, 3, 2, 2, 2, 1, 3, 3, 3},
    {2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 2},
    {2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 2},
    {2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 2},
    {3, 1, 1, 1, 2, 2, 2, 3, 1, 1, 1},
    {3, 3, 3, 3, 2, 2, 2, 1, 3, 3, 3},
    {3, 3, 3, 3, 2, 2, 2, 1, 3, 3, 3},
    {3, 3, 3, 3, 2, 2, 2, 1, 3, 3, 3},
};
// clang-format on

}  // namespace

// Codes are or-ed, so where the square overlaps the cross-hairs it wins.
void CursorImage::SetPixel(int x, int y, unsigned code)
{
    // Neither coordinate is checked, so callers must keep x below 720 and y below 50. Pixel (361,
    // 25) lies in word 25 * 90 + 45 = 2295, and its code is shifted left by 2 bits.
    const auto word = static_cast<std::size_t>(y * kWordsPerLine + x / kPixelsPerWord);
    m_words[word] |= static_cast<std::uint16_t>(code << 2 * (x % kPixelsPerWord));
}

// Both ends are inclusive, and a range that ends before it starts draws nothing. Draw relies on
// this for reaches below 5, where just the glyph is left.
void CursorImage::Fill(int left, int right, int top, int bottom)
{
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            SetPixel(x, y, kSquareCode);
        }
    }
}

void CursorImage::DrawGlyph()
{
    for (int row = 0; row < kGlyphSize; ++row) {
        for (int column = 0; column < kGlyphSize; ++column) {
            SetPixel(kGlyphLeft + column, kGlyphTop + row, cursorData[row][column]);
        }
    }
}

void CursorImage::Draw(int reach)
{
    reach = std::clamp(reach, 0, kMaxReach);
    const int left = kCentreX - reach;
    const int right = kCentreX + reach;

    m_words = {};
    Fill(left, right, kCentreY - reach, kGlyphTop - 1);
    Fill(left, right, kGlyphBottom + 1, kCentreY + reach);
    Fill(left, kGlyphLeft, kGlyphTop, kGlyphBottom);
    Fill(kGlyphRight, right, kGlyphTop, kGlyphBottom);
    DrawGlyph();
}

const CursorImage& CursorImage::zBitmapCKCursor()
{
    static const CursorImage image = [] {
        constexpr int kLeft = 340;
        constexpr int kRight = 379;
        constexpr int kTop = 5;
        constexpr int kBottom = 44;

        CursorImage square;
        square.Fill(kLeft, kRight, kTop, kGlyphTop - 1);
        square.Fill(kLeft, kRight, kGlyphBottom + 1, kBottom);
        square.Fill(kLeft, kGlyphLeft - 1, kGlyphTop, kGlyphBottom);
        square.Fill(kGlyphRight + 1, kRight, kGlyphTop, kGlyphBottom);
        square.DrawGlyph();
        return square;
    }();
    return image;
}

}  // namespace mixer
