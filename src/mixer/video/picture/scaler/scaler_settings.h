// The numbered setting sets, each with a comment, that all input scalers or all output scalers share. They
// belong to the application and travel in its file. Used under the video-object lock.
#pragma once

#include "mixer/base/counted_name.h"
#include "mixer/video/picture/scaler/scaler_fields.h"
#include "mixer/video/picture/scaler/scaler_section.h"

namespace mixer {

inline constexpr int SCALER_SETTING_COUNT = 32;
inline constexpr int SCALER_SETTING_COMMENT_SIZE = 32;

struct _TScalerSettings
{
    std::array<_TScalerSet, SCALER_SETTING_COUNT> m_sets{};
    std::array<CountedName<SCALER_SETTING_COMMENT_SIZE>, SCALER_SETTING_COUNT> m_comments{};
};
static_assert(Record<_TScalerSettings> && sizeof(_TScalerSettings) == 3456);

class CScalerSettings : public CScalerSection
{
public:
    CScalerSettings();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void DriveState() override {}
    void ParseMessage(CVideoObjectMsg& msg) override;
    // Towards those who ask for types, it has as many keywords as a scaler.
    std::uint8_t GetLastKeyword() const override { return Keyword(ScalerKeyword::Last); }
    Setting KeywordType(int keyword) const override;
    bool OnShowState() override;

    // All give false, and do nothing, for a number that names no set.
    bool SaveSettings(std::uint8_t number, ScalerRecords from);
    bool RecallSettings(std::uint8_t number, ScalerRecords to) const;
    bool SetComment(std::uint8_t number, std::string_view text);
    bool CheckOrInitSettings(std::uint8_t number, bool andInit);

private:
    static const KeywordTable<CScalerSettings> kwFuncScaler;

    void KwCheckAndInit(CVideoObjectMsg& msg);
    void KwSettingDefault(CVideoObjectMsg& msg);
    void KwSettingComment(CVideoObjectMsg& msg);
    void KwAllSettingComments(CVideoObjectMsg& msg);

    std::string SettingsLine(int number) override;
    void FillSettingsBuffer() override { m_tSetBuffer = *m_ptSettings; }
    void InitSettingsBuffer() override { m_tSetBuffer = {}; }
    void TakeSettingsBuffer() override { *m_ptSettings = m_tSetBuffer; }
    void OnEntryInt(int section, int entry, int parameter, int value) override;
    void OnEntryString(int section, int entry, int parameter, const char* text) override;
    void OnEntryIntNumberedKey(int section, int keyNumber, int entry, int parameter, int value) override;

    // The sets that the last keywords named, whichever of the two objects they went to.
    static inline std::uint8_t defaultSetNumber = 0;
    static inline std::uint8_t commentSetNumber = 0;

    _TScalerSettings m_standIn{};  // serves when the state area has no room
    _TScalerSettings* m_ptSettings = &m_standIn;
    _TScalerSettings m_tSetBuffer;
};

}  // namespace mixer
