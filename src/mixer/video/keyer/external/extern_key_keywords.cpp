// An external keyer's keyword table and its operational keywords.
#include "mixer/video/keyer/external/extern_key.h"

#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/scheduling/video_lock.h"

#include <algorithm>

namespace mixer {
namespace {

// Maps the keyer's keywords to their handlers and carries out the operational ones on m_state. A
// handler wraps a member in a value with range and default, Handle applies the message to it, and
// SendBlock passes the matching block to the device. Sources go to the aux buses instead. Some
// members are derived from others and must be kept in step: the display code from mode and
// luminance gain, the key source from the fill, and the mask position from its edges or the
// reverse. Feedback bits mark what such a step has touched.
constexpr Range kHueCircle{INT16_MIN, INT16_MAX};
// Default of the three clip settings, and the clip that a linear key request sets.
constexpr std::int16_t kMiddleClip = 2048;
constexpr int kLastPreviewMode = 2;
constexpr std::int16_t kDefaultBoxEdge = 512;

constexpr _TExternKey::Mode kKeyModes[] = {_TExternKey::ChromaKey, _TExternKey::LuminanceKey,
                                           _TExternKey::AdditiveKey};
// Cuts a request down to its mode: 0x12 & 0x0F is 2, the luminance key, so the linear request
// passes as an ordinary mode too.
constexpr std::uint8_t kKeyModeBits = 0x0F;
// Asks for the luminance key with the clip and gain that make it linear.
constexpr std::uint8_t kLinearKeyRequest = 0x12;
constexpr int kHighestLinearGain = 9;

// DetermineKeyMode stores these four codes. Each has to be in kDisplayCodes as well, or a check of
// KeyModeDisp would not accept the derived value.
constexpr std::uint8_t kShowChromaKey = 0x10;
constexpr std::uint8_t kShowLuminanceKey = 0x20;
constexpr std::uint8_t kShowLinearKey = 0x22;
constexpr std::uint8_t kShowAdditiveKey = 0x30;
constexpr std::uint8_t kDisplayCodes[] = {0x10, 0x11, 0x12, 0x20, 0x21, 0x22,
                                          0x23, 0x30, 0x31, 0x40, 0x50, 0x60};

// The device takes plain sources only.
constexpr SourceOptions kPlainSources{.extended = false};

// The first data byte of the MaskBoxCenter message.
enum CenterAxes : std::uint8_t
{
    kBothAxes,
    kHorizontalOnly,
    kVerticalOnly
};

// A luminance key with a gain this low is shown as the linear key.
std::uint8_t LuminanceDisplay(const _TExternKey& key)
{
    // A gain of 9 gives 0x22, a gain of 10 gives 0x20.
    return key.LumGain <= kHighestLinearGain ? kShowLinearKey : kShowLuminanceKey;
}

// Gains, chroma and luminance levels keep the default 0; the clips pass kMiddleClip and the
// opacity passes the top of the range.
Analog Level(Le<std::int16_t>& member, int def = 0)
{
    return Analog{member, kUnipolar, def}.Unmarked();
}

// The range is the whole of int16_t and wraps, so hue has no end stop.
Analog Hue(Le<std::int16_t>& member)
{
    return Analog{member, kHueCircle}.Wrapping().Unmarked();
}

// The box mask along one direction.
struct BoxAxis
{
    // The box keeps its size and stops at the picture's edge.
    void FollowPosition()
    {
        // Crossed edges count as a box of size 2. The upper limit keeps the size within the
        // picture, without which the lower bound of the clamp below could exceed its upper one.
        const int size = std::min(high >= low ? high - low : 2, kBipolar.max - kBipolar.min);
        // An odd size puts the extra unit above: 301 splits into 150 and 151, so the two parts add
        // up to the size again.
        const int below = size / 2;
        const int above = size - below;
        // The position is limited, not the edges, which is what preserves the size. A box of 300
        // stops with its position at kBipolar.max - 150 and its upper edge at kBipolar.max.
        position =
            static_cast<std::int16_t>(std::clamp<int>(position, kBipolar.min + below, kBipolar.max - above));
        low = static_cast<std::int16_t>(position - below);
        high = static_cast<std::int16_t>(position + above);
    }

    // The edge that has moved pushes the other one.
    void FollowEdge(const Le<std::int16_t>& moved)
    {
        // The argument refers to low or high itself, so one assignment changes nothing and the
        // other moves the opposite edge. With high at 300 and low moved to 500, both become 500
        // and the box has size 0.
        if (low > high) {
            low = moved;
            high = moved;
        }
        PositionBetweenEdges();
    }

