// The settings of one format converter, at an input or at an output of the frame. The standard on the
// switcher's side of it follows the system's. Standards and bypass travel in the application file; everything
// else gets there through the setting sets. Runs under the video-object lock.
#pragma once

#include "mixer/video/picture/scaler/scaler_driver.h"
#include "mixer/video/picture/scaler/scaler_fields.h"
#include "mixer/video/picture/scaler/scaler_section.h"

#include <memory>

namespace mixer {

class CScalerSettings;
struct TAppSet;

class CScaler : public CScalerSection
{
public:
    CScaler();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    CDriverInitIfc* GetVideoHardwareDriver(int index) const override;
    void DriveState() override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    bool OnShowState() override;

    // Memories no longer store a scaler, but older ones may hold one.
    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override;
    int PrepareInterpolation(CVideoObjectInterpolator* interpolator) override;

private:
    using Kw = ScalerKeyword;

    // What the keywords that are commands answer with.
    struct KeywordValues
    {
        std::uint8_t lastSetNumber = 0;
        std::uint16_t defaultMask = 0;
        std::uint8_t reset = 0;
    };

    static KeywordTable<CScaler> MakeKeywordTable();
    static const KeywordTable<CScaler> kwFuncScaler;

    ScalerRecords Records() const { return {*m_ptScalerApp, *m_ptScalerOp}; }
    void DriveField(Keyword keyword);
    void DriveAll(std::uint16_t groups);
    void DriveApplicationRecord();
    void CheckOrInit(bool andInit, std::uint16_t groups);
    void KeepingLimiter(Step change);

    // The standard on the switcher's side.
    Kw SwitcherSide() const;
    void TakeSystemStandard();
    void VideoStandardChanged();

    void AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant);
    void AppSettingsChangedColorLimiter(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant);
    void TakeLimiterSettings(const TAppSet& settings);
    bool CheckLimiter(CMatteDriver::EChangedParam changed, bool init);
    void DriveLimiter();
    void DriveMatte();

    // Handle() for the field of the message's keyword. Without a drive step of its own the field is driven.
    void HandleField(CVideoObjectMsg& msg, HandlerSteps steps = {});
    void HandleCrop(CVideoObjectMsg& msg, Kw opposite);
    void HandleColor(CVideoObjectMsg& msg, CMatteDriver::EChangedParam changed);
    void HandleReadBack(CVideoObjectMsg& msg, Step readBack);
    void TraceHandler(const CVideoObjectMsg& msg) const;
    void MarkAllFeedback(const CVideoObjectMsg& msg);

    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_ptScalerOp)); }
    void KwField(CVideoObjectMsg& msg) { HandleField(msg); }
    void KwUnreportedField(CVideoObjectMsg& msg);
    void KwVideoStandard(CVideoObjectMsg& msg);
    void KwCurrentInputVideoStandard(CVideoObjectMsg& msg);
    void KwAspectRatioConversion(CVideoObjectMsg& msg);
    void KwVRefOffset(CVideoObjectMsg& msg);
    void KwHRefOffset(CVideoObjectMsg& msg);
    void KwReset(CVideoObjectMsg& msg);
    void KwCropRight(CVideoObjectMsg& msg) { HandleCrop(msg, Kw::CropLeft); }
    void KwCropLeft(CVideoObjectMsg& msg) { HandleCrop(msg, Kw::CropRight); }
    void KwCropTop(CVideoObjectMsg& msg) { HandleCrop(msg, Kw::CropBottom); }
    void KwCropBottom(CVideoObjectMsg& msg) { HandleCrop(msg, Kw::CropTop); }
    void KwLimiterField(CVideoObjectMsg& msg) { HandleField(msg, {.settable = false}); }
    void KwColorBGNDHue(CVideoObjectMsg& msg) { HandleColor(msg, CMatteDriver::HUE_CHANGED); }
    void KwColorBGNDChroma(CVideoObjectMsg& msg) { HandleColor(msg, CMatteDriver::CHROMA_CHANGED); }
    void KwColorBGNDLum(CVideoObjectMsg& msg) { HandleColor(msg, CMatteDriver::LUM_CHANGED); }
    void KwColorBGNDIllegal(CVideoObjectMsg& msg);
    void KwSaveSetting(CVideoObjectMsg& msg);
    void KwRecallSetting(CVideoObjectMsg& msg);
    void KwDefaultSetting(CVideoObjectMsg& msg);

    std::string SettingsLine(int number) override;
    void FillSettingsBuffer() override { m_tFileRecord.application = *m_ptScalerApp; }
    void InitSettingsBuffer() override;
    void TakeSettingsBuffer() override;
    void OnEntryInt(int section, int entry, int parameter, int value) override;

    _TScalerSet m_standIn;  // serves when a state area has no room
    _TScalerApplication* m_ptScalerApp = &m_standIn.application;
    _TScalerOperational* m_ptScalerOp = &m_standIn.operational;
    CScalerSettings* m_pSetsStore = nullptr;
    std::unique_ptr<CScalerBaseDriver> m_pcScalerDrv;
    _TScalerSet m_tFileRecord;  // only its application record is used
    KeywordValues m_tKwValues;
};

}  // namespace mixer
