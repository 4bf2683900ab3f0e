// State that comes from elsewhere: whole records from memories and files, and colours from other objects.
#include "mixer/video/keyer/object/key.h"

#include "mixer/core/actuation/actuate.h"
#include "mixer/core/messaging/x_video_object_msg.h"
#include "mixer/core/objects/recall_modifiers.h"
#include "mixer/core/objects/video_object_interpolator.h"
#include "mixer/video/keyer/object/key_trace.h"

namespace mixer {
namespace {

using Kw = KeyKeyword;

// Takes over recalled state, keeps the parts that must survive it, and prepares the key's values
// for interpolation. RecallPartOfObject handles one colour or one colour matte, chosen by keyword,
// and itself reports and drives the result. RecallExtra overwrites the whole record, then lets
// KeepOverRecall put back fields from a copy made beforehand, and only then works out matte
// limits. For a dissolve, PrepareInterpolation registers the analog fields of *m_state, and
// TieInterpolated brings the values that depend on them in line in the record it is given.
void KeepLimiting(_TColorMatte& matte, const _TColorMatte& before)
{
    matte.limit = before.limit;
    matte.limitOn = before.limitOn;
}

// Fill and border use the same item offsets, so the first keyword of the block is all that tells
// them apart.
void RegisterMatte(CVideoObjectInterpolator& interpolator, const _TColorMatte& matte, Keyword first)
{
    interpolator.RegisterAnalog(matte.soft, ColorKeyword(first, ColorItem::Soft));
    interpolator.RegisterAnalog(matte.position, ColorKeyword(first, ColorItem::Position));
    interpolator.RegisterAnalog(matte.angle, ColorKeyword(first, ColorItem::Angle));
    for (int color = 0; color < kMatteColors; ++color) {
        const _TMatte& each = matte.tMatte[color];
        interpolator.RegisterAnalog(each.hue, ColorKeyword(first, OfColor(color, ColorItem::Hue1)));
        interpolator.RegisterAnalog(each.chroma, ColorKeyword(first, OfColor(color, ColorItem::Chroma1)));
        interpolator.RegisterAnalog(each.lum, ColorKeyword(first, OfColor(color, ColorItem::Lum1)));
    }
}

}  // namespace

// There is no check of the keyword: whatever lies below the border block counts as fill.
CKeyBase::Matte CKey::MatteOfKeyword(std::uint8_t keyword)
{
    return keyword >= kBorderColorKeywords ? BorderMatte() : FillMatte();
}

int CKey::SavePartOfObject(EPartOfVideoObject part, std::uint8_t keyword, Block dst)
{
    const Matte matte = MatteOfKeyword(keyword);
    return SaveColorPart(matte.record, matte.First(), part, keyword, dst);
}

// Reports hue, chroma and luminance one by one, but drives them together as the one section of
// this colour.
void CKey::ReportAndDriveColor(const Matte& matte, int color)
{
    for (const ColorItem item : {ColorItem::Hue1, ColorItem::Chroma1, ColorItem::Lum1}) {
        SetFeedbackBit(matte.KeywordOf(item, color));
    }
    matte.Drive(CMatteDriver::SectionOf(color));
}

int CKey::RecallPartOfObject(EPartOfVideoObject part, std::uint8_t keyword, ByteSpan src)
{
    KEY_TRACE(kTraceCalls, "%s\n",
              "int CKey::RecallPartOfObject (CVideoObject::EPartOfVideoObject, unsigned char, void *)");
    const Matte matte = MatteOfKeyword(keyword);
    // This has to be a copy made now, because RecallColorPart writes through matte.record and
    // KeepLimiting needs the old limit fields.
    const _TColorMatte before = matte.record;
    const int taken = RecallColorPart(matte.record, matte.First(), part, keyword, src);
    // Nothing was taken, so nothing is reported or driven.
    if (taken == 0) {
        return 0;
    }

    if (part == VID_OBJ_PART_MATTE) {
        // A matte part is named by the keyword of its colour's hue; one that is not the first
        // colour's hue counts as the second colour.
        const int color = keyword == matte.KeywordOf(ColorItem::Hue1) ? 0 : 1;
        const _TMatte& recalled = matte.record.tMatte[color];
        KEY_TRACE(kTraceSteps, "   -RecallMatte=%x  Hue=%04x  Chroma=%04x  Lum=%04x\n", keyword,
                  static_cast<std::uint16_t>(recalled.hue), recalled.chroma.Get(), recalled.lum.Get());
        ReportAndDriveColor(matte, color);
        return taken;
    }

    KeepLimiting(matte.record, before);
    // Older wash mode in the record: it is replaced before the feedback and DriveWash, so that
    // neither passes on the retired value.
    if (matte.record.floating == IndexedWashMode::RetiredWash) {
        matte.record.floating = IndexedWashMode::Wash;
    }
    for (const ColorItem item : {ColorItem::Float, ColorItem::Soft, ColorItem::Position, ColorItem::Angle}) {
        SetFeedbackBit(matte.KeywordOf(item));
    }
    ReportAndDriveColor(matte, 0);
    ReportAndDriveColor(matte, 1);
    DriveWash(matte);
    return taken;
}

// What a recall must not change: it belongs to the operator's desk or to the application, or is not allowed.
void CKey::KeepOverRecall(const _TKey& before, std::uint16_t options)
{
    const CRecallModifiers modifiers = options;
    _TKey& key = *m_state;
    // The memory switch is taken from the record for a state file alone; other recalls leave it as
    // it was.
    if (!modifiers.Has(CRecallModifiers::FromStateFile)) {
        key.keyMemoryOn = before.keyMemoryOn;
    }
    key.keyPreview = before.keyPreview;
    key.maskPreview = before.maskPreview;
    key.autoAlign = before.autoAlign;
    KeepLimiting(key.fillColGen, before.fillColGen);
    KeepLimiting(key.borderColGen, before.borderColGen);

    // By now *m_state holds the recalled record, so useVovSource is the recalled value and not the
    // one before. Sources and coupled mode go back together, so the mode still belongs to its pair
    // of sources.
    if (modifiers.Has(CRecallModifiers::KeyXptDisable) || key.useVovSource != 0) {
        KEY_TRACE(kTraceSteps, "xptDisabled or useVovSource\n");
        key.keySource = before.keySource;
        key.fillSource = before.fillSource;
        key.coupledMode = before.coupledMode;
    }
    // Tested after the block above, on the source that would really be used. Key and fill are
    // tested apart, so one may come from the record while the other stays as it was.
    if (m_pActuate->SelfSourced(m_tCdCo.cd, key.keySource.input)) {
        key.keySource = before.keySource;
    }
    if (m_pActuate->SelfSourced(m_tCdCo.cd, key.fillSource.input)) {
        key.fillSource = before.fillSource;
    }
    if (ShadowStoreInUse()) {
        key.borderType = 0;
    }
}

int CKey::RecallExtra(ByteSpan src, std::uint16_t options)
{
    // Alignment is ended by a message to this same object before its record is overwritten, so the
    // normal handling of that keyword runs on the old state.
    if (m_state->autoAlign != AA_OFF) {
        CXVideoObjectMsg(kActuateAndDrive).SendByteToObject(m_tCdCo, Kw::AutoAlign, AC_ABSOLUTE, AA_OFF);
    }
    // For the oldest records, which end before this field.
    m_state->keyColorSelY = kKeyMidLevel;

    // Copied after the message above, since KeepOverRecall puts autoAlign back from this copy; an
    // earlier copy would bring back the alignment mode that was to end.
    const _TKey before = *m_state;
    // With kNoFill, a record shorter than _TKey leaves the fields beyond its end as they are,
    // which is why keyColorSelY got its default first.
    const int taken = RecallBlock(src, WritableBytesOf(*m_state), kNoFill);
    KeepOverRecall(before, options);
    // The flag tested is the one KeepOverRecall has put back, while the colours are the recalled
    // ones. Tested before that call, it would follow the record's flag instead.
    if (m_state->fillColGen.limitOn != 0) {
        DetermineFillMatteLimits();
    }
    if (m_state->borderColGen.limitOn != 0) {
        DetermineBorderMatteLimits();
    }
    m_recalled = false;
    return taken;
}

void CKey::TieInterpolated(Block state, bool live)
{
    // The cast below needs at least a whole _TKey; a shorter block is left untouched, and bytes
    // beyond the record are ignored.
    if (state.size() < sizeof(_TKey)) {
        return;
    }
    _TKey& key = *reinterpret_cast<_TKey*>(state.data());
    TieBoxCentresToEdges(key, live);
    // Whether a luminance key is the linear one follows its levels, as when a panel moves them across the
    // centre's band; left as it was, the panels showed the mode of the dissolve's start until its end, and
    // after a stop on the way until the next start decided it again.
    if (key.keyMode == MODE_LUMINANCE) {
        const EKeyModes display = LuminanceDisplay(key);
        // Writes and reports on a change alone, so the steps of a dissolve that stay on one side
        // of the band cause no feedback. A record that is not live is corrected without feedback.
        if (display != key.keyModeDisplay) {
            key.keyModeDisplay = display;
            if (live) {
                SetFeedbackBit(Kw::KeyModeDisplay);
            }
        }
    }
}

int CKey::PrepareInterpolation(CVideoObjectInterpolator* interpolator)
{
    // Holds a reference, so the interpolator is given the field inside *m_state, the same record
    // that BeginRegister gets, and not a copy that would end with this function.
    struct Track
    {
        const _TKey::Value& value;
        Kw keyword;
    };
    const _TKey& key = *m_state;
    // Sources, modes and switches are absent, as they have no values in between. Both views of
    // each slope are listed, because TieInterpolated does not convert one into the other. Elements
    // of selLeft, selRight and selY go by their index constants, as they carry mask, shadow and
    // secondary-colour values. A new analog field needs a row here to move in a dissolve.
    const Track tracks[]{
        {key.borderOpacity, Kw::BorderOpacity},
        {key.borderPosition, Kw::BorderPosition},
        {key.keyOpacity, Kw::KeyOpacity},
        {key.hue, Kw::Hue},
        {key.chroma, Kw::Chroma},
        {key.luminance[_TKey::kKeyLuminance], Kw::VexaLuminance},
        {key.cleanup[KEY_TYPE_ADDITIVE], Kw::CleanupAddKey},
        {key.cleanup[KEY_TYPE_LUMINANCE], Kw::CleanupLumKey},
        {key.cleanup[KEY_TYPE_CHROMA], Kw::CleanupChrKey},
        {key.density[KEY_TYPE_ADDITIVE], Kw::DensityAddKey},
        {key.density[KEY_TYPE_LUMINANCE], Kw::DensityLumKey},
        {key.density[KEY_TYPE_CHROMA], Kw::DensityChrKey},
        {key.clip[KEY_TYPE_ADDITIVE], Kw::ClipAddKey},
        {key.clip[KEY_TYPE_LUMINANCE], Kw::ClipLumKey},
        {key.clip[KEY_TYPE_CHROMA], Kw::ClipChrKey},
        {key.gain[KEY_TYPE_ADDITIVE], Kw::GainAddKey},
        {key.gain[KEY_TYPE_LUMINANCE], Kw::GainLumKey},
        {key.gain[KEY_TYPE_CHROMA], Kw::GainChrKey},
        {key.keyColorSelY, Kw::KeyColorSelY},
        {key.selChroma, Kw::SelChroma},
        {key.selLeft[_TKey::kInhibitSize], Kw::InhibitMaskSize},
        {key.selLeft[_TKey::kInhibitSoftness], Kw::InhibitMaskSoft},
        {key.selLeft[_TKey::kInhibitOpacity], Kw::InhibitMaskOpacity},
        {key.selRight[_TKey::kShadowClip], Kw::ChromakeyShadowClip},
        {key.selRight[_TKey::kShadowGain], Kw::ChromakeyShadowGain},
        {key.selRight[_TKey::kShadowDensity], Kw::ChromakeyShadowDensity},
        {key.selY[_TKey::kSecondaryHue], Kw::SecondaryHue},
        {key.selY[_TKey::kSecondaryChroma], Kw::ChromaSecondary},
        {key.selY[_TKey::kSecondaryLuminance], Kw::LumSecondary},
        {key.pssPos, Kw::PSSPos},
        {key.pssSize, Kw::PSSSize},
        {key.maskPosH, Kw::MaskPosH},
        {key.maskPosV, Kw::MaskPosV},
        {key.maskLeft, Kw::MaskLeft},
        {key.maskRight, Kw::MaskRight},
        {key.maskTop, Kw::MaskTop},
        {key.maskBottom, Kw::MaskBottom},
        {key.maskBoxSoft, Kw::MaskBoxSoft},
        {key.borderWidth, Kw::BorderWidth},
        {key.secondaryThreshold, Kw::DynThreshold},
        {key.flareSuppression, Kw::FlareSuppression},
        {key.presetPatternSize, Kw::PresetPatternSize},
        {key.presetPatternBorderSoftSymmetry, Kw::PresetPatternBorderSoftSymmetry},
        {key.selChromaSecondary, Kw::SelectivityChromaSecondary},
        {key.coring, Kw::Coring},
        {key.fringe, Kw::Fringe},
        {key.forceMaskSize, Kw::ForceMaskSize},
    };

    // All registrations, including those of the two mattes, must lie between BeginRegister and
    // EndRegister.
    interpolator->BeginRegister(m_state);
    RegisterMatte(*interpolator, key.fillColGen, kFillColorKeywords);
    RegisterMatte(*interpolator, key.borderColGen, kBorderColorKeywords);
    for (const Track& track : tracks) {
        interpolator->RegisterAnalog(track.value, track.keyword);
    }
    interpolator->EndRegister();
    return 0;
}

}  // namespace mixer
