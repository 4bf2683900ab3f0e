// Which handler serves which keyword, and the way there.
#include "mixer/video/keyer/object/key.h"

#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

using Kw = KeyKeyword;

// Tested by CKey::ParseMessage. At 0 the console stays quiet; at another value a line is printed
// for a message that has its actuate flag set and a keyword within the table's range. A message
// without that flag, or with a keyword beyond the last one, leaves no line.
int qsdyrt1 = 0;
SHELL_VARIABLE(qsdyrt1, "not 0: print every command that a keyer receives");

// All that a keyer keeps is operational, so a row need not say so.
template <typename Keyer>
struct KeyerRow
{
    Kw keyword;
    // The handler type belongs to the table's class. A pointer to a CKeyBase method converts to a
    // handler of the derived CKey, but not the other way round, so the common rows can fill either
    // table while rows that name CKey methods fit CKey's alone.
    typename KeywordTable<Keyer>::Handler handler;
};

// Works on its own copy of the table, taken by value, and hands that copy back. Starting from an
// empty table gives the common one; starting from a filled one lays further rows over it.
template <typename Keyer>
constexpr KeywordTable<Keyer> With(KeywordTable<Keyer> table, std::initializer_list<KeyerRow<Keyer>> rows)
{
    // Rows go in from first to last. When a keyword is already in the table that was passed in,
    // its row here is the later one that Add sees.
    for (const KeyerRow<Keyer>& row : rows) {
        table.Add({row.keyword, Setting::Operational, row.handler});
    }
    return table;
}

}  // namespace