    // The position that the edges give, as after an edge moved; the edges stay. True when it moved.
    bool PositionBetweenEdges()
    {
        // Rounds as FollowPosition does: edges -100 and 201 give -100 + 150 = 50. A position set
        // by FollowPosition is therefore found unchanged here.
        const auto between = static_cast<std::int16_t>(low + (high - low) / 2);
        // Crossed edges have no middle, so the position is left as it is. The result lets
        // TieInterpolated give feedback only for a real move.
        if (low > high || position == between) {
            return false;
        }
        position = between;
        return true;
    }

    // Edges 100 and 500 become -200 and 200; an odd size loses one unit. The position is not
    // touched, so CheckBoxMaskParameters has to follow.
    void Center()
    {
        const auto half = static_cast<std::int16_t>((high - low) >> 1);
        low = static_cast<std::int16_t>(-half);
        high = half;
    }

    // References into the key record: the methods write straight into the state, and the axis must
    // not outlive it.
    Le<std::int16_t>& position;
    Le<std::int16_t>& low;
    Le<std::int16_t>& high;
};

BoxAxis Horizontal(_TExternKey& state)
{
    return {state.HPos, state.Left, state.Right};
}

BoxAxis Vertical(_TExternKey& state)
{
    // Bottom is the low edge and Top the high one, so vertical values grow upwards.
    return {state.VPos, state.Bottom, state.Top};
}

}  // namespace

// Operational entries work on m_state and Environment entries on m_env. A new keyword needs its
// enumerator, a handler and a line here. With constinit the table is built at compile time and is
// ready before any dynamic initialisation.
constinit const KeywordTable<CExternKey> CExternKey::kwFuncExternKey{
    {ExternKeyKeyword::Null, Setting::Operational, &CExternKey::KwNull},
    {ExternKeyKeyword::KeyMode, Setting::Operational, &CExternKey::KwKeyMode},
    {ExternKeyKeyword::FillSource, Setting::Operational, &CExternKey::KwFillSource},
    {ExternKeyKeyword::KeySource, Setting::Operational, &CExternKey::KwKeySource},
    {ExternKeyKeyword::CoupledMode, Setting::Operational, &CExternKey::KwCoupledMode},
    {ExternKeyKeyword::ForegroundFade, Setting::Operational, &CExternKey::KwForegroundFade},
    {ExternKeyKeyword::KeyInvert, Setting::Operational, &CExternKey::KwKeyInvert},
    {ExternKeyKeyword::KeyOpacity, Setting::Operational, &CExternKey::KwKeyOpacity},
    {ExternKeyKeyword::FillMatteOn, Setting::Operational, &CExternKey::KwFillMatteOn},
    {ExternKeyKeyword::KeyPreview, Setting::Operational, &CExternKey::KwKeyPreview},
    {ExternKeyKeyword::KeyModeDisplay, Setting::Operational, &CExternKey::KwKeyModeDisplay},
    {ExternKeyKeyword::Hue, Setting::Operational, &CExternKey::KwHue},
    {ExternKeyKeyword::Chroma, Setting::Operational, &CExternKey::KwChroma},
    {ExternKeyKeyword::VexaLuminance, Setting::Operational, &CExternKey::KwVexaLuminance},
    {ExternKeyKeyword::ClipAddKey, Setting::Operational, &CExternKey::KwClipAddKey},
    {ExternKeyKeyword::GainAddKey, Setting::Operational, &CExternKey::KwGainAddKey},
    {ExternKeyKeyword::ClipLumKey, Setting::Operational, &CExternKey::KwClipLumKey},
    {ExternKeyKeyword::GainLumKey, Setting::Operational, &CExternKey::KwGainLumKey},
    {ExternKeyKeyword::ClipChrKey, Setting::Operational, &CExternKey::KwClipChrKey},
    {ExternKeyKeyword::GainChrKey, Setting::Operational, &CExternKey::KwGainChrKey},
    {ExternKeyKeyword::KeyReset, Setting::Operational, &CExternKey::KwKeyReset},
    {ExternKeyKeyword::ColFill1Hue, Setting::Operational, &CExternKey::KwColFill1Hue},
    {ExternKeyKeyword::ColFill1Chroma, Setting::Operational, &CExternKey::KwColFill1Chroma},
    {ExternKeyKeyword::ColFill1Lum, Setting::Operational, &CExternKey::KwColFill1Lum},
    {ExternKeyKeyword::MaskOn, Setting::Operational, &CExternKey::KwMaskOn},
    {ExternKeyKeyword::MaskInvert, Setting::Operational, &CExternKey::KwMaskInvert},
    {ExternKeyKeyword::MaskPosH, Setting::Operational, &CExternKey::KwMaskPosH},
    {ExternKeyKeyword::MaskPosV, Setting::Operational, &CExternKey::KwMaskPosV},
    {ExternKeyKeyword::MaskLeft, Setting::Operational, &CExternKey::KwMaskLeft},
    {ExternKeyKeyword::MaskRight, Setting::Operational, &CExternKey::KwMaskRight},
    {ExternKeyKeyword::MaskTop, Setting::Operational, &CExternKey::KwMaskTop},
    {ExternKeyKeyword::MaskBottom, Setting::Operational, &CExternKey::KwMaskBottom},
    {ExternKeyKeyword::MaskBoxReset, Setting::Operational, &CExternKey::KwMaskBoxReset},
    {ExternKeyKeyword::MaskBoxCenter, Setting::Operational, &CExternKey::KwMaskBoxCenter},
    {ExternKeyKeyword::PortNumber, Setting::Environment, &CExternKey::KwPortNumber},
    {ExternKeyKeyword::ExtKeyerType, Setting::Environment, &CExternKey::KwExtKeyerType},
    {ExternKeyKeyword::AuxBusKey, Setting::Environment, &CExternKey::KwAuxBusKey},
    {ExternKeyKeyword::AuxBusFill, Setting::Environment, &CExternKey::KwAuxBusFill},
    {ExternKeyKeyword::BgdSource, Setting::Environment, &CExternKey::KwBgdSource},
    {ExternKeyKeyword::ReturnProgram, Setting::Environment, &CExternKey::KwReturnProgram},
    {ExternKeyKeyword::ReturnPreset, Setting::Environment, &CExternKey::KwReturnPreset},
    {ExternKeyKeyword::TallyExtern, Setting::Environment, &CExternKey::KwTallyExtern},
    {ExternKeyKeyword::OptionMask, Setting::Environment, &CExternKey::KwOptionMask},
    {ExternKeyKeyword::OptionWipe, Setting::Environment, &CExternKey::KwOptionWipe},
    {ExternKeyKeyword::OptionFillMatte, Setting::Environment, &CExternKey::KwOptionFillMatte},
    {ExternKeyKeyword::OptionChromaKey, Setting::Environment, &CExternKey::KwOptionChromaKey},
    {ExternKeyKeyword::OptionKeyOpacity, Setting::Environment, &CExternKey::KwOptionKeyOpacity},
    {ExternKeyKeyword::OptionFtbExtAutoOnly, Setting::Environment, &CExternKey::KwOptionFtbExtAutoOnly},
    {ExternKeyKeyword::OptionKeyExtAutoOnly, Setting::Environment, &CExternKey::KwOptionKeyExtAutoOnly},
    {ExternKeyKeyword::Wmx307InpCfg, Setting::Environment, &CExternKey::KwWmx307InpCfg},
};

// The common path for a setting that affects nothing but its block. A setting from which other
// members are derived calls Handle itself, with further steps.
void CExternKey::HandleInBlock(CVideoObjectMsg& msg, const KeywordValue& value, ExtKeyBlock block)
{
    Handle(msg, value, [&] { SendBlock(block); });
}

void CExternKey::KwNull(CVideoObjectMsg& msg)
{
    CVideoObject::KwNull(msg, BytesOf(*m_state));
}

void CExternKey::KwKeyReset(CVideoObjectMsg& msg)
{
    HandleCommand(msg, {});
}

void CExternKey::KwForegroundFade(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Flag{m_state->FgdFade}, ExtKeyBlock::KeyMode);
}

