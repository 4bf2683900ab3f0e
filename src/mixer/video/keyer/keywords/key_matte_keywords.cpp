// The keywords of a keyer's fill matte and border matte. The two differ in their defaults and in the wash.
#include "mixer/video/keyer/object/key_base.h"

#include "mixer/core/messaging/command_sender.h"
#include "mixer/video/keyer/keywords/key_values.h"

namespace mixer {
namespace {

// What a colour of the border shows.
enum WashSource : std::uint8_t
{
    // The values index the choice range below and are what the border record stores in washSource.
    OwnColor,
    FirstUtility,
    SecondUtility
};
constexpr std::array pColorWashSourceRange{OwnColor, FirstUtility, SecondUtility};

struct ColorDefault
{
    std::int16_t chroma;
    std::int16_t lum;
};

// The fill starts both colours alike, so color matters for the border only: border colour 0 gets
// chroma 1536 and lum 2048, colour 1 gets 2560 and 512. The array is indexed unchecked, so color
// must stay below kMatteColors.
constexpr ColorDefault DefaultColor(bool border, int color)
{
    constexpr ColorDefault kFill{2048, 1536};
    constexpr std::array<ColorDefault, kMatteColors> kBorder{{{1536, 2048}, {2560, 512}}};
    return border ? kBorder[color] : kFill;
}

// The keyers of a bank start a quarter turn apart, and the second colour an eighth beyond the first.
constexpr int DefaultHue(int keyer, int color)
{
    constexpr int kQuarterTurn = 1024;
    // Keyer 1, colour 1 gives min + 1024 + 512, which is min + 1536. The product is formed before
    // the halving, so nothing is lost to integer division.
    return kBipolar.min + keyer * kQuarterTurn + color * kQuarterTurn / 2;
}

constexpr std::int16_t kDefaultFillWashPosition = 256;
constexpr std::int16_t kDefaultBorderWashPosition = 1024;

}  // namespace

// Runs the limiter over both colours after a change of the limit or its switch. Chroma and lum
// become due for feedback only if the limiter returns nonzero, the illegal state in every case,
// even for a matte without a driver.
void CKeyBase::DetermineMatteLimits(const Matte& matte)
{
    const bool corrected =
        matte.driver != nullptr &&
        matte.driver->Limit(CMatteDriver::BOTH_COLORS, CMatteDriver::LIMIT_CHANGED, true) != 0;
    for (int color = 0; color < kMatteColors; ++color) {
        if (corrected) {
            SetFeedbackBits(
                {matte.KeywordOf(ColorItem::Chroma1, color), matte.KeywordOf(ColorItem::Lum1, color)});
        }
        SetFeedbackBit(matte.KeywordOf(ColorItem::Illegal1, color));
    }
}

void CKeyBase::DetermineFillMatteLimits()
{
    DetermineMatteLimits(FillMatte());
}

void CKeyBase::DetermineBorderMatteLimits()
{
    DetermineMatteLimits(BorderMatte());
}

void CKeyBase::HandleLimit(CVideoObjectMsg& msg, const Matte& matte)
{
    // A check of the live state runs the limiter again, since the limit may have been corrected. A
    // check of a stored state must not, as the driver works on the live matte. Unlike the step
    // after a set, this marks no feedback.
    const auto limitAgain = [&] {
        if (!msg.bfd.checkStored && matte.driver != nullptr) {
            matte.driver->Limit(CMatteDriver::BOTH_COLORS, CMatteDriver::LIMIT_CHANGED, true);
        }
    };
    Handle(msg, Analog{matte.record.limit, kUnipolar, kUnipolar.max},
           {.after = [&] { DetermineMatteLimits(matte); },
            .afterCheck = limitAgain,
            .drive = [&] { matte.Drive(CMatteDriver::BOTH_COLORS); }});
}

void CKeyBase::HandleLimitOn(CVideoObjectMsg& msg, const Matte& matte)
{
    // Switching the limiter changes what is allowed for both colours, so both are limited and
    // driven again, just as when the limit itself moves.
    Handle(msg, Flag{matte.record.limitOn, true},
           {.after = [&] { DetermineMatteLimits(matte); },
            .drive = [&] { matte.Drive(CMatteDriver::BOTH_COLORS); }});
}

// On this frame the keyer's pattern generator makes the wash.
void CKeyBase::DriveWash(const Matte& matte)
{
    // Elsewhere the matte driver makes the wash for fill and border alike; on this frame each has
    // its own drive method.
    if (!IsMerloMf()) {
        matte.Drive(CMatteDriver::WASH);
    } else if (matte.isBorder) {
        DriveBorderWash();
    } else {
        DriveFillWash();
    }
}

void CKeyBase::HandleIndexedWashMode(CVideoObjectMsg& msg, const Matte& matte)
{
    // A retired mode becomes the plain wash after a set and in a live check. Only in a check does
    // the replacement count as a failure; after a set the result stays as it was.
    const auto replaceRetiredMode = [&] {
        if (matte.record.floating == IndexedWashMode::RetiredWash) {
            matte.record.floating = IndexedWashMode::Wash;
            msg.result = msg.bfd.check ? CHK_NOK : msg.result;
        }
    };
    Handle(
        msg, Index{matte.record.floating, IndexedWashMode::SecondColor},
        {.after = replaceRetiredMode, .alsoAfter = AlsoAfter::LiveCheck, .drive = [&] { DriveWash(matte); }});
}

void CKeyBase::HandleWashMode(CVideoObjectMsg& msg, const Matte& matte)
{
    // A generator copied from a colour background brings its mode along. That shows as a plain colour here,
    // and must not make the whole keyer fail its check.
    const bool copiedMode = matte.record.floating == IndexedWashMode::Wash ||
                            matte.record.floating == IndexedWashMode::SecondColor;
    // On this frame a copied mode takes the indexed path only while the message is not a set. A
    // set goes to the frame's own range, even if a copied mode is current, and so can replace it.
    if (!IsMerloMf() || (copiedMode && !msg.IsSet())) {
        HandleIndexedWashMode(msg, matte);
    } else {
        Handle(msg, Choice{matte.record.floating, m_pColorFloatRange}.Wrapping(), [&] { DriveWash(matte); });
    }
}

void CKeyBase::HandleWashSoft(CVideoObjectMsg& msg, const Matte& matte)
{
    Handle(msg, Analog{matte.record.soft, kUnipolar}, [&] { DriveWash(matte); });
}

void CKeyBase::KwColFillPosition(CVideoObjectMsg& msg)
{
    // The default depends on the frame: 256 where the pattern generator makes the wash, 0
    // elsewhere.
    Handle(msg, Analog{m_state->fillColGen.position, kBipolar, IsMerloMf() ? kDefaultFillWashPosition : 0},
           [this] { DriveWash(FillMatte()); });
}

void CKeyBase::KwColBorderPosition(CVideoObjectMsg& msg)
{
    Handle(msg,
           Analog{m_state->borderColGen.position, kBipolar, IsMerloMf() ? kDefaultBorderWashPosition : 0},
           [this] { DriveWash(BorderMatte()); });
}

// The pattern generator has no use for the fill's angle.
void CKeyBase::KwColFillAngle(CVideoObjectMsg& msg)
{
    // Drives the matte driver directly on every frame, bypassing the choice that DriveWash makes.
    Handle(msg, Analog{m_state->fillColGen.angle, kBipolar}.Wrapping(),
           [this] { FillMatte().Drive(CMatteDriver::WASH); });
}

// On this frame the border's angle is an offset from the pattern's edge, which has ends.
void CKeyBase::KwColBorderlAngle(CVideoObjectMsg& msg)
{
    // The angle therefore wraps on other frames only.
    Handle(msg, Analog{m_state->borderColGen.angle, kBipolar}.Wrapping(!IsMerloMf()),
           [this] { DriveWash(BorderMatte()); });
}

// The limiter makes room for a changed component by moving the other two.
void CKeyBase::HandleComponent(CVideoObjectMsg& msg, const Matte& matte, int color,
                               CMatteDriver::EChangedParam changed, const KeywordValue& value)
{
    // Limiting and driving stay within the section of the changed colour, so the other colour is
    // not touched.
    const CMatteDriver::ESection section = CMatteDriver::SectionOf(color);
    const auto limit = [&] {
        if (matte.driver != nullptr && matte.driver->Limit(section, changed, false) != 0) {
            for (const ColorItem item : {ColorItem::Hue1, ColorItem::Chroma1, ColorItem::Lum1}) {
                // If a chroma change makes the limiter correct the colour, hue and lum become due
                // for feedback here; chroma, the message's own keyword, is left out.
                if (const Keyword other = matte.KeywordOf(item, color); !msg.Is(other)) {
                    SetFeedbackBit(other);
                }
            }
        }
        SetFeedbackBit(matte.KeywordOf(ColorItem::Illegal1, color));
    };
    Handle(msg, value, {.after = limit, .drive = [&] { matte.Drive(section); }});
}

void CKeyBase::HandleHue(CVideoObjectMsg& msg, const Matte& matte, int color)
{
    // The default hue depends on keyer and colour but not on the matte, so fill and border start
    // with the same hues, unlike chroma and lum.
    HandleComponent(msg, matte, color, CMatteDriver::HUE_CHANGED,
                    KeyHue(matte.record.tMatte[color].hue, DefaultHue(KeyerIndex(), color)));
}

void CKeyBase::HandleChroma(CVideoObjectMsg& msg, const Matte& matte, int color)
{
    HandleComponent(
        msg, matte, color, CMatteDriver::CHROMA_CHANGED,
        Analog{matte.record.tMatte[color].chroma, kUnipolar, DefaultColor(matte.isBorder, color).chroma});
}

void CKeyBase::HandleLum(CVideoObjectMsg& msg, const Matte& matte, int color)
{
    HandleComponent(
        msg, matte, color, CMatteDriver::LUM_CHANGED,
        Analog{matte.record.tMatte[color].lum, kUnipolar, DefaultColor(matte.isBorder, color).lum});
}

// Super black overwrites the colour: chroma and lum become 0 in the record itself, while hue
// stays. The panels are answered directly with the new zeros, and this happens even when the matte
// has no driver.
void CKeyBase::DriveSuperBlack(const Matte& matte, int color)
{
    if (matte.driver != nullptr) {
        matte.driver->DriveSuperBlack(CMatteDriver::SectionOf(color));
    }
    _TMatte& shown = matte.record.tMatte[color];
    shown.chroma = 0;
    shown.lum = 0;
    m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, matte.KeywordOf(ColorItem::Chroma1, color),
                           shown.chroma.Get());
    m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, matte.KeywordOf(ColorItem::Lum1, color),
                           shown.lum.Get());
}

