// The keywords that shape the key signal, as the other frames understand them: clip and gain or clean-up and
// density for each kind of key, and position, size and softness.
#include "mixer/video/keyer/object/key_base.h"

#include "mixer/video/keyer/keywords/key_values.h"

namespace mixer {
namespace {

using Kw = KeyKeyword;

}  // namespace

// The common drive step for clip, gain, clean-up and density: the values first, then the trigger,
// which would otherwise go out ahead of them.
void CKeyBase::DriveLevels()
{
    DriveClipGainCleanupDensity();
    DriveTriggerDSP();
}

// Switches one kind of key between its two pairs of levels. Only the luminance switch has a say in
// the key mode, so for the other kinds the decision does nothing. Flag gets true as its second
// argument for chroma alone.
void CKeyBase::HandleCleanDensOn(CVideoObjectMsg& msg, EKeyType type)
{
    const auto decide = [&] {
        if (type == KEY_TYPE_LUMINANCE) {
            DetermineKeyMode();
        }
    };
    const auto drive = [this] {
        DriveClipGainCleanupDensity();
        DriveOpcodeAndTriggerDSP();
    };
    Handle(msg, Flag{m_state->cleanDens[type], type == KEY_TYPE_CHROMA},
           {.after = decide, .alsoAfter = AlsoAfter::LiveCheck, .drive = drive});
}

// The caller picks the array, clean-up or density, and type picks the element in it.
// DetermineCleanDens is told the same type, so the two must not be mixed.
void CKeyBase::HandleCleanDens(CVideoObjectMsg& msg, _TKey::Triple& levels, EKeyType type)
{
    Handle(msg, Analog{levels[type], kUnipolar},
           {.after = [&] { DetermineCleanDens(type, false); },
            .alsoAfter = AlsoAfter::AnyCheck,
            .drive = [this] { DriveLevels(); }});
}

// The counterpart for clip and gain, which brings the values that depend on them up to date for
// this type. The default comes from the caller: the middle level for the clips, 0 for the chroma
// gain.
void CKeyBase::HandleClipOrGain(CVideoObjectMsg& msg, _TKey::Triple& levels, EKeyType type, std::int16_t def)
{
    Handle(msg, Analog{levels[type], kUnipolar, def},
           {.after = [&] { CalcQsdCHiCLoFromCG(type); },
            .alsoAfter = AlsoAfter::AnyCheck,
            .drive = [this] { DriveLevels(); }});
}

// A level that decides whether a luminance key counts as linear.
void CKeyBase::HandleLinearityLevel(CVideoObjectMsg& msg, _TKey::Triple& levels)
{
    // Has to be a reference. The lambda compares the level before and after the message, and a
    // copy would keep the old value, so no change would show.
    _TKey::Value& level = levels[KEY_TYPE_LUMINANCE];
    const bool wasLinear = level <= kMaxLinearLevel;
    const auto decide = [&] {
        // Only crossing the limit matters. From kMaxLinearLevel to one more, linear turns into not
        // linear and the mode is decided again; from one above to two above, it is skipped. A
        // check decides regardless, since it may come without a change.
        if (msg.bfd.check || wasLinear != (level <= kMaxLinearLevel)) {
            DetermineKeyMode();
        }
    };
    Handle(msg, Analog{level, kUnipolar},
           {.after = decide, .alsoAfter = AlsoAfter::LiveCheck, .drive = [this] { DriveKeyMode(true); }});
}

void CKeyBase::KwCDAdditiveKey(CVideoObjectMsg& msg)
{
    HandleCleanDensOn(msg, KEY_TYPE_ADDITIVE);
}

void CKeyBase::KwCleanupAddKey(CVideoObjectMsg& msg)
{
    HandleCleanDens(msg, m_state->cleanup, KEY_TYPE_ADDITIVE);
}

void CKeyBase::KwDensityAddKey(CVideoObjectMsg& msg)
{
    HandleCleanDens(msg, m_state->density, KEY_TYPE_ADDITIVE);
}

void CKeyBase::KwClipAddKey(CVideoObjectMsg& msg)
{
    HandleClipOrGain(msg, m_state->clip, KEY_TYPE_ADDITIVE, kKeyMidLevel);
}

void CKeyBase::KwGainAddKey(CVideoObjectMsg& msg)
{
    // The three gains go three ways: this one is stored and driven with no further step, the
    // luminance gain counts towards linearity, and the chroma gain is treated like a clip.
    Handle(msg, Analog{m_state->gain[KEY_TYPE_ADDITIVE], kUnipolar}, [this] { DriveLevels(); });
}

void CKeyBase::KwCDLuminanceKey(CVideoObjectMsg& msg)
{
    HandleCleanDensOn(msg, KEY_TYPE_LUMINANCE);
}

void CKeyBase::KwCleanupLumKey(CVideoObjectMsg& msg)
{
    HandleLinearityLevel(msg, m_state->cleanup);
}

void CKeyBase::KwDensityLumKey(CVideoObjectMsg& msg)
{
    HandleLinearityLevel(msg, m_state->density);
}

void CKeyBase::KwClipLumKey(CVideoObjectMsg& msg)
{
    // The clip has no part in the linearity test; clean-up, density and gain do.
    HandleClipOrGain(msg, m_state->clip, KEY_TYPE_LUMINANCE, kKeyMidLevel);
}

void CKeyBase::KwGainLumKey(CVideoObjectMsg& msg)
{
    HandleLinearityLevel(msg, m_state->gain);
}

void CKeyBase::KwCDChromaKey(CVideoObjectMsg& msg)
{
    HandleCleanDensOn(msg, KEY_TYPE_CHROMA);
}

void CKeyBase::KwCleanupChrKey(CVideoObjectMsg& msg)
{
    HandleCleanDens(msg, m_state->cleanup, KEY_TYPE_CHROMA);
}

void CKeyBase::KwDensityChrKey(CVideoObjectMsg& msg)
{
    HandleCleanDens(msg, m_state->density, KEY_TYPE_CHROMA);
}

void CKeyBase::KwClipChrKey(CVideoObjectMsg& msg)
{
    HandleClipOrGain(msg, m_state->clip, KEY_TYPE_CHROMA, kKeyMidLevel);
}

void CKeyBase::KwGainChrKey(CVideoObjectMsg& msg)
{
    HandleClipOrGain(msg, m_state->gain, KEY_TYPE_CHROMA, 0);
}

void CKeyBase::DrivePss()
{
    DrivePssComplete();
    DriveTriggerDSP();
}

// For position and size, which together span a range, so a change of either calls ShrinkPssRange.
// Softness is unipolar and does without that step.
void CKeyBase::HandlePssValue(CVideoObjectMsg& msg, _TKey::Value& value, std::int16_t def)
{
    Handle(msg, Analog{value, kBipolar, def},
           {.after = [this] { ShrinkPssRange(); },
            .alsoAfter = AlsoAfter::AnyCheck,
            .drive = [this] { DrivePss(); }});
}

void CKeyBase::KwPSSOn(CVideoObjectMsg& msg)
{
    const auto drive = [this] {
        DrivePssComplete();
        DriveKeyMode(false);
    };
    Handle(msg, Flag{m_state->pssOn},
           {.after = [this] { DetermineKeyMode(); }, .alsoAfter = AlsoAfter::LiveCheck, .drive = drive});
}

void CKeyBase::KwPSSPos(CVideoObjectMsg& msg)
{
    HandlePssValue(msg, m_state->pssPos, 0);
}

void CKeyBase::KwPSSSize(CVideoObjectMsg& msg)
{
    HandlePssValue(msg, m_state->pssSize, m_defaultPssSize);
}

void CKeyBase::KwPSSSoft(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_state->pssSoft, kUnipolar}, [this] { DrivePss(); });
}

void CKeyBase::KwPSSReset(CVideoObjectMsg& msg)
{
    const auto reset = [this] {
        m_state->pssPos = 0;
        // The default size is a member and not a constant, and KwPSSSize uses the same one, so a
        // reset and a default agree.
        m_state->pssSize = m_defaultPssSize;
        m_state->pssSoft = 0;
        // The values are written here without their own handlers, so their keywords have to be
        // reported as changed by hand.
        SetFeedbackBits({Kw::PSSPos, Kw::PSSSize, Kw::PSSSoft});
    };
    HandleCommand(msg, reset, [this] { DrivePss(); });
}

}  // namespace mixer