void CExternKey::KwKeyInvert(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Flag{m_state->KeyInv}, ExtKeyBlock::KeyMode);
}

void CExternKey::KwKeyOpacity(CVideoObjectMsg& msg)
{
    // Starts from full opacity, and travels with the clips and gains.
    HandleInBlock(msg, Level(m_state->Opac, kUnipolar.max), ExtKeyBlock::ClipGain);
}

void CExternKey::KwKeyPreview(CVideoObjectMsg& msg)
{
    // Has no step for the device: the preview mode is only stored.
    Handle(msg, Index{m_state->KeyPvw, kLastPreviewMode}.Wrapping());
}

void CExternKey::KwHue(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Hue(m_state->CKeyHue), ExtKeyBlock::ChromaKey);
}

void CExternKey::KwChroma(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Level(m_state->CKeyChroma), ExtKeyBlock::ChromaKey);
}

void CExternKey::KwVexaLuminance(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Level(m_state->CKeyLuminance), ExtKeyBlock::ChromaKey);
}

void CExternKey::KwClipAddKey(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Level(m_state->AddClip, kMiddleClip), ExtKeyBlock::ClipGain);
}

void CExternKey::KwGainAddKey(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Level(m_state->AddGain), ExtKeyBlock::ClipGain);
}

void CExternKey::KwClipLumKey(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Level(m_state->LumClip, kMiddleClip), ExtKeyBlock::ClipGain);
}

