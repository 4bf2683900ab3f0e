// The keywords of a keyer's masks and of the box that can shape them, and the switches of its
// transform-engine channel. On this frame the key mask is the force mask, and the inhibit mask comes on top.
#include "mixer/video/keyer/object/key_base.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/system/system.h"
#include "mixer/video/keyer/keywords/key_values.h"
#include "mixer/video/keyer/object/key_trace.h"

#include <algorithm>

namespace mixer {
namespace {

using Kw = KeyKeyword;
using Changed = eMaskParamChanged;

// Distance from the middle to each edge, so the default box reaches from -512 to 512 and is 1024
// wide and high.
constexpr std::int16_t kDefaultBoxReach = 512;
constexpr std::uint8_t kWarningDialog = 1;

// The box in one direction.
struct BoxAxis
{
    // Negative when the edges have passed each other; the methods below treat such a box as
    // twisted.
    int Size() const { return high - low; }

    // The box keeps its size and stops at the picture's edge.
    void FollowCentre()
    {
        constexpr int kSizeOfTwistedBox = 2;
        // A twisted box gets size 2, one step to each side of the centre. A box larger than the
        // whole range is cut to it, because std::clamp needs a lower bound that does not exceed
        // the upper one.
        const int size = Size() < 0 ? kSizeOfTwistedBox : std::min(Size(), kBipolar.max - kBipolar.min);
        const int half = size >> 1;
        // For an odd size the high side gets the extra step. Size 101 gives half 50 and rest 51,
        // so around centre 20 the box runs from -30 to 71. CentreBetweenEdges rounds the same way
        // and finds 20 again, so the centre does not creep.
        const int rest = size - half;
        centre = static_cast<std::int16_t>(std::clamp<int>(centre, kBipolar.min + half, kBipolar.max - rest));
        low = static_cast<std::int16_t>(centre - half);
        high = static_cast<std::int16_t>(centre + rest);
    }

    // An edge that passes the other takes it along.
    void FollowEdge(bool lowMoved)
    {
        // The edge that moved wins. With low set to 300 and high at 200, high becomes 300 and the
        // box has size 0; had high been moved to 200, low would follow it there. After this the
        // size is not negative, as CentreBetweenEdges requires.
        if (low > high && lowMoved) {
            high = low;
        } else if (low > high) {
            low = high;
        }
        CentreBetweenEdges();
    }

    // The centre that the edges give, as after an edge moved; the edges stay. True when the centre moved.
    bool CentreBetweenEdges()
    {
        const auto between = static_cast<std::int16_t>(low + (Size() >> 1));
        // A twisted box has no usable middle, so its centre is left alone and reported as not
        // moved.
        if (Size() < 0 || centre == between) {
            return false;
        }
        centre = between;
        return true;
    }

    void MoveToMiddle()
    {
        const int half = Size() >> 1;
        low = static_cast<std::int16_t>(-half);
        high = static_cast<std::int16_t>(half);
    }