// Builds the table from the handlers that CKeyBase offers. It is instantiated once for each of the
// two classes, because a table holds handlers of its own class's type. A keyword added for both
// classes needs one row here and none in MakeOwnKeywordTable.
template <typename Keyer>
constexpr KeywordTable<Keyer> CKeyBase::MakeKeywordTable()
{
    // The list only refers to its elements, which live as long as this variable does. With reads
    // them before the function returns, so what leaves is the filled table and not the list.
    const std::initializer_list<KeyerRow<Keyer>> rows{
        {Kw::Null, &CKeyBase::KwNull},
        {Kw::KeyMode, &CKeyBase::KwKeyMode},
        {Kw::FillSource, &CKeyBase::KwFillSource},
        {Kw::KeySource, &CKeyBase::KwKeySource},
        {Kw::CoupledMode, &CKeyBase::KwCoupledMode},
        {Kw::ForegroundFade, &CKeyBase::KwForegroundFade},
        {Kw::BorderOn, &CKeyBase::KwBorderOn},
        {Kw::BorderType, &CKeyBase::KwBorderType},
        {Kw::BorderOpacity, &CKeyBase::KwBorderOpacity},
        {Kw::BorderPosition, &CKeyBase::KwBorderPosition},
        {Kw::ShadStorePosH, &CKeyBase::KwShadStorePosH},
        {Kw::ShadStorePosV, &CKeyBase::KwShadStorePosV},
        {Kw::KeyInvert, &CKeyBase::KwKeyInvert},
        {Kw::KeyOpacity, &CKeyBase::KwKeyOpacity},
        {Kw::FillMatte, &CKeyBase::KwFillMatte},
        {Kw::KeyColor3D, &CKeyBase::KwKeyColor3D},
        {Kw::ColorCancel1, &CKeyBase::KwColorCancel1},
        {Kw::ColorCancel2, &CKeyBase::KwColorCancel2},
        {Kw::DynColorCancel, &CKeyBase::KwDynColorCancel},
        {Kw::KeyPreview, &CKeyBase::KwKeyPreview},
        {Kw::NoiseReductionOn, &CKeyBase::KwNoiseReductionOn},
        {Kw::DynThreshold, &CKeyBase::KwDynThreshold},
        {Kw::BorderWidth, &CKeyBase::KwBorderWidth},
        {Kw::ShadStoreCenter, &CKeyBase::KwShadStoreCenter},
        {Kw::VideoInBorderOn, &CKeyBase::KwVideoInBorderOn},
        {Kw::SShapingMode, &CKeyBase::KwSShapingMode},
        {Kw::KeyModeDisplay, &CKeyBase::KwKeyModeDisplay},
        {Kw::Hue, &CKeyBase::KwHue},
        {Kw::Chroma, &CKeyBase::KwChroma},
        {Kw::VexaLuminance, &CKeyBase::KwVexaLuminance},
        {Kw::FgdFadeLuminance, &CKeyBase::KwFgdFadeLuminance},
        {Kw::CDAdditiveKey, &CKeyBase::KwCDAdditiveKey},
        {Kw::CleanupAddKey, &CKeyBase::KwCleanupAddKey},
        {Kw::DensityAddKey, &CKeyBase::KwDensityAddKey},
        {Kw::ClipAddKey, &CKeyBase::KwClipAddKey},
        {Kw::GainAddKey, &CKeyBase::KwGainAddKey},
        {Kw::CDLuminanceKey, &CKeyBase::KwCDLuminanceKey},
        {Kw::CleanupLumKey, &CKeyBase::KwCleanupLumKey},
        {Kw::DensityLumKey, &CKeyBase::KwDensityLumKey},
        {Kw::ClipLumKey, &CKeyBase::KwClipLumKey},
        {Kw::GainLumKey, &CKeyBase::KwGainLumKey},
        {Kw::CDChromaKey, &CKeyBase::KwCDChromaKey},
        {Kw::CleanupChrKey, &CKeyBase::KwCleanupChrKey},
        {Kw::DensityChrKey, &CKeyBase::KwDensityChrKey},
        {Kw::ClipChrKey, &CKeyBase::KwClipChrKey},
        {Kw::GainChrKey, &CKeyBase::KwGainChrKey},
        {Kw::KeyColorSelY, &CKeyBase::KwKeyColorSelY},
        {Kw::SelChroma, &CKeyBase::KwSelChroma},
        {Kw::SelDuoOn, &CKeyBase::KwSelDuoOn},
        {Kw::SelMatch, &CKeyBase::KwSelMatch},
        {Kw::MainSelLeft, &CKeyBase::KwMainSelLeft},
        {Kw::MainSelRight, &CKeyBase::KwMainSelRight},
        {Kw::MainSelY, &CKeyBase::KwMainSelY},
        {Kw::InnerSelLeft, &CKeyBase::KwInnerSelLeft},
        {Kw::InnerSelRight, &CKeyBase::KwInnerSelRight},
        {Kw::InnerSelY, &CKeyBase::KwInnerSelY},
        {Kw::OuterSelLeft, &CKeyBase::KwOuterSelLeft},
        {Kw::OuterSelRight, &CKeyBase::KwOuterSelRight},
        {Kw::OuterSelY, &CKeyBase::KwOuterSelY},
        {Kw::PSSOn, &CKeyBase::KwPSSOn},
        {Kw::PSSPos, &CKeyBase::KwPSSPos},
        {Kw::PSSSize, &CKeyBase::KwPSSSize},
        {Kw::PSSSoft, &CKeyBase::KwPSSSoft},
        {Kw::PSSReset, &CKeyBase::KwPSSReset},
        {Kw::PresetPatternType, &CKeyBase::KwPresetPatternType},
        {Kw::FlareSuppressionOn, &CKeyBase::KwFlareSuppressionOn},
        {Kw::FlareSuppression, &CKeyBase::KwFlareSuppression},
        {Kw::SecondaryHue, &CKeyBase::KwSecondaryHue},
        {Kw::SelectivityChromaSecondary, &CKeyBase::KwSelectivityChromaSecondary},
        {Kw::ChromaSecondary, &CKeyBase::KwChromaSecondary},
        {Kw::LumSecondary, &CKeyBase::KwLumSecondary},
        {Kw::KeyMemorySave, &CKeyBase::KwKeyMemorySave},
        {Kw::KeyMemoryOn, &CKeyBase::KwKeyMemoryOn},
        {Kw::AnalogBlank, &CKeyBase::KwAnalogBlank},
        {Kw::KeyReset, &CKeyBase::KwKeyReset},
        {Kw::AutoAlign, &CKeyBase::KwAutoAlign},
        {Kw::ColorCopyDest, &CKeyBase::KwColorCopyDest},
        {Kw::AutoCurPosH, &CKeyBase::KwAutoCurPosH},
        {Kw::AutoCurPosV, &CKeyBase::KwAutoCurPosV},
        {Kw::AutoCurSize, &CKeyBase::KwAutoCurSize},
        {Kw::AutoCurCenter, &CKeyBase::KwAutoCurCenter},
        {Kw::CoringOn, &CKeyBase::KwCoringOn},
        {Kw::Coring, &CKeyBase::KwCoring},
        {Kw::FringeOn, &CKeyBase::KwFringeOn},
        {Kw::Fringe, &CKeyBase::KwFringe},
        {Kw::ChromakeyShadowOn, &CKeyBase::KwChromakeyShadowOn},
        {Kw::ChromakeyShadowClip, &CKeyBase::KwChromakeyShadowClip},
        {Kw::ChromakeyShadowGain, &CKeyBase::KwChromakeyShadowGain},
        {Kw::ChromakeyShadowDensity, &CKeyBase::KwChromakeyShadowDensity},
        {Kw::PresetPatternSize, &CKeyBase::KwPresetPatternSize},
        {Kw::PresetPatternBorderSoftSymmetry, &CKeyBase::KwPresetPatternBorderSoftSymmetry},
        {Kw::ColFillLimit, &CKeyBase::KwColFillLimit},
        {Kw::ColFillLimitOn, &CKeyBase::KwColFillLimitOn},
        {Kw::ColFillFloat, &CKeyBase::KwColFillFloat},
        {Kw::ColFillSoft, &CKeyBase::KwColFillSoft},
        {Kw::ColFillPosition, &CKeyBase::KwColFillPosition},
        {Kw::ColFillAngle, &CKeyBase::KwColFillAngle},
        {Kw::ColFill1Hue, &CKeyBase::KwColFill1Hue},
        {Kw::ColFill1Chroma, &CKeyBase::KwColFill1Chroma},
        {Kw::ColFill1Lum, &CKeyBase::KwColFill1Lum},
        {Kw::ColFill1Illegal, &CKeyBase::KwColFill1Illegal},
        {Kw::ColFill2Hue, &CKeyBase::KwColFill2Hue},
        {Kw::ColFill2Chroma, &CKeyBase::KwColFill2Chroma},
        {Kw::ColFill2Lum, &CKeyBase::KwColFill2Lum},
        {Kw::ColFill2Illegal, &CKeyBase::KwColFill2Illegal},
        {Kw::ColBorderLimit, &CKeyBase::KwColBorderLimit},
        {Kw::ColBorderLimitOn, &CKeyBase::KwColBorderLimitOn},
        {Kw::ColBorderFloat, &CKeyBase::KwColBorderFloat},
        {Kw::ColBorderSoft, &CKeyBase::KwColBorderSoft},
        {Kw::ColBorderPosition, &CKeyBase::KwColBorderPosition},
        {Kw::ColBorderAngle, &CKeyBase::KwColBorderlAngle},
        {Kw::ColBorder1Hue, &CKeyBase::KwColBorder1Hue},
        {Kw::ColBorder1Chroma, &CKeyBase::KwColBorder1Chroma},
        {Kw::ColBorder1Lum, &CKeyBase::KwColBorder1Lum},
        {Kw::ColBorder1Illegal, &CKeyBase::KwColBorder1Illegal},
        {Kw::ColBorder2Hue, &CKeyBase::KwColBorder2Hue},
        {Kw::ColBorder2Chroma, &CKeyBase::KwColBorder2Chroma},
        {Kw::ColBorder2Lum, &CKeyBase::KwColBorder2Lum},
        {Kw::ColBorder2Illegal, &CKeyBase::KwColBorder2Illegal},
        {Kw::ColorBorderWashSource1, &CKeyBase::KwColorBorderWashSource1},
        {Kw::ColorBorderWashSource2, &CKeyBase::KwColorBorderWashSource2},
        {Kw::MaskOn, &CKeyBase::KwMaskOn},
        {Kw::MaskType, &CKeyBase::KwMaskType},
        {Kw::MaskInvert, &CKeyBase::KwMaskInvert},
        {Kw::MaskForcedFgd, &CKeyBase::KwMaskForcedFgd},
        {Kw::MaskPreview, &CKeyBase::KwMaskPreview},
        {Kw::MaskPosH, &CKeyBase::KwMaskPosH},
        {Kw::MaskPosV, &CKeyBase::KwMaskPosV},
        {Kw::MaskLeft, &CKeyBase::KwMaskLeft},
        {Kw::MaskRight, &CKeyBase::KwMaskRight},
        {Kw::MaskTop, &CKeyBase::KwMaskTop},
        {Kw::MaskBottom, &CKeyBase::KwMaskBottom},
        {Kw::MaskBoxReset, &CKeyBase::KwMaskBoxReset},
        {Kw::MaskBoxCenter, &CKeyBase::KwMaskBoxCenter},
        {Kw::MaskBoxSoftOn, &CKeyBase::KwMaskBoxSoftOn},
        {Kw::MaskBoxSoft, &CKeyBase::KwMaskBoxSoft},
        {Kw::ForceMaskOpacity, &CKeyBase::KwForceMaskOpacity},
        {Kw::InhibitMaskOn, &CKeyBase::KwInhibitMaskOn},
        {Kw::InhibitMaskType, &CKeyBase::KwInhibitMaskType},
        {Kw::InhibitMaskInvert, &CKeyBase::KwInhibitMaskInvert},
        {Kw::VovOn, &CKeyBase::KwVovOn},
        {Kw::UseVovSource, &CKeyBase::KwUseVovSource},
        {Kw::InhibitMaskSoftOn, &CKeyBase::KwInhibitMaskSoftOn},
        {Kw::ForceMaskSoftOn, &CKeyBase::KwForceMaskSoftOn},
        {Kw::InhibitMaskSoft, &CKeyBase::KwInhibitMaskSoft},
        {Kw::InhibitMaskOpacity, &CKeyBase::KwInhibitMaskOpacity},
        {Kw::ForceMaskSize, &CKeyBase::KwForceMaskSize},
        {Kw::InhibitMaskSize, &CKeyBase::KwInhibitMaskSize},
    };
    return With<Keyer>({}, rows);
}

