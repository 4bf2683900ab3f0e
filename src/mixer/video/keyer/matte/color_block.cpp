/*
 * Saves and recalls one part of a matte's colour block as raw bytes. Part and keyword together
 * pick the bytes: the whole block, or the hue, chroma and lum record of one colour. Both
 * directions use the same lookup, so what is saved fits where it is recalled, and both return the
 * number of bytes copied, 0 when nothing was.
 */
#include "mixer/video/keyer/matte/color_block.h"

#include "mixer/base/logging/error_box.h"

#include <algorithm>

namespace mixer {
namespace {

// Empty when the keyword names no such part.
CVideoObject::Block BytesOfPart(_TColorMatte& block, Keyword first, CVideoObject::EPartOfVideoObject part,
                                Keyword keyword)
{
    if (part == VID_OBJ_PART_COLGEN && keyword == ColorKeyword(first, ColorItem::Float)) {
        return WritableBytesOf(block);
    }
    // A single colour is named by its hue keyword; its other keywords find nothing.
    for (int color = 0; color < kMatteColors; ++color) {
        if (part == VID_OBJ_PART_MATTE && keyword == ColorKeyword(first, OfColor(color, ColorItem::Hue1))) {
            return WritableBytesOf(block.tMatte[color]);
        }
    }
    return {};
}

void ReportUnknownPart(CVideoObject::EPartOfVideoObject part)
{
    if (part == VID_OBJ_PART_MATTE) {
        SYSTEM_ERROR("VID_OBJ_PART_MATTE illeg. keyword");
    } else if (part == VID_OBJ_PART_COLGEN) {
        SYSTEM_ERROR("VID_OBJ_PART_COLGEN illeg. keyword");
    } else {
        SYSTEM_ERROR("'part'");
    }
}

}  // namespace

int SaveColorPart(const _TColorMatte& block, Keyword first, CVideoObject::EPartOfVideoObject part,
                  Keyword keyword, CVideoObject::Block dst)
{
    // The lookup needs a writable block, so a copy is searched; it must outlive the span into it.
    _TColorMatte copy = block;
    const ByteSpan bytes = BytesOfPart(copy, first, part, keyword);
    // An unknown part and a destination that is too small both end as 0, and nothing is copied.
    const int saved = bytes.size() <= dst.size() ? static_cast<int>(bytes.size()) : 0;
    if (ASSERT(saved > 0)) {
        std::ranges::copy(bytes, dst.begin());
    }
    return saved;
}

int RecallColorPart(_TColorMatte& block, Keyword first, CVideoObject::EPartOfVideoObject part,
                    Keyword keyword, ByteSpan src)
{
    const CVideoObject::Block bytes = BytesOfPart(block, first, part, keyword);
    if (bytes.empty()) {
        ReportUnknownPart(part);
        return 0;
    }
    // A longer source is accepted, and only its leading bytes are used.
    if (!ASSERT(src.size() >= bytes.size())) {
        return 0;
    }
    std::ranges::copy(src.first(bytes.size()), bytes.begin());
    return static_cast<int>(bytes.size());
}

}  // namespace mixer
