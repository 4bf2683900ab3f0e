// What the frame knows about one source, as opposed to a bus: its names, its colour correction, its key data,
// the real input behind a virtual one, and the command that pre-rolls it. It drives no hardware: the buses
// that show the source apply its correction. Everything runs under the video-object lock.
#pragma once

#include "mixer/application/settings/app_set.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/video/sources/correction_records.h"
#include "mixer/video/sources/input_keywords.h"

#include <string_view>

namespace mixer {

struct _TVidInp
{
    _TColCorr correction;
    std::uint8_t remoteEnable = 0;
    std::uint8_t patternNumber = 0;
    std::array<std::uint8_t, 2> spare{};
    _TRgbCorr rgb;
};
static_assert(Record<_TVidInp> && sizeof(_TVidInp) == 48);

struct _TVidInpEnv
{
    Le<std::uint32_t> PrerollDuration;  // in fields
    Le<std::uint16_t> IdentXBarOutput;  // where the router's name for this input comes from
    Le<std::uint16_t> IdentXBarLevel;
    std::uint8_t IdentXBarActive = 0;
    std::array<std::uint8_t, 11> Command{};  // one keyword message in wire form; first byte 0 for none
    std::uint8_t spare = 0;
    std::uint8_t keyCoupled = 0;
    std::uint8_t shapedVideo = 0;
    std::uint8_t keyKnown = 0;
    Le<std::int16_t> clipHi;
    Le<std::int16_t> clipLo;
    CountedName<5> videoIdent{};
    CountedName<9> longIdent{};
};
static_assert(Record<_TVidInpEnv> && sizeof(_TVidInpEnv) == 42);

class CVideoInput : public CVideoObject, public CVirtualInputIfc
{
public:
    CVideoInput();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitEnvironmentSettings() override;
    void InitApplicationSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override;
    void DriveState() override { AnnounceCorrection(CorrectionChange::Both); }
    void ParseMessage(CVideoObjectMsg& msg) override;
    void MakeTally(int colour, std::uint8_t keyword) override;
    bool OnShowState() override;

    int SaveExtra(Block dst) override { return SaveBlock(dst, BytesOf(*ptVidInp)); }
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, ptVidInp, init, 0); }
    int PrepareInterpolation(CVideoObjectInterpolator* interpolator) override;
    // A dissolve moves lift, white and gain of a colour each by itself; white follows the other two again.
    void TieInterpolated(Block state, bool live) override;

    _TColCorr* GetInpCorrPtr() { return &ptVidInp->correction; }
    _TRgbCorr* GetRgbInpCorrPtr() { return &ptVidInp->rgb; }

    // kNoCoupledKey when there is none. `force` also gives a key that the environment calls unknown.
    std::uint8_t GetCoupledKey(bool force = false) const;
    bool GetEnvKeyKnown() const { return ptVidInpEnv->keyKnown != 0; }
    bool GetEnvShapedVideo() const { return ptVidInpEnv->shapedVideo != 0; }
    std::int16_t GetEnvClipHi() const { return ptVidInpEnv->clipHi; }
    std::int16_t GetEnvClipLo() const { return ptVidInpEnv->clipLo; }

    bool IsVirtualInput() const override { return IsVirtualSource(m_tCdCo.co); }
    std::uint8_t GetRealInput() const override { return ptVidInpApp->realInput; }

    // The application's names go before the environment's.
    std::string_view GetIdent() const;
    std::string_view GetLongIdent() const;
    std::string_view GetCurrentIdent() const { return GetIdentXBarActive() ? GetIdent() : GetLongIdent(); }
    bool GetIdentXBarActive() const { return ptVidInpEnv->IdentXBarActive != 0; }
    std::uint16_t GetIdentXBarOutput() const { return ptVidInpEnv->IdentXBarOutput; }
    std::uint16_t GetIdentXBarLevel() const { return ptVidInpEnv->IdentXBarLevel; }

    std::uint32_t GetPreRollTime() const { return ptVidInpEnv->PrerollDuration; }
    bool GetEnableCommand() const { return ptVidInpEnv->Command[0] != 0; }
    // Executes the stored command, if it is for an object of this input's application.
    void Trigger();

protected:
    static constexpr std::uint32_t kDebugInput = 0x10;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;

    _TVidInp* ptVidInp = nullptr;