// CKey's table is the common one with a second layer on top. A common row that changes therefore
// reaches CKey as well, unless its keyword is listed again here.
constexpr KeywordTable<CKey> CKey::MakeOwnKeywordTable()
{
    // Clean-up, density, clip and gain go to CKey's own methods for each of the three kinds of
    // key, which makes twelve rows. The last two rows name no handler at all, in place of the
    // common ones for the same keywords.
    const std::initializer_list<KeyerRow<CKey>> rows{
        {Kw::CleanupAddKey, &CKey::KwCleanupAddKey},
        {Kw::DensityAddKey, &CKey::KwDensityAddKey},
        {Kw::ClipAddKey, &CKey::KwClipAddKey},
        {Kw::GainAddKey, &CKey::KwGainAddKey},
        {Kw::CleanupLumKey, &CKey::KwCleanupLumKey},
        {Kw::DensityLumKey, &CKey::KwDensityLumKey},
        {Kw::ClipLumKey, &CKey::KwClipLumKey},
        {Kw::GainLumKey, &CKey::KwGainLumKey},
        {Kw::CleanupChrKey, &CKey::KwCleanupChrKey},
        {Kw::DensityChrKey, &CKey::KwDensityChrKey},
        {Kw::ClipChrKey, &CKey::KwClipChrKey},
        {Kw::GainChrKey, &CKey::KwGainChrKey},
        {Kw::PSSSoft, nullptr},
        {Kw::MaskForcedFgd, nullptr},
    };
    // The common rows have to be in the table before these are added. The other way round, the
    // common handlers would be the later rows and CKey's own would not count as the final word.
    return With(MakeKeywordTable<CKey>(), rows);
}

