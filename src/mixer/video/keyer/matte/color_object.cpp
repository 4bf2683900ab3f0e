#include "mixer/video/keyer/matte/color_object.h"

#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/video_object_interpolator.h"

namespace mixer {
namespace {

constexpr int kLastFloatMode = 3;

}  // namespace

void CColorObject::HandleItem(CVideoObjectMsg& msg, ColorItem item, const KeywordValue& value)
{
    Handle(msg, value, {.after = [&] { OnColorSet(item); }, .drive = [&] { DriveColor(item, msg); }});
}

void CColorObject::KwColGenLimit(CVideoObjectMsg& msg)
{
    HandleItem(msg, ColorItem::Limit, Analog{ColorBlock().limit, kUnipolar, ColorDefaults().limit.Get()});
}

void CColorObject::KwColGenLimitOn(CVideoObjectMsg& msg)
{
    HandleItem(msg, ColorItem::LimitOn, Flag{ColorBlock().limitOn, ColorDefaults().limitOn != 0});
}

void CColorObject::KwColGenFloat(CVideoObjectMsg& msg)
{
    HandleItem(msg, ColorItem::Float, Index{ColorBlock().floating, kLastFloatMode, ColorDefaults().floating});
}

void CColorObject::KwColGenSoft(CVideoObjectMsg& msg)
{
    HandleItem(msg, ColorItem::Soft, Analog{ColorBlock().soft, kUnipolar, ColorDefaults().soft.Get()});
}

void CColorObject::KwColGenPosition(CVideoObjectMsg& msg)
{
    HandleItem(msg, ColorItem::Position,
               Analog{ColorBlock().position, kBipolar, ColorDefaults().position.Get()});
}

void CColorObject::KwColGenAngle(CVideoObjectMsg& msg)
{
    HandleItem(msg, ColorItem::Angle,
               Analog{ColorBlock().angle, kBipolar, ColorDefaults().angle.Get()}.Wrapping());
}

void CColorObject::HandleHue(CVideoObjectMsg& msg, int color)
{
    Analog hue{ColorBlock().tMatte[color].hue, kBipolar, ColorDefaults().tMatte[color].hue.Get()};
    HandleItem(msg, OfColor(color, ColorItem::Hue1), hue.Wrapping().CheckedAs(kStoredHue));
}

void CColorObject::HandleChroma(CVideoObjectMsg& msg, int color)
{
    HandleItem(
        msg, OfColor(color, ColorItem::Chroma1),
        Analog{ColorBlock().tMatte[color].chroma, kUnipolar, ColorDefaults().tMatte[color].chroma.Get()});
}

void CColorObject::HandleLum(CVideoObjectMsg& msg, int color)
{
    HandleItem(msg, OfColor(color, ColorItem::Lum1),
               Analog{ColorBlock().tMatte[color].lum, kUnipolar, ColorDefaults().tMatte[color].lum.Get()});
}

void CColorObject::HandleIllegal(CVideoObjectMsg& msg, int color)
{
    std::uint8_t& illegal = ColorBlock().illegal[color];
    const auto drive = [&] {
        if (illegal == MATTE_SUPER_BLACK) {
            DriveSuperBlack(color);
        }
    };
    Handle(msg, Index{illegal, MATTE_SUPER_BLACK},
           {.after = [&] { OnColorSet(OfColor(color, ColorItem::Illegal1)); }, .drive = drive});
}

void CColorObject::DriveSuperBlack(int color)
{
    _TMatte& matte = ColorBlock().tMatte[color];
    matte.chroma = 0;
    matte.lum = 0;
    m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, KeywordOf(OfColor(color, ColorItem::Chroma1)),
                           matte.chroma);
    m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, KeywordOf(OfColor(color, ColorItem::Lum1)),
                           matte.lum);
}

void CColorObject::MarkColorFeedback(ColorItem first, ColorItem last)
{
    for (int keyword = KeywordOf(first); keyword <= KeywordOf(last); ++keyword) {
        SetFeedbackBit(keyword);
    }
}

void CColorObject::RegisterColorBlock(CVideoObjectInterpolator& interpolator)
{
    const _TColorMatte& block = ColorBlock();
    interpolator.RegisterAnalog(block.limit, KeywordOf(ColorItem::Limit));
    interpolator.RegisterAnalog(block.soft, KeywordOf(ColorItem::Soft));
    interpolator.RegisterAnalog(block.position, KeywordOf(ColorItem::Position));
    interpolator.RegisterAnalog(block.angle, KeywordOf(ColorItem::Angle));
    for (int color = 0; color < kMatteColors; ++color) {
        interpolator.RegisterAnalog(block.tMatte[color].hue, KeywordOf(OfColor(color, ColorItem::Hue1)));
        interpolator.RegisterAnalog(block.tMatte[color].chroma,
                                    KeywordOf(OfColor(color, ColorItem::Chroma1)));
        interpolator.RegisterAnalog(block.tMatte[color].lum, KeywordOf(OfColor(color, ColorItem::Lum1)));
    }
}

int CColorObject::SavePartOfObject(EPartOfVideoObject part, std::uint8_t keyword, Block dst)
{
    return SaveColorPart(ColorBlock(), m_firstColorKeyword, part, keyword, dst);
}

int CColorObject::RecallPartOfObject(EPartOfVideoObject part, std::uint8_t keyword, ByteSpan src)
{
    const _TColorMatte before = ColorBlock();
    const int taken = RecallColorPart(ColorBlock(), m_firstColorKeyword, part, keyword, src);
    if (taken == 0) {
        return 0;
    }
    if (part == VID_OBJ_PART_COLGEN) {
        MarkColorFeedback(ColorItem::Float, ColorItem::Illegal2);
        OnColorBlockRecalled(before);
    } else {
        const int color = keyword == KeywordOf(ColorItem::Hue1) ? 0 : 1;
        MarkColorFeedback(OfColor(color, ColorItem::Hue1), OfColor(color, ColorItem::Illegal1));
        OnMatteRecalled(color);
    }
    return taken;
}

}  // namespace mixer
