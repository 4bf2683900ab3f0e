// One application: its name and where it is stored, the panels that work with it, its RAM files, and the
// settings that hold for all its objects. It owns the record in which those objects keep their own settings.
// An application runs while it has a name. Everything here runs under the video-object lock; while the loader
// holds the application lock, keywords are put off.
#pragma once

#include "mixer/application/settings/app_set.h"
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/events/events.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/storage/files/ram_files.h"

#include <string_view>

namespace mixer {

// How far an edge of the production crop can move. The outer limit is the default.
struct CropLimits
{
    float inner = 0;
    float outer = 0;
};

class CAppSettings : public CVideoObject, public CAppSetOwnerIfc
{
public:
    enum class EClearSettings
    {
        All,
        Identity,
        Panels,
        Settings
    };

    static constexpr std::uint8_t kNoApplication = 0xFF;

    CAppSettings();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    // Also announces the settings, which is how the objects first get them.
    int GetStatus() override;
    bool OnShowState() override;

    TAppSet* GetSettingsBeginAddr() override { return ptAppSet; }
    static constexpr int GetSettingsSize() { return sizeof(TAppSet); }
    std::uint8_t GetHalfMeCoupleMode() const { return ptAppSet != nullptr ? ptAppSet->HalfMeCoupleMode : 0; }
    std::uint8_t GetHalfMeCoupledTo() const
    {
        return ptAppSet != nullptr ? ptAppSet->HalfMeCoupledTo : kNoBank;
    }
    bool GetMerloMultiMixMode() const { return ptAppSet != nullptr && ptAppSet->MerloMultiMixMode != 0; }
    bool CurrentFPGALineRateIsHD() const { return false; }
    static bool CheckCoupledMode(std::uint8_t mode, std::uint8_t bank);

    static void ClearAppSettings(TAppSet& record, EClearSettings what);
    void ClearSettings();
    void Clear() { ClearSettings(); }
    // Takes over the settings of a record that was read from a file; identity and panels stay.
    void DriveSettingsLoad(const TAppSet& loaded);

    // Addresses are in network order.
    bool IsRunning() const { return ptAppSet != nullptr && !GetAppName().empty(); }
    std::string_view GetAppName() const { return TextOf(ptAppSet->Name); }
    std::string_view GetStorageLocation() const { return TextOf(ptAppSet->StorageLocation); }
    std::uint32_t GetServerIp() const { return ptAppSet->ServerIp; }
    void SetServerIp(std::uint32_t address);
    void SetReportIp(std::uint32_t address);
    bool StoreDataComplete() const
    {
        return IsRunning() && !GetStorageLocation().empty() && GetServerIp() != 0;
    }
    // Ignores letter case.
    bool IsAppName(std::string_view name) const;

    // Clears the whole record first; the caller creates the RAM files. -1 for an empty name.
    int CreateNewApplication(std::string_view name, std::uint32_t serverIp, std::uint32_t reportIp,
                             std::string_view location);
    bool RenameApplication(std::uint32_t reportIp, std::uint32_t serverIp, std::string_view name,
                           std::string_view location);
    void CreateApplicationFiles();
    void DeleteApplicationFiles() { m_files.Delete(); }

    // Enters the panel if `application` is this one, and otherwise removes it. Unit index 0 asks for the
    // lowest free one. True when the list holds or held the panel.
    bool AllocatePanel(std::uint32_t address, std::uint8_t application, std::uint8_t deviceType,
                       std::uint8_t unitIndex);
    void ClearDeviceList() { ClearAppSettings(*ptAppSet, EClearSettings::Panels); }
    void UpdateControlUnitNumbers();
    void FeedbackPanelAllocation(Route route, std::uint32_t address, bool allocated);
    // This application's number if it has the panel, else kNoApplication.
    std::uint8_t GetApplicationNr(std::uint32_t address, std::uint8_t* unitIndex = nullptr) const;
    // 0 for a listed device that is no control panel, -1 for one that is not listed.
    int GetCpUnitNumber(std::uint32_t address) const;
    // Tells every listed panel to connect anew.
    void ByeByePanels();
    void SendStoreOrLoadAppliToPanels(bool stored);

private:
    static const KeywordTable<CAppSettings> kwFuncAppSet;