    // References into a _TKey, so each method changes the state directly and the key must outlive
    // the axis. Horizontal and Vertical fill them by position: low, centre, high.
    _TKey::Value& low;
    _TKey::Value& centre;
    _TKey::Value& high;
};

BoxAxis Horizontal(_TKey& key)
{
    return {key.maskLeft, key.maskPosH, key.maskRight};
}

BoxAxis Vertical(_TKey& key)
{
    // Bottom is the low edge and top the high one, so larger values lie further up.
    return {key.maskBottom, key.maskPosV, key.maskTop};
}

// Cuts to 16 bits for the trace: -512 prints as fe00 rather than as eight digits.
unsigned Word(int value)
{
    return static_cast<std::uint16_t>(value);
}

}  // namespace

// On the other frames the key mask and selectivity masking share their hardware: the later one wins.
void CKeyBase::SwitchOffExcludedMask(std::uint8_t& on, KeyKeyword keyword, const char* heading,
                                     const char* text)
{
    // Cleared before the call below, so that the handler drives the mask as switched off.
    on = 0;
    CVideoObjectMsg drive;
    drive.tCdCo = m_tCdCo;
    drive.keyword = Keyword(keyword);
    drive.bfd = {.drive = true};
    // Goes straight to the handler in the common table, so neither Dispatch nor its DoMeCouple
    // runs for this message. The flags hold drive alone, which leaves the cleared value as it is.
    kwFuncKey.Call(*this, drive.keyword, drive);
    SetFeedbackBit(keyword);

    // The mask goes off in every mode, but the operator is told only in chroma mode.
    if (m_state->keyMode == MODE_CHROMA) {
        CWarningDialog dialog;
        dialog.New(kWarningDialog, "WARNING!", heading, text);
        dialog.Execute();
    }
}

void CKeyBase::DriveKeyMask()
{
    DriveMaskAndKeyOnOff(false);
    DriveLinearMask();
}

void CKeyBase::KwMaskOn(CVideoObjectMsg& msg)
{
    if (IsMerloMf()) {
        Handle(msg, Flag{m_state->maskOn}, [this] { DriveForceMask(); });
        return;
    }
    // While the key comes from a pattern, a set is dropped whole, along with a drive flag in the
    // same message.
    if (msg.IsSet() && m_state->KeysFromPattern()) {
        return;
    }
    const auto excludeSelectivityMask = [this] {
        // Acts only when both masks are on, so switching the key mask off does not touch
        // selectivity masking.
        if (m_state->maskOn != 0 && m_state->selDuoOn != 0) {
            SwitchOffExcludedMask(m_state->selDuoOn, Kw::SelDuoOn, "Key Mask",
                                  "It is not possible to use 'Key mask' and 'Selectivity Mask'. "
                                  "Selectivity Mask has been switched off!");
        }
    };
    Handle(msg, Flag{m_state->maskOn},
           {.after = excludeSelectivityMask, .drive = [this] { DriveKeyMask(); }});
}

void CKeyBase::KwMaskType(CVideoObjectMsg& msg)
{
    if (IsMerloMf()) {
        Handle(msg, Choice{m_state->maskType, m_pMaskTypeRange, KeyGenSource::KeyerWipe},
               [this] { DriveForceMask(); });
        return;
    }
    // Taken before Handle replaces the type, since DetermineMaskType needs the previous one. On a
    // check there is no previous type, and the current one is passed instead.
    const std::uint8_t before = m_state->maskType;
    const auto drive = [this] {
        DriveMaskType();
        DriveSelectivityMasking();
        DrivePreview();
    };
    // The default has to be a type that this range offers: the box if it is there, otherwise the
    // first entry.
    const bool hasBox = m_pMaskTypeRange.Find(KeyMaskType::Box) >= 0;
    Handle(msg, Choice{m_state->maskType, m_pMaskTypeRange, hasBox ? KeyMaskType::Box : m_pMaskTypeRange[0]},
           {.after = [&] { DetermineMaskType(before); },
            .afterCheck = [this] { DetermineMaskType(m_state->maskType); },
            .drive = drive});
}

void CKeyBase::KwMaskInvert(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_state->maskInvert},
           [this] { IsMerloMf() ? DriveForceMask() : DriveMaskAndKeyOnOff(false); });
}

void CKeyBase::KwMaskForcedFgd(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_state->forcedFgd}, [this] { DriveKeyMask(); });
}

// Only a request: the state changes when the bank's transition announces its preview.
void CKeyBase::KwMaskPreview(CVideoObjectMsg& msg)
{
    const auto request = [&] {
        // The flag is applied to a local copy, so m_state->maskPreview stays unchanged, and
        // SetMaskPvwRequest is called only if Apply reports success.
        std::uint8_t wanted = m_state->maskPreview;
        if (Flag{wanted}.Apply(msg, m_tCdCo)) {
            SetMaskPvwRequest(wanted != 0);
        }
    };
    Handle(msg, Flag{m_state->maskPreview}, {.set = request});
}

// Restores the rule that the edges are in order and the centre lies between them, after one value
// of the box has changed. The argument tells which value the operator moved, as that one leads and
// the others follow.
void CKeyBase::CheckBoxMaskParameters(eMaskParamChanged changed)
{
    const bool horizontal = changed == Changed::PosH || changed == Changed::Left || changed == Changed::Right;
    // Has to be initialised in one go: a BoxAxis holds references and cannot be assigned to later.
    BoxAxis axis = horizontal ? Horizontal(*m_state) : Vertical(*m_state);
    if (changed == Changed::PosH || changed == Changed::PosV) {
        axis.FollowCentre();
    } else {
        axis.FollowEdge(changed == Changed::Left || changed == Changed::Bottom);
    }
    if (horizontal) {
        // One moved value can shift the other two, so the whole direction is reported.
        SetFeedbackBits({Kw::MaskLeft, Kw::MaskRight, Kw::MaskPosH});
    } else {
        SetFeedbackBits({Kw::MaskTop, Kw::MaskBottom, Kw::MaskPosV});
    }
    SetSaveInhibitMaskBox();

    const BoxAxis h = Horizontal(*m_state);
    const BoxAxis v = Vertical(*m_state);
    KEY_TRACE(kTraceValues, "L:H:R:d | %04x %04x %04x %04x | B:V:T:d %04x %04x %04x %04x\n\n", Word(h.low),
              Word(h.centre), Word(h.high), Word(h.Size()), Word(v.low), Word(v.centre), Word(v.high),
              Word(v.Size()));
}

