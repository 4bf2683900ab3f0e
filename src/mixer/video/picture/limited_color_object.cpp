/*
 * Keeps a colour block legal and its limiter independent of whatever memories, dissolves or copied
 * blocks bring in. Application settings and panel commands write the limiter values into the
 * block, and a private copy of them is kept beside it. When a memory has moved the block's values,
 * that copy is written back, and both colours are limited again if the limiter is on. Recalls save
 * the two values first and put them back afterwards. Corrected colours are reported to the
 * subclass and reach the hardware through the matte driver.
 */
#include "mixer/video/picture/limited_color_object.h"

#include "mixer/application/settings/app_set.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/video/buses/single_bus.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::uint8_t kFloatWash = 1;

// Relies on the order of ColorItem: Hue2 and everything after it belong to colour 1, everything
// before it to colour 0. Hue2 and Lum2 therefore give 1, Lum1 gives 0.
int ColorOf(ColorItem item)
{
    return item >= ColorItem::Hue2 ? 1 : 0;
}

}  // namespace

void CLimitedColorObject::ParseMessage(CVideoObjectMsg& msg)
{
    if (msg.bfd.fromMemo) {
        RestoreLimiter();
    }
    CColorObject::ParseMessage(msg);
}

void CLimitedColorObject::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("   SYSTEM_ERROR");
    os::printf("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co,
               msg.keyword);
}

// Reports even when nothing was corrected, so an earlier outcome does not linger. Driving is left
// to the caller.
bool CLimitedColorObject::CheckLimiter(int color, CMatteDriver::EChangedParam changed, bool init)
{
    const bool corrected = m_pcMatte->Limit(CMatteDriver::SectionOf(color), changed, init) != 0;
    ReportLimited(color, corrected);
    return corrected;
}

void CLimitedColorObject::DriveLimiter()
{
    if (ColorBlock().limitOn == 0) {
        return;
    }
    for (int color = 0; color < kMatteColors; ++color) {
        if (CheckLimiter(color, CMatteDriver::HUE_CHANGED, true)) {
            m_pcMatte->Drive(CMatteDriver::SectionOf(color));
        }
    }
}

bool CLimitedColorObject::TakeLimiterSettings(std::uint16_t application, const TAppSet* settings,
                                              _TCmdDestObj meant)
{
    if (!ConcernsObject(*this, application, meant)) {
        return false;
    }
    _TColorMatte& block = ColorBlock();
    if (block.limitOn != settings->ColorLimitOn || block.limit != settings->ColorLimit) {
        block.limitOn = settings->ColorLimitOn;
        block.limit = settings->ColorLimit;
        DriveLimiter();
        MarkColorFeedback(ColorItem::Limit, ColorItem::LimitOn);
    }
    // Done even when the block already matched, because RestoreLimiter can do nothing until a copy
    // exists.
    KeepLimiter();
    return true;
}

void CLimitedColorObject::KeepLimiter()
{
    const _TColorMatte& block = ColorBlock();
    m_limiter = Limiter{block.limit, block.limitOn};
}

void CLimitedColorObject::StartInterpolation(std::uint16_t)
{
    KeepLimiter();
}

void CLimitedColorObject::RestoreLimiter()
{
    _TColorMatte& block = ColorBlock();
    // If a dissolve has moved the limit from 100 to 60, 100 is written back and driven; with equal
    // values there is neither feedback nor a drive.
    if (!m_limiter || (block.limit == m_limiter->limit && block.limitOn == m_limiter->on)) {
        return;
    }
    block.limit = m_limiter->limit;
    block.limitOn = m_limiter->on;
    MarkColorFeedback(ColorItem::Limit, ColorItem::LimitOn);
    DriveLimiter();
}

int CLimitedColorObject::RecallKeepingLimiter(ByteSpan src, Block state)
{
    _TColorMatte& block = ColorBlock();
    // Has to be a copy, not a reference: RecallBlock overwrites the state that contains this
    // block.
    const _TColorMatte before = block;
    const int taken = RecallBlock(src, state, kNoFill);
    block.limit = before.limit;
    block.limitOn = before.limitOn;
    DriveLimiter();
    return taken;
}

void CLimitedColorObject::OnColorSet(ColorItem item)
{
    switch (item) {
    case ColorItem::Limit:
    case ColorItem::LimitOn:
        // A limiter value set by command becomes the one to restore; otherwise the next message
        // from a memory would undo it.
        KeepLimiter();
        break;
    case ColorItem::Float:
        public_TriggerTally = true;
        break;
    case ColorItem::Hue1:
    case ColorItem::Hue2:
        CheckLimiter(ColorOf(item), CMatteDriver::HUE_CHANGED, false);
        break;
    case ColorItem::Chroma1:
    case ColorItem::Chroma2:
        CheckLimiter(ColorOf(item), CMatteDriver::CHROMA_CHANGED, false);
        break;
    case ColorItem::Lum1:
    case ColorItem::Lum2:
        CheckLimiter(ColorOf(item), CMatteDriver::LUM_CHANGED, false);
        break;
    default:
        break;
    }
}

void CLimitedColorObject::DriveColor(ColorItem item, const CVideoObjectMsg&)
{
    // The two comparisons split ColorItem by its order: limiter items first, then the wash up to
    // Angle, then the colours. A new item has to be placed in the matching range.
    if (item <= ColorItem::LimitOn) {
        DriveLimiter();
    } else if (item <= ColorItem::Angle) {
        m_pcMatte->Drive(CMatteDriver::WASH);
    } else {
        m_pcMatte->Drive(CMatteDriver::SectionOf(ColorOf(item)));
    }
}

void CLimitedColorObject::OnMatteRecalled(int color)
{
    m_pcMatte->Limit(CMatteDriver::SectionOf(color), CMatteDriver::HUE_CHANGED, m_initOnPartRecall);
    m_pcMatte->Drive(CMatteDriver::SectionOf(color));
}

// A block copied from another object brings its colours and wash; the limiter stays this object's own.
void CLimitedColorObject::OnColorBlockRecalled(const _TColorMatte& before)
{
    ColorBlock().limit = before.limit;
    ColorBlock().limitOn = before.limitOn;
    if (ColorBlock().floating == kFloatStore && !ShowsStore()) {
        ColorBlock().floating = kFloatWash;
    }
    m_pcMatte->Limit(CMatteDriver::BOTH_COLORS, CMatteDriver::HUE_CHANGED, m_initOnPartRecall);
    m_pcMatte->Drive(CMatteDriver::ALL_SECTIONS);
}

}  // namespace mixer