    void RunHandler(CVideoObjectMsg& msg);
    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void Announce(SystemEvent event);
    void SetIdentity(std::string_view name, std::string_view location, std::uint32_t serverIp,
                     std::uint32_t reportIp);
    void Rename(ByteSpan value, EArgClass ac);
    int CheckName(bool init);
    std::span<TAppPanel> Panels() const;
    const TAppPanel* FindPanel(std::uint32_t address) const;

    bool Applies(const CVideoObjectMsg& msg) const { return msg.IsSet() && IsRunning(); }
    void HandleSetting(CVideoObjectMsg& msg, const KeywordValue& value, const HandlerSteps& steps = {});
    void HandleEnable(CVideoObjectMsg& msg, std::uint8_t& enable);
    void HandleAddress(CVideoObjectMsg& msg, Le<std::uint32_t>& address);
    void HandleCrop(CVideoObjectMsg& msg, Le<float>& edge, CropLimits limits);
    bool MayCouple(const CVideoObjectMsg& msg, std::uint8_t mode, std::uint8_t bank, const char* refusal);

    void KwNull(CVideoObjectMsg& msg);
    void KwApplicationName(CVideoObjectMsg& msg);
    void KwStorageLocation(CVideoObjectMsg& msg);
    void KwReportSP(CVideoObjectMsg& msg);
    void KwServerSP(CVideoObjectMsg& msg);
    void KwAllocateDevice(CVideoObjectMsg& msg);
    void KwGpiEnable(CVideoObjectMsg& msg);
    void KwEditEnable(CVideoObjectMsg& msg);
    void KwVtrEnable(CVideoObjectMsg& msg);
    void KwGpoEnable(CVideoObjectMsg& msg);
    void KwAuxCPEnable(CVideoObjectMsg& msg);
    void KwMerloMultiMixMode(CVideoObjectMsg& msg);
    void KwColorLimit(CVideoObjectMsg& msg);
    void KwColLimitOn(CVideoObjectMsg& msg);
    void KwFieldDominance(CVideoObjectMsg& msg);
    void KwFormat16To9(CVideoObjectMsg& msg);
    void KwAuxPvwBus(CVideoObjectMsg& msg);
    void KwAuxPvwMode(CVideoObjectMsg& msg);
    void KwVIntervalBlack(CVideoObjectMsg& msg);
    void KwReplaceAsync(CVideoObjectMsg& msg);
    void KwAkaColor(CVideoObjectMsg& msg);
    void KwAkaMode(CVideoObjectMsg& msg);
    void KwKeyMemoryAutoSave(CVideoObjectMsg& msg);
    void KwVIntervalBlackHD(CVideoObjectMsg& msg);
    void KwDskOptionEnable(CVideoObjectMsg& msg);
    void KwHalfMeCoupleMode(CVideoObjectMsg& msg);
    void KwHalfMeCoupledTo(CVideoObjectMsg& msg);
    void KwProductionCrop4To3Left(CVideoObjectMsg& msg);
    void KwProductionCrop4To3Right(CVideoObjectMsg& msg);
    void KwProductionCrop4To3Top(CVideoObjectMsg& msg);
    void KwProductionCrop4To3Bottom(CVideoObjectMsg& msg);
    void KwProductionCrop16To9Left(CVideoObjectMsg& msg);
    void KwProductionCrop16To9Right(CVideoObjectMsg& msg);
    void KwProductionCrop16To9Top(CVideoObjectMsg& msg);
    void KwProductionCrop16To9Bottom(CVideoObjectMsg& msg);

    TAppSet* ptAppSet = nullptr;
    ApplicationRamFiles m_files;
    CWarningDialog m_dialog;
};

}  // namespace mixer