void CKeyBase::HandleIllegal(CVideoObjectMsg& msg, const Matte& matte, int color)
{
    // Only the value MATTE_SUPER_BLACK causes any driving; other values are merely stored.
    Handle(msg, Index{matte.record.illegal[color], MATTE_SUPER_BLACK}, [&] {
        if (matte.record.illegal[color] == MATTE_SUPER_BLACK) {
            DriveSuperBlack(matte, color);
        }
    });
}

void CKeyBase::DetermineColorBorderWashSource(std::uint8_t& source) const
{
    // The second utility exists only on the HD variant of the frame; elsewhere the first one takes
    // its place.
    if (source == SecondUtility && !IsMerloMf_HD()) {
        source = FirstUtility;
    }
}

void CKeyBase::HandleWashSource(CVideoObjectMsg& msg, int color, Step drive)
{
    std::uint8_t& source = m_state->borderColGen.washSource[color];
    // The correction also runs in every check, so a state that names the second utility is adapted
    // to a frame without it.
    Handle(msg, Choice{source, pColorWashSourceRange}.Wrapping(),
           {.after = [&] { DetermineColorBorderWashSource(source); },
            .alsoAfter = AlsoAfter::AnyCheck,
            .drive = drive});
}

void CKeyBase::KwColorBorderWashSource1(CVideoObjectMsg& msg)
{
    // The keywords count the colours from 1, the record from 0.
    HandleWashSource(msg, 0, [this] { DriveColorBorderWashSource1(); });
}

void CKeyBase::KwColorBorderWashSource2(CVideoObjectMsg& msg)
{
    HandleWashSource(msg, 1, [this] { DriveColorBorderWashSource2(); });
}

}  // namespace mixer
