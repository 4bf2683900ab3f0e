// What all owners of a colour generator block share: the order of its fourteen keywords, and the two parts of
// it that can be copied from one object to another.
#pragma once

#include "mixer/core/actuation/value_ref.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/video/keyer/matte/color_matte.h"

namespace mixer {

// One colour, named by its hue keyword; and the whole block, named by its float keyword.
inline constexpr CVideoObject::EPartOfVideoObject VID_OBJ_PART_MATTE{0};
inline constexpr CVideoObject::EPartOfVideoObject VID_OBJ_PART_COLGEN{1};

// A block's keywords, counted from its first.
enum class ColorItem : std::uint8_t
{
    Limit,
    LimitOn,
    Float,
    Soft,
    Position,
    Angle,
    Hue1,
    Chroma1,
    Lum1,
    Illegal1,
    Hue2,
    Chroma2,
    Lum2,
    Illegal2,
};

inline constexpr int kMatteColors = 2;

inline constexpr std::uint8_t kFillColorKeywords = 96;
inline constexpr std::uint8_t kBorderColorKeywords = 112;

// Older records count the hue from 0 to 4095.
inline constexpr Range kStoredHue{-2048, 4095};

constexpr Keyword ColorKeyword(Keyword first, ColorItem item)
{
    return first.number + static_cast<int>(item);
}

// The item of colour 0 or 1 that matches an item of the first colour.
constexpr ColorItem OfColor(int color, ColorItem firstColorItem)
{
    constexpr int kItemsPerColor = static_cast<int>(ColorItem::Hue2) - static_cast<int>(ColorItem::Hue1);
    return static_cast<ColorItem>(static_cast<int>(firstColorItem) + color * kItemsPerColor);
}

// Both give the bytes copied. A part or keyword that the block does not have, or too short a buffer, is
// reported and gives 0. `first` is the block's first keyword.
int SaveColorPart(const _TColorMatte& block, Keyword first, CVideoObject::EPartOfVideoObject part,
                  Keyword keyword, CVideoObject::Block dst);
int RecallColorPart(_TColorMatte& block, Keyword first, CVideoObject::EPartOfVideoObject part,
                    Keyword keyword, ByteSpan src);

}  // namespace mixer