void CKeyBase::TieBoxCentresToEdges(_TKey& key, bool live)
{
    // The centre is corrected first and live tested second. With the operands swapped, a key that
    // is not live would keep its old centre; as it stands, only the feedback is left out.
    if (Horizontal(key).CentreBetweenEdges() && live) {
        SetFeedbackBit(Kw::MaskPosH);
    }
    if (Vertical(key).CentreBetweenEdges() && live) {
        SetFeedbackBit(Kw::MaskPosV);
    }
}

// The way for all six values of the box. The value is stored by itself at first, so the box may be
// twisted until CheckBoxMaskParameters has run.
void CKeyBase::HandleBoxValue(CVideoObjectMsg& msg, _TKey::Value& value, std::int16_t def,
                              eMaskParamChanged changed)
{
    Handle(msg, Analog{value, kBipolar, def},
           {.after = [&] { CheckBoxMaskParameters(changed); },
            .alsoAfter = AlsoAfter::AnyCheck,
            .drive = [this] { DriveRectMask(); }});
}

void CKeyBase::KwMaskPosH(CVideoObjectMsg& msg)
{
    HandleBoxValue(msg, m_state->maskPosH, 0, Changed::PosH);
}

void CKeyBase::KwMaskPosV(CVideoObjectMsg& msg)
{
    HandleBoxValue(msg, m_state->maskPosV, 0, Changed::PosV);
}

void CKeyBase::KwMaskLeft(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        KEY_TRACE(kTraceValues, "\nmaskLeft=%04x", msg.Reader().U16());
    }
    HandleBoxValue(msg, m_state->maskLeft, -kDefaultBoxReach, Changed::Left);
}

void CKeyBase::KwMaskRight(CVideoObjectMsg& msg)
{
    HandleBoxValue(msg, m_state->maskRight, kDefaultBoxReach, Changed::Right);
}

void CKeyBase::KwMaskTop(CVideoObjectMsg& msg)
{
    HandleBoxValue(msg, m_state->maskTop, kDefaultBoxReach, Changed::Top);
}

void CKeyBase::KwMaskBottom(CVideoObjectMsg& msg)
{
    HandleBoxValue(msg, m_state->maskBottom, -kDefaultBoxReach, Changed::Bottom);
}

void CKeyBase::KwMaskBoxReset(CVideoObjectMsg& msg)
{
    const auto reset = [this] {
        m_state->maskLeft = -kDefaultBoxReach;
        m_state->maskRight = kDefaultBoxReach;
        m_state->maskBottom = -kDefaultBoxReach;
        m_state->maskTop = kDefaultBoxReach;
        // One call for each direction is enough. Naming an edge makes the centre follow the edges:
        // -512 + (1024 >> 1) gives 0. Naming a centre would move the new edges to the old centre.
        CheckBoxMaskParameters(Changed::Bottom);
        CheckBoxMaskParameters(Changed::Left);
    };
    HandleCommand(msg, reset, [this] { DriveRectMask(); });
}

void CKeyBase::CenterBoxHorizontally()
{
    BoxAxis axis = Horizontal(*m_state);
    KEY_TRACE(kTraceValues, "\nleft/right/size 0x%04x 0x%04x 0x%04x\n", Word(axis.low), Word(axis.high),
              Word(axis.Size()));
    // Sets the edges only; the centre follows in the next call, because an edge is named as
    // changed.
    axis.MoveToMiddle();
    CheckBoxMaskParameters(Changed::Left);
    KEY_TRACE(kTraceValues, "left/right/size 0x%04x 0x%04x\n", Word(axis.low), Word(axis.high));
}

void CKeyBase::CenterBoxVertically()
{
    Vertical(*m_state).MoveToMiddle();
    CheckBoxMaskParameters(Changed::Bottom);
}

