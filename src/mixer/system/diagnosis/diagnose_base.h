// The settings and keywords of the diagnosis object: which checks run, the error counts, what an SNMP manager
// may set, and the LAN tests. Everything here runs under the video-object lock; the checks themselves are in
// the derived classes.
#pragma once

#include "mixer/base/counted_name.h"
#include "mixer/base/le.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/system/diagnosis/diagnose_keywords.h"

#include <bitset>
#include <memory>
#include <vector>

namespace mixer {

class CMessageCheck;
class CSnmpDevice;
class TSettingList;

inline constexpr int kNumTrapTargets = 4;

// Lies in the environment state area.
struct _TEnvDiagnose
{
    struct TrapTarget
    {
        Le<std::uint32_t> IPAddress{};  // the first octet in the first byte
        CountedName<64> Community{};
    };

    Le<std::uint32_t> DiagnosisDisableMask{};  // a set bit switches a check off
    std::uint8_t DiagnosisEnable = 0;
    std::uint8_t RedundantPowerSupply = 0;
    std::array<std::uint8_t, 2> padding{};
    CountedName<64> AssetTag{};
    std::array<TrapTarget, kNumTrapTargets> trapTargets{};
    CountedName<128> Contact{};
    CountedName<128> Location{};
};

static_assert(sizeof(_TEnvDiagnose) == 600 && alignof(_TEnvDiagnose) == 1);
static_assert(offsetof(_TEnvDiagnose, trapTargets) == 72 && offsetof(_TEnvDiagnose, Contact) == 344);

class CDiagnoseBase : public CVideoObject
{
public:
    static constexpr char s_errorFileName[] = "/ramdisk/error.txt";

    CDiagnoseBase();
    ~CDiagnoseBase() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitEnvironmentSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    void DriveState() override {}

    // Takes over what a manager has changed in the SNMP agent.
    void CheckAndReadTrapTargets();

    void SetPartnerErrors(std::uint16_t errors, std::uint16_t fatalErrors);
    std::uint16_t GetPartnerErrors() const { return m_partnerCounts.errors; }
    std::uint16_t GetPartnerFatalErrors() const { return m_partnerCounts.fatalErrors; }
    std::uint16_t GetOwnErrors() const { return m_ownCounts.errors; }
    std::uint16_t GetFatalErrors() const { return m_ownCounts.fatalErrors; }

protected:
    struct Counts
    {
        std::uint16_t errors = 0;
        std::uint16_t fatalErrors = 0;
    };

    // For devices that show the counts on lamps. A frame has none.
    virtual void DriveDiagnosisIndicators() {}

    _TEnvDiagnose* ptEnvDiagnose = &m_unstored;
    CSnmpDevice* m_snmpDevice = nullptr;  // null without a compatible agent
    Counts m_ownCounts;

private:
    using TargetSet = std::bitset<kNumTrapTargets>;

    static const KeywordTable<CDiagnoseBase> kwFuncDiagnose;
    static const TSettingList& CreateSettings();

    void AnnounceEnvSettings(bool changed);
    void HandSettingsToAgent();
    void ReadBackTrapTarget(int index);
    void ReadBackText(std::span<char> stored, bool changed, std::string_view agentText);

    void KwDiagnostics(CVideoObjectMsg& msg);
    void KwClearEvents(CVideoObjectMsg&) {}
    void KwRedundantPowerSupply(CVideoObjectMsg& msg);
    void KwDiagnosisEnable(CVideoObjectMsg& msg);
    void KwDiagnosisDisableMask(CVideoObjectMsg& msg);
    void KwRuntimeDebug(CVideoObjectMsg& msg);
    void KwTrapTargetIPAddress(CVideoObjectMsg& msg);
    void KwTrapTargetCommunity(CVideoObjectMsg& msg);
    void KwMessageCheck(CVideoObjectMsg& msg);
    void KwLanTest(CVideoObjectMsg& msg);

    void HandleSwitch(CVideoObjectMsg& msg, std::uint8_t& setting);
    void RunDebugCommand(RuntimeDebugCommand command);
    void TrapTargetSet(const CVideoObjectMsg& msg, TargetSet& changed, std::size_t index);
    void CheckAndReportTargets(CVideoObjectMsg& msg, TargetSet& changed,
                               FunctionRef<ByteSpan(const _TEnvDiagnose::TrapTarget&)> valueOf);
    void StoreLanTestBlock(ByteSpan block);

    _TEnvDiagnose m_unstored;  // stands in while there is no room in the state area
    Counts m_partnerCounts;
    std::unique_ptr<CMessageCheck> m_pCMessageCheck;

    // Targets that are still to be fed back.
    TargetSet m_changedAddresses;
    TargetSet m_changedCommunities;

    // From a start or stop until the panels have been told.
    RuntimeDebugCommand m_pendingDebugCommand = RuntimeDebugCommand::None;

    std::vector<std::uint8_t> m_lanTestBlock;
    std::unique_ptr<CCommandSender> m_lanTestSender;  // the shared one is too small for a full run
};

}  // namespace mixer