private:
    static constexpr KeywordTable<CVideoInput> MakeKeywordTable();
    template <ERgbCorrColors Color>
    static constexpr void AddRgbKeywords(KeywordTable<CVideoInput>& table);
    static const KeywordTable<CVideoInput> kwFuncVidInp;

    void AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant);
    void SetEnvSettingsCopy(_TCmdDestObj announcer, const std::uint8_t* record);
    void AnnounceEnvSettings(bool changed);
    void AnnounceRouterIdent();
    void AnnounceCorrection(CorrectionChange change);

    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*ptVidInp)); }

    // Names, key data, router ident and pre-roll.
    enum class NameEvent
    {
        OnChange,
        OnEverySet
    };
    void HandleIdent(CVideoObjectMsg& msg, std::span<char> ident, const char* def, NameEvent event);
    void HandleRouterNumber(CVideoObjectMsg& msg, Le<std::uint16_t>& number);
    void HandleEnvFlag(CVideoObjectMsg& msg, std::uint8_t& flag);
    bool CheckRealInput(std::uint8_t fallback, std::uint8_t& real) const;
    void ActuateCommand(ByteSpan value);
    int ActuateCommandCheck(bool init);
    ByteSpan StoredCommand() const;
    void KwVideoIdent(CVideoObjectMsg& msg);
    void KwLongVideoIdent(CVideoObjectMsg& msg);
    void KwEnvShortVideoIdent(CVideoObjectMsg& msg);
    void KwEnvLongVideoIdent(CVideoObjectMsg& msg);
    void KwKeyCoupled(CVideoObjectMsg& msg);
    void KwEnvKeyCoupled(CVideoObjectMsg& msg);
    void KwRealInput(CVideoObjectMsg& msg);
    void KwPrerollDuration(CVideoObjectMsg& msg);
    void KwTriggerEnable(CVideoObjectMsg& msg) { HandleCommand(msg, {}); }
    void KwTriggerCommand(CVideoObjectMsg& msg);
    void KwIdentXBarOutput(CVideoObjectMsg& msg) { HandleRouterNumber(msg, ptVidInpEnv->IdentXBarOutput); }
    void KwIdentXBarLevel(CVideoObjectMsg& msg) { HandleRouterNumber(msg, ptVidInpEnv->IdentXBarLevel); }
    void KwIdentXBarActive(CVideoObjectMsg& msg);
    void KwEnvKeyKnown(CVideoObjectMsg& msg) { HandleEnvFlag(msg, ptVidInpEnv->keyKnown); }
    void KwEnvShapedVideo(CVideoObjectMsg& msg) { HandleEnvFlag(msg, ptVidInpEnv->shapedVideo); }
    void KwEnvClipHi(CVideoObjectMsg& msg);
    void KwEnvClipLo(CVideoObjectMsg& msg);
    void KwEnvSetClipLoHiUnity(CVideoObjectMsg& msg);

    // Colour correction.
    void CheckOrEnforceInitOfCorrection(CVideoObjectMsg& msg) const;
    void HandleProcAmp(CVideoObjectMsg& msg, const KeywordValue& value);
    void KwCorrBrightness(CVideoObjectMsg& msg);
    void KwCorrContrast(CVideoObjectMsg& msg);
    void KwCorrSaturation(CVideoObjectMsg& msg);
    void KwCorrBalance(CVideoObjectMsg& msg);
    void KwCorrOff(CVideoObjectMsg& msg);
    void KwCorrReset(CVideoObjectMsg& msg);
    void KwUncalibrate(CVideoObjectMsg& msg);

    void CalculateWhiteFromGain(ERgbCorrColors color);
    void CalculateGainFromWhite(ERgbCorrColors color);
    void CheckGainAgainstWhite(ERgbCorrColors color);
    void CheckAndDriveColorSynchronization(ERgbCorrColors color);
    void MarkRgb(ERgbCorrColors color, std::initializer_list<RgbItem> items);
    void HandleRgbLevel(CVideoObjectMsg& msg, ERgbCorrColors color, const KeywordValue& value,
                        Step recalculate, Step afterCheck);
    template <ERgbCorrColors Color, void (CVideoInput::*Handler)(CVideoObjectMsg&, ERgbCorrColors)>
    void ForColor(CVideoObjectMsg& msg)
    {
        (this->*Handler)(msg, Color);
    }
    void KwRgbCorrReset(CVideoObjectMsg& msg, ERgbCorrColors color);
    void KwRgbCorrOn(CVideoObjectMsg& msg, ERgbCorrColors color);
    void KwRgbCorrBlack(CVideoObjectMsg& msg, ERgbCorrColors color);
    void KwRgbCorrWhite(CVideoObjectMsg& msg, ERgbCorrColors color);
    void KwRgbCorrGain(CVideoObjectMsg& msg, ERgbCorrColors color);
    void KwRgbCorrGamma(CVideoObjectMsg& msg, ERgbCorrColors color);
    void KwRgbCorrUncalibrate(CVideoObjectMsg& msg, ERgbCorrColors color);
    void KwRgbCorrLift(CVideoObjectMsg& msg, ERgbCorrColors color);
    void KwRgbCorrSyncMask(CVideoObjectMsg& msg);

    _TVidInpApp* ptVidInpApp = nullptr;
    _TVidInpEnv* ptVidInpEnv = nullptr;
    int m_appIndex = 0;
    _TCmdDestObj m_dveUser;  // the external effects device that returns its video or key on this input
};

// The object of a plain source. Null for an extended one.
CVideoInput* FindVideoInput(std::uint8_t input);

}  // namespace mixer