void CKeyBase::KwMaskBoxCenter(CVideoObjectMsg& msg)
{
    const auto centre = [&] {
        const Axes axes = AxesOf(msg);
        if (axes.horizontal) {
            CenterBoxHorizontally();
        }
        if (axes.vertical) {
            CenterBoxVertically();
        }
    };
    HandleCommand(msg, centre, [this] { DriveRectMask(); });
}

void CKeyBase::KwMaskBoxSoftOn(CVideoObjectMsg& msg)
{
    // The box's softness has its own drive on the other frames, whereas here it is part of the
    // pattern parameters.
    Handle(msg, Flag{m_state->maskBoxSoftOn},
           [this] { IsMerloMf() ? DrivePatternKeyParam() : DriveMaskBoxSoftOn(); });
}

void CKeyBase::KwMaskBoxSoft(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_state->maskBoxSoft, kUnipolar},
           [this] { IsMerloMf() ? DrivePatternKeyParam() : DriveMaskBoxSoft(); });
}

void CKeyBase::KwForceMaskOpacity(CVideoObjectMsg& msg)
{
    // The opacity is kept in the field dynThreshold, so whatever else uses that field sees the
    // same number.
    HandleFamilyValue(msg, Analog{m_state->dynThreshold, kUnipolar, kFullOpacity},
                      [this] { DriveForceMaskOpacity(); });
}

void CKeyBase::KwForceMaskSoftOn(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, Flag{m_state->forceMaskSoftOn}, [this] { DriveForceMask(); });
}

void CKeyBase::KwForceMaskSize(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, Analog{m_state->forceMaskSize, kUnipolar}, [this] { DriveForceMask(); });
}

void CKeyBase::KwInhibitMaskOn(CVideoObjectMsg& msg)
{
    // Size and switch of the inhibit mask have a further step that saves them; its other values
    // are only stored and driven.
    HandleFamilyValue(
        msg, Flag{m_state->inhibitMaskOn}, [this] { DriveInhibitMask(); },
        [this] { SetSaveInhibitMaskOn(); });
}

void CKeyBase::KwInhibitMaskType(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, Choice{m_state->inhibitMaskType, m_pMaskTypeRange, KeyGenSource::KeyerWipe},
                      [this] { DriveInhibitMask(); });
}

void CKeyBase::KwInhibitMaskInvert(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, Flag{m_state->inhibitMaskInvert}, [this] { DriveInhibitMask(); });
}

void CKeyBase::KwInhibitMaskSoftOn(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, Flag{m_state->inhibitMaskSoftOn}, [this] { DriveInhibitMask(); });
}

void CKeyBase::KwInhibitMaskSoft(CVideoObjectMsg& msg)
{
    // Softness, opacity and size of the inhibit mask are kept in elements of selLeft. A change to
    // that array's layout or use has to take these three into account.
    HandleFamilyValue(msg, Analog{m_state->selLeft[_TKey::kInhibitSoftness], kUnipolar},
                      [this] { DriveInhibitMask(); });
}

void CKeyBase::KwInhibitMaskOpacity(CVideoObjectMsg& msg)
{
    HandleFamilyValue(msg, Analog{m_state->selLeft[_TKey::kInhibitOpacity], kUnipolar, kFullOpacity},
                      [this] { DriveInhibitMaskOpacity(); });
}

void CKeyBase::KwInhibitMaskSize(CVideoObjectMsg& msg)
{
    HandleFamilyValue(
        msg, Analog{m_state->selLeft[_TKey::kInhibitSize], kUnipolar}, [this] { DriveInhibitMask(); },
        [this] { SetSaveInhibitMaskSize(); });
}

// Without a channel of the transform engine a switch takes every value as 0.
void CKeyBase::HandleVovSwitch(CVideoObjectMsg& msg, std::uint8_t& flag, Step drive)
{
    HandleFamilyValue(msg, Flag{flag}, drive, [&] {
        // Asked for each message, by device and keyer, so the flag follows the system's options
        // and not a value read once.
        if (!m_pcSystem->GetSysOptionTEChannel(m_tCdCo.cd, static_cast<std::uint8_t>(KeyerIndex()))) {
            flag = 0;
        }
    });
}

void CKeyBase::KwVovOn(CVideoObjectMsg& msg)
{
    HandleVovSwitch(msg, m_state->vovOn, [this] { DriveVovOn(); });
}

void CKeyBase::KwUseVovSource(CVideoObjectMsg& msg)
{
    // Empty drive step: the switch is stored, but drives nothing by itself.
    HandleVovSwitch(msg, m_state->useVovSource, {});
}

}  // namespace mixer