void CExternKey::KwClipChrKey(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Level(m_state->ChrClip, kMiddleClip), ExtKeyBlock::ClipGain);
}

void CExternKey::KwGainChrKey(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Level(m_state->ChrGain), ExtKeyBlock::ClipGain);
}

void CExternKey::KwColFill1Hue(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Hue(m_state->fillMatte.Hue), ExtKeyBlock::FillMatte);
}

void CExternKey::KwColFill1Chroma(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Level(m_state->fillMatte.Chr), ExtKeyBlock::FillMatte);
}

void CExternKey::KwColFill1Lum(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Level(m_state->fillMatte.Lum), ExtKeyBlock::FillMatte);
}

void CExternKey::KwMaskOn(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Flag{m_state->MskOn}, ExtKeyBlock::Mask);
}

void CExternKey::KwMaskInvert(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Flag{m_state->MaskInv}, ExtKeyBlock::Mask);
}

// Derives the display code from KeyMode and, for a luminance key, from LumGain: mode 2 with gain 0
// gives 0x22, with gain 500 it gives 0x20. A mode outside the three leaves the old code. It has to
// run after each change of either member.
void CExternKey::DetermineKeyMode()
{
    if (m_state->KeyMode == _TExternKey::ChromaKey) {
        m_state->KeyModeDisp = kShowChromaKey;
    } else if (m_state->KeyMode == _TExternKey::LuminanceKey) {
        m_state->KeyModeDisp = LuminanceDisplay(*m_state);
    } else if (m_state->KeyMode == _TExternKey::AdditiveKey) {
        m_state->KeyModeDisp = kShowAdditiveKey;
    }
    SetFeedbackBits({ExternKeyKeyword::KeyModeDisplay, ExternKeyKeyword::KeyMode});
}

void CExternKey::KwKeyMode(CVideoObjectMsg& msg)
{
    // The set step and its linear test read data[0], so a set without data has to end here.
    if (msg.IsSet() && msg.data.empty()) {
        return;
    }
    const auto set = [&] {
        m_pActuate->BEnum(m_state->KeyMode, msg.data[0] & kKeyModeBits, msg.argumentClass, kKeyModes,
                          Wrap::Yes);
        // Compares the whole byte, because the mask has removed the part that tells 0x12 from a
        // plain 2. It comes after BEnum so that clip and gain change only if the luminance key was
        // really chosen. The gain of 0 then makes DetermineKeyMode show the linear key.
        if (msg.data[0] == kLinearKeyRequest && m_state->KeyMode == _TExternKey::LuminanceKey) {
            m_state->LumGain = 0;
            m_state->LumClip = kMiddleClip;
            SetFeedbackBits({ExternKeyKeyword::GainLumKey, ExternKeyKeyword::ClipLumKey});
        }
    };
    const auto drive = [this] {
        SendBlock(ExtKeyBlock::KeyMode);
        public_TriggerTally = true;
    };
    // The display code is also derived after any check, so that a mode corrected by the check does
    // not keep the code of the old one.
    Handle(msg, Choice{m_state->KeyMode, kKeyModes, _TExternKey::LuminanceKey},
           {.set = set,
            .after = [this] { DetermineKeyMode(); },
            .alsoAfter = AlsoAfter::AnyCheck,
            .drive = drive});
}

// A wrong display code is corrected without counting as a fault, because it is only derived.
void CExternKey::KwKeyModeDisplay(CVideoObjectMsg& msg)
{
    Handle(msg, Choice{m_state->KeyModeDisp, kDisplayCodes, kShowLuminanceKey},
           {.afterCheck = [&] { msg.result = CHK_NONE; }});
}

