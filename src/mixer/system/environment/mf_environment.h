// How the frame sits in the studio: video standard, genlock and reference, the soft patch panel, the source
// substitution and the assignment of the serial tally bits. It also stores and loads the environment file for
// the panels. Runs under the video-object lock, but any task may ask for the standard and the reference.
//
// Others learn of the settings from SystemEvent::EnvSettingsAnnounced, or read GetEnvironment().
#pragma once

#include "mixer/base/time/video_standard.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/system/environment/environment_keywords.h"
#include "mixer/system/environment/environment_records.h"

#include <bitset>
#include <memory>
#include <string>
#include <vector>

namespace mixer {

class CMfEnvironmentDriver;
class TSettingList;

// The standard in use; before the environment object exists, the one that fits the clock rate.
EVideoStandard GetCurrentStandard();

class CMfEnvironment : public CVideoObject
{
public:
    enum class EFile
    {
        Done = 0,
        NoLocalFile = 1,
        CannotCreate = 2,
        TransferFailed = 3
    };

    CMfEnvironment();
    ~CMfEnvironment() override;

    bool OnShowState() override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitEnvironmentSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override;

    // Each field, from the low-priority task: looks at the reference and the input timing.
    void UpdateStatus();

    // The start checks the times that objects hold before a standard is driven: they count in the fields of
    // the standard that the frame is about to run, the selected one or, in automatic mode, the reference's.
    void TakeFieldRateOfStart();

    EVideoStandard GetCurrentStandard() const { return EVideoStandard{m_status.currentStandard.Get()}; }
    // Automatic (0) while there is no reference.
    EVideoStandard GetExternalReference() const { return EVideoStandard{m_status.extRef_0.Get()}; }
    // Whether the reference has been read since the main board last began to report; before, the reading
    // above tells nothing.
    bool HasReadReference() const { return m_referenceReadable; }
    _TMfEnvrnmVolatile GetEnvrnmStatus() const { return m_status; }
    const _TMfEnvrnmVolatile* GetEnvrnmStatusPtr() const { return &m_status; }
    const _TGenlockPhaseInternals* GetGenlockInternals() const { return &m_genlockInternals; }
    // Null before Init.
    const _TMfEnvrnmEnvironment* GetEnvironment() const { return m_ptMfEnvrnm; }

    static constexpr int GetMinDigRefInputValue() { return 1; }
    static constexpr int GetMaxDigRefInputValue() { return 32; }
    static const char* GetMinDigRefInputString() { return "1"; }
    static const char* GetMaxDigRefInputString() { return "32"; }

    // These hold the calling task until the transfer is over. `ipAddress` is in network order.
    EFile LoadEnvironmentFile(std::uint32_t ipAddress, const std::string& remoteName);
    EFile StoreEnvironmentFile(std::uint32_t ipAddress, const std::string& remoteName);

private:
    static constexpr std::uint32_t kTraceValues = 0x10;
    static const KeywordTable<CMfEnvironment> kwFuncMfEnvrm;

    // One bit for each colour whose row the panels have yet to be told.
    using ChangedRows = std::bitset<kNumTallyColors>;

    static const TSettingList& CreateSettings();

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    [[gnu::format(printf, 2, 3)]] void Trace(const char* format, ...) const;

    void AnnounceEnvSettings(bool changed);
    void SysOptionsChanged();
    void UpdateValidStandards();
    EVideoStandard WantedStandard(EVideoStandard reference) const;
    void TakeRaster(EVideoStandard standard);
    void DriveStandard();
    void DrivePatchPanel();
    void DriveSubstitution() const;
    bool SetSubstitutionEntry(const CVideoObjectMsg& msg);
    bool SetPatchPanel(const CVideoObjectMsg& msg);
    std::string RemoteFileName(ByteReader& reader) const;
    void OutWipeAssign();
    void ShowTables() const;

    // Handle, followed by the announcement that has the environment file saved.
    void HandleSetting(CVideoObjectMsg& msg, const KeywordValue& value, Step drive = {});
    void HandleDigitalRefInput(CVideoObjectMsg& msg, std::uint8_t& input, Step drive = {});
    void HandleReadOnly(CVideoObjectMsg& msg, ByteSpan value);
    void NoteTallyChange(const CVideoObjectMsg& msg, ChangedRows& rows, int color,
                         EnvironmentKeyword rowKeyword);
    template <typename Table>
    void AnswerTallyRows(const CVideoObjectMsg& msg, const Table& table, ChangedRows& rows);

    void KwGenlockPhase(CVideoObjectMsg& msg);
    void KwStandard(CVideoObjectMsg& msg);
    void KwExternRef(CVideoObjectMsg& msg);
    void KwTiming(CVideoObjectMsg& msg);
    void KwWipGenInstall(CVideoObjectMsg& msg);
    void KwLoadEnvironment(CVideoObjectMsg& msg);
    void KwStoreEnvironment(CVideoObjectMsg& msg);
    void KwSyncInputSelect(CVideoObjectMsg& msg);
    void KwPhasingRange(CVideoObjectMsg& msg);
    void KwInputSubstitution(CVideoObjectMsg& msg);
    void KwInputPatchPanelActivate(CVideoObjectMsg& msg);
    void KwInputPatchPanelSet(CVideoObjectMsg& msg);
    void KwInputPatchPanelSetAll(CVideoObjectMsg& msg);
    void KwSegmentedFrame(CVideoObjectMsg& msg);
    void KwEnhanced525VBlanking(CVideoObjectMsg& msg);
    void KwDigitalRefInputSDStandard(CVideoObjectMsg& msg);
    void KwCurrentStandard(CVideoObjectMsg& msg);
    void KwInputSubstitutionArray(CVideoObjectMsg& msg);
    void KwDigitalRefInputHDStandard(CVideoObjectMsg& msg);
    void KwAutoStandardPreselectIsHD(CVideoObjectMsg& msg);
    void KwSyncInputSelectMultiStandardHD(CVideoObjectMsg& msg);
    void KwWhiteMatteReplacement(CVideoObjectMsg& msg);
    void KwSerialTallyOutAssignActive(CVideoObjectMsg& msg);
    void KwSerialTallyOutAssign(CVideoObjectMsg& msg);
    void KwSerialTallyOutAssignAll(CVideoObjectMsg& msg);
    void KwSerialTallyInAssignActive(CVideoObjectMsg& msg);
    void KwSerialTallyInAssign(CVideoObjectMsg& msg);
    void KwSerialTallyInAssignAll(CVideoObjectMsg& msg);

    std::uint8_t m_WhiteMatteReplacement = 0;
    _TMfEnvrnmVolatile m_status;
    _TMfEnvrnmEnvironment m_unstored;  // stands in if the state area has no room
    _TMfEnvrnmEnvironment* m_ptMfEnvrnm = nullptr;
    _TGenlockPhaseInternals m_genlockInternals;
    int m_totalPixelsPerLine = 0;  // these two are shared with the driver
    int m_totalLinesPerFrame = 0;
    std::uint32_t m_statusCounter = 0;
    bool m_referenceReadable = false;
    std::vector<std::uint16_t> m_validStandards;
    std::unique_ptr<CMfEnvironmentDriver> m_pcMfEnvironmentDrv;
    ChangedRows m_changedOutRows;
    ChangedRows m_changedInRows;
};

}  // namespace mixer