// The compiler fills both tables, so they are ready before code in a static constructor can use
// them, and a row that is no constant expression stops the build. For this the makers must be
// defined above these two lines.
constinit const KeywordTable<CKeyBase> CKeyBase::kwFuncKey = MakeKeywordTable<CKeyBase>();
// Has the same name as the member of CKeyBase and hides it. Inside a CKey method the name means
// this table; inside a CKeyBase method it means the common one, even when the object is a CKey, as
// in SwitchOffExcludedMask.
constinit const KeywordTable<CKey> CKey::kwFuncKey = MakeOwnKeywordTable();

// The common way from a message to its handler; the caller chooses the table. The handler works on
// msg itself, so what it writes there, such as a result, is what the sender gets to see.
void CKeyBase::Dispatch(const KeywordTableBase& table, CVideoObjectMsg& msg)
{
    // The last keyword itself still passes; one higher is reported and goes no further, neither to
    // KwDefault nor to DoMeCouple.
    if (msg.keyword > table.LastKeyword()) {
        OnUnsupportedKeyword(msg);
        return;
    }
    // A false return means that the table had nothing to call, and KwDefault answers instead.
    // DoMeCouple comes after either way, so it works with the state that the handler left behind.
    if (!table.Call(*this, msg.keyword, msg)) {
        KwDefault(msg);
    }
    DoMeCouple(msg);
}