void CExternKey::KwGainLumKey(CVideoObjectMsg& msg)
{
    // The gain decides between the linear and the luminance display, so moving it from 9 to 10
    // changes KeyModeDisp too. This is why HandleInBlock is not enough here.
    Handle(msg, Level(m_state->LumGain),
           {.after = [this] { DetermineKeyMode(); },
            .alsoAfter = AlsoAfter::AnyCheck,
            .drive = [this] { SendBlock(ExtKeyBlock::ClipGain); }});
}

void CExternKey::KwFillMatteOn(CVideoObjectMsg& msg)
{
    HandleInBlock(msg, Flag{m_state->FillMatOn}, ExtKeyBlock::KeyMode);
    // MakeTally passes the fill on only while the matte is off, so a driven change needs a new
    // tally. The |= keeps a request that is already waiting.
    public_TriggerTally |= msg.bfd.drive;
}

// These reach the aux buses with every set, whether it asks for the drive or not.
void CExternKey::HandleSourceChoice(CVideoObjectMsg& msg, const KeywordValue& value, Step after,
                                    CouplingCause checked)
{
    // Has to be set before Handle, which receives the drive step below.
    msg.bfd.drive |= msg.IsSet();
    Handle(msg, value,
           {.after = after,
            .afterCheck = [this, checked] { DetermineCoupled(checked); },
            .drive =
                [&] {
                    // Both sources are driven whichever keyword came, because the coupling may
                    // have changed the key source along with the fill.
                    DriveKeyAndFillSource();
                    if (msg.Is(ExternKeyKeyword::CoupledMode)) {
                        SendBlock(ExtKeyBlock::KeyMode);
                    }
                }});
}

void CExternKey::KwFillSource(CVideoObjectMsg& msg)
{
    // A new fill 7 makes the key source 7 in bus mode, takes the coupled key of input 7 in table
    // mode, and leaves the key source alone in split mode.
    HandleSourceChoice(
        msg, Source{m_state->FillSrc, kPlainSources}, [this] { DetermineCoupled(CouplingCause::NewFill); },
        CouplingCause::Check);
}

// Choosing a key source ends any coupling.
void CExternKey::KwKeySource(CVideoObjectMsg& msg)
{
    HandleSourceChoice(
        msg, Source{m_state->KeySrc, kPlainSources},
        [this] {
            // In split mode DetermineCoupled does nothing, so the chosen key source survives later
            // fills and checks.
            m_state->Coupled = _TExternKey::COUPLED_MODE_SPLIT;
            SetFeedbackBit(ExternKeyKeyword::CoupledMode);
        },
        CouplingCause::Check);
}

void CExternKey::KwCoupledMode(CVideoObjectMsg& msg)
{
    // The check passes NewMode as well, so in bus mode the key source is copied and reported even
    // when it already equals the fill.
    HandleSourceChoice(
        msg, Index{m_state->Coupled, _TExternKey::COUPLED_MODE_BUS},
        [this] { DetermineCoupled(CouplingCause::NewMode); }, CouplingCause::NewMode);
}

// Brings one axis back in step after a member of it was written, and leaves the other axis alone.
// The argument must name the member that changed: a position moves both edges, an edge moves the
// position and perhaps the other edge.
void CExternKey::CheckBoxMaskParameters(EMaskParamChanged changed)
{
    using enum EMaskParamChanged;
    const bool horizontal = changed == PosH || changed == Left || changed == Right;
    BoxAxis axis = horizontal ? Horizontal(*m_state) : Vertical(*m_state);
    if (changed == PosH || changed == PosV) {
        axis.FollowPosition();
    } else {
        axis.FollowEdge(changed == Left || changed == Bottom ? axis.low : axis.high);
    }
    // All three members of the axis are reported, since a change of one can alter the other two.
    if (horizontal) {
        SetFeedbackBits(
            {ExternKeyKeyword::MaskLeft, ExternKeyKeyword::MaskRight, ExternKeyKeyword::MaskPosH});
    } else {
        SetFeedbackBits(
            {ExternKeyKeyword::MaskTop, ExternKeyKeyword::MaskBottom, ExternKeyKeyword::MaskPosV});
    }
}

