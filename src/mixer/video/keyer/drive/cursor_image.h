// The picture of the alignment cursor, in the layout of a bank's bitmap overlay: two bits to a pixel, the
// first pixel in the lowest bits of a word. The cursor is a square with cross-hairs, always drawn around the
// same point; position registers move it over the screen.
#pragma once

#include <array>
#include <cstdint>

namespace mixer {

class CursorImage
{
public:
    static constexpr int kLines = 50;
    static constexpr int kPixelsPerWord = 8;
    static constexpr int kWordsPerLine = 90;
    static constexpr int kWords = kLines * kWordsPerLine;

    static constexpr int kCentreX = 360;
    static constexpr int kCentreY = 25;
    static constexpr int kGlyphReach = 5;  // of the cross-hairs, to each side of the centre
    static constexpr int kMaxReach = 23;

    // The square reaches that many pixels to each side of the centre.
    void Draw(int reach);
    // The picture that is loaded whole when the cursor is switched on.
    static const CursorImage& zBitmapCKCursor();

    std::uint16_t Word(int index) const { return m_words[static_cast<std::size_t>(index)]; }

private:
    void SetPixel(int x, int y, unsigned code);
    void Fill(int left, int right, int top, int bottom);
    void DrawGlyph();

    std::array<std::uint16_t, kWords> m_words{};
};

}  // namespace mixer