void CKey::ParseMessage(CVideoObjectMsg& msg)
{
    // The line is printed before the handler runs, so it shows what arrived and not whether the
    // keyer accepted it.
    if (qsdyrt1 != 0 && msg.bfd.actuate && msg.keyword <= GetLastKeyword()) {
        ByteReader value = msg.Reader();
        // Each byte is read in a statement of its own, because the order in which call arguments
        // are evaluated is not fixed. Read inside the printf call, d1 and d2 could change places.
        // Keyword 0x1a with bytes 0x00 and 0x01 prints "kw=1a, d1=00, d2=01".
        const std::uint8_t first = value.U8();
        const std::uint8_t second = value.U8();
        os::printf("\n cmd kw=%02x, d1=%02x, d2=%02x", msg.keyword, first, second);
    }
    Dispatch(kwFuncKey, msg);
}

void CKeyBase::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("Keyword not supported");
    // CD and CO are the keyer's own address, not the one in the message, so the log tells which
    // keyer got the keyword.
    ERROR_LOG("...%s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co, msg.keyword);
}

// Sends the keyer a message from itself, so that a value already in the state goes the same way to
// the hardware as one from outside.
void CKeyBase::DriveKeyword(Keyword keyword)
{
    CVideoObjectMsg msg;
    msg.tCdCo = m_tCdCo;
    msg.keyword = keyword;
    // Set is not among the flags: the handler must leave the value alone, as this message carries
    // none. Check goes along with drive, so handlers that test it, such as HandleLinearityLevel,
    // decide again even though nothing changed.
    msg.bfd = {.drive = true, .check = true};
    ParseMessage(msg);
    SetFeedbackBit(keyword);
}

void CKeyBase::KwCheck(CVideoObjectMsg& msg)
{
    // Without the check flag even msg.result stays as it was.
    if (!msg.bfd.check) {
        return;
    }
    // Written before the tests, so both error branches return with CHK_NONE.
    msg.result = CHK_NONE;
    if (msg.keyword > GetLastKeyword()) {
        SYSTEM_ERROR("keyword not supported");
    } else if (msg.tCdCo != m_tCdCo) {
        SYSTEM_ERROR("invalid module");
    } else {
        // The check runs on a copy with the check flag alone. A set or drive flag in the original
        // therefore has no effect during the check, and only the result is carried back.
        CVideoObjectMsg check = msg;
        check.bfd = {.check = true};
        // The qualified name rules out CKey::ParseMessage, also for an object that is a CKey.
        CKeyBase::ParseMessage(check);
        msg.result = check.result;
    }
}

// Whether the transform engine has the keyer is the transition's business, not the sender's.
void CKeyBase::KwNull(CVideoObjectMsg& msg)
{
    CVideoObject::KwNull(msg, BytesOf(*m_state));
    if (msg.IsSet()) {
        // The image overwrites the whole state, vovOn included, so the old value is kept aside and
        // put back. With vovOn at 1 and an image that holds 0, it is still 1 afterwards.
        const std::uint8_t vovOn = m_state->vovOn;
        TakeStateImage(msg, WritableBytesOf(*m_state));
        m_state->vovOn = vovOn;
    }
    // Comes after the set, so a message with both flags drives the new state.
    if (msg.bfd.drive) {
        DriveState();
    }
}

}  // namespace mixer