// Repeats the derivations on a state that arrives as raw bytes and need not be m_state. Feedback
// bits are raised only when live is true, while the values are corrected in either case.
void CExternKey::TieInterpolated(Block state, bool live)
{
    // A shorter block would be read beyond its end through the cast. A longer one is accepted and
    // only its leading record is used.
    if (state.size() < sizeof(_TExternKey)) {
        return;
    }
    _TExternKey& key = *reinterpret_cast<_TExternKey*>(state.data());
    // The call has to stand before live in the condition: it does the correction, and the other
    // order would skip it for a state that is not live.
    if (Horizontal(key).PositionBetweenEdges() && live) {
        SetFeedbackBit(ExternKeyKeyword::MaskPosH);
    }
    if (Vertical(key).PositionBetweenEdges() && live) {
        SetFeedbackBit(ExternKeyKeyword::MaskPosV);
    }
    // The shown mode of a luminance key follows its gain, as when a panel sets the gain.
    if (key.KeyMode == _TExternKey::LuminanceKey && key.KeyModeDisp != LuminanceDisplay(key)) {
        key.KeyModeDisp = LuminanceDisplay(key);
        if (live) {
            SetFeedbackBit(ExternKeyKeyword::KeyModeDisplay);
        }
    }
}

// The member and the parameter must name the same thing, because Handle writes the member while
// CheckBoxMaskParameters goes by the parameter alone.
void CExternKey::HandleMaskParameter(CVideoObjectMsg& msg, Le<std::int16_t>& member,
                                     EMaskParamChanged parameter)
{
    Handle(msg, Analog{member, kBipolar}.Unmarked(),
           {.after = [&] { CheckBoxMaskParameters(parameter); },
            .alsoAfter = AlsoAfter::LiveCheck,
            .drive = [this] { SendBlock(ExtKeyBlock::Mask); }});
}

void CExternKey::KwMaskPosH(CVideoObjectMsg& msg)
{
    HandleMaskParameter(msg, m_state->HPos, EMaskParamChanged::PosH);
}

void CExternKey::KwMaskPosV(CVideoObjectMsg& msg)
{
    HandleMaskParameter(msg, m_state->VPos, EMaskParamChanged::PosV);
}

void CExternKey::KwMaskLeft(CVideoObjectMsg& msg)
{
    HandleMaskParameter(msg, m_state->Left, EMaskParamChanged::Left);
}

void CExternKey::KwMaskRight(CVideoObjectMsg& msg)
{
    HandleMaskParameter(msg, m_state->Right, EMaskParamChanged::Right);
}

void CExternKey::KwMaskTop(CVideoObjectMsg& msg)
{
    HandleMaskParameter(msg, m_state->Top, EMaskParamChanged::Top);
}

void CExternKey::KwMaskBottom(CVideoObjectMsg& msg)
{
    HandleMaskParameter(msg, m_state->Bottom, EMaskParamChanged::Bottom);
}

void CExternKey::KwMaskBoxReset(CVideoObjectMsg& msg)
{
    HandleCommand(msg, [this] {
        // All four edges are written before the first check, so no new edge is compared with an
        // old one and pushed away.
        m_state->Left = m_state->Bottom = -kDefaultBoxEdge;
        m_state->Right = m_state->Top = kDefaultBoxEdge;
        // One call for each axis is enough, as the edges are not crossed. Each sets its position
        // to -512 + 1024 / 2 = 0.
        CheckBoxMaskParameters(EMaskParamChanged::Bottom);
        CheckBoxMaskParameters(EMaskParamChanged::Left);
        SendBlock(ExtKeyBlock::Mask);
    });
}

void CExternKey::KwMaskBoxCenter(CVideoObjectMsg& msg)
{
    HandleCommand(msg, [&] {
        if (msg.data.empty()) {
            return;
        }
        // Any value above 2 counts as vertical only: a 7 becomes 2.
        const std::uint8_t axes = std::min<std::uint8_t>(msg.data[0], kVerticalOnly);
        // A 0 passes both tests, a 1 only this one and a 2 only the next.
        if (axes != kVerticalOnly) {
            Horizontal(*m_state).Center();
            // Brings the position to the middle of the new edges and reports the axis; edges -200
            // and 200 give 0.
            CheckBoxMaskParameters(EMaskParamChanged::Left);
        }
        if (axes != kHorizontalOnly) {
            Vertical(*m_state).Center();
            CheckBoxMaskParameters(EMaskParamChanged::Bottom);
        }
        // Sent once, after both axes are done.
        SendBlock(ExtKeyBlock::Mask);
    });
}

}  // namespace mixer
