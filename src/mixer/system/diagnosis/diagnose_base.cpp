// The diagnosis object's settings, and their exchange with the SNMP agent.
#include "mixer/system/diagnosis/diagnose_base.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/messaging/message_check.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/hardware/snmp/snmp_device.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"

namespace mixer {
namespace {

void DescribeRecord(TSettingList& list, const _TEnvDiagnose& record)
{
    const Hex anyWord{.maximum = UINT32_MAX};

    list.AddSetting("DiagnosisEnable", record.DiagnosisEnable, Named{{"Yes", 1}, {"No", 0}});
    list.AddSetting("DiagnosisDisableMask", record.DiagnosisDisableMask, anyWord);
    list.AddSetting("RedundantPowerSupply", record.RedundantPowerSupply, Named{{"No", 0}, {"Yes", 1}});
    list.AddSetting("AssetTag", record.AssetTag, Text{});
    int number = 0;
    for (const _TEnvDiagnose::TrapTarget& target : record.trapTargets) {
        const std::string suffix = std::to_string(++number);
        list.AddSetting("TrapTargetIPAddress" + suffix, target.IPAddress, anyWord);
        list.AddSetting("TrapTargetCommunity" + suffix, target.Community, Text{});
    }
    list.AddSetting("Contact", record.Contact, Text{});
    list.AddSetting("Location", record.Location, Text{});
}

std::string Terminated(std::span<const char> name)
{
    return std::string(TextOf(name));
}

// What the agent is compared with: a length that the field cannot hold counts as no text.
std::string StoredText(std::span<const char> name)
{
    return static_cast<std::uint8_t>(name[0]) >= name.size() ? std::string() : Terminated(name);
}

}  // namespace

CDiagnoseBase::CDiagnoseBase() : m_lanTestSender(std::make_unique<CCommandSender>(CMsgBox::kMaxFeedbackSize))
{
    UseKeywords(kwFuncDiagnose);
}

CDiagnoseBase::~CDiagnoseBase() = default;

bool CDiagnoseBase::Init(_TCmdDestObj cdCo, CVideoState*)
{
    m_tCdCo = cdCo;
    if (cdCo.co != kDiagnosisObject.co) {
        return true;
    }
    CEnvironmentState* area = CEnvironmentState::FindInstance();
    if (ASSERT_TEXT(area != nullptr, "CEnvironmentState :: GetInstance () != NULL")) {
        auto* stored = area->Allocate<_TEnvDiagnose>(cdCo);
        if (ASSERT_TEXT(stored != nullptr, "ptEnvDiagnose != NULL")) {
            ptEnvDiagnose = stored;
        }
    }
    return true;
}

const TSettingList& CDiagnoseBase::CreateSettings()
{
    static const auto envSettingList = TSettingList::Of<_TEnvDiagnose>(DescribeRecord);
    return envSettingList;
}

void CDiagnoseBase::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), CreateSettings(), *ptEnvDiagnose, MultiLine::Yes);

    CSnmpDevice* device = CSnmpDevice::GetInstance();
    m_snmpDevice = device->CheckCompatibility() ? device : nullptr;
    if (m_snmpDevice != nullptr) {
        HandSettingsToAgent();
    }
}

int CDiagnoseBase::SaveEnvironmentSettings(FILE* file)
{
    return WriteEnvironmentSection(file, GetName(), CreateSettings(), *ptEnvDiagnose, MultiLine::Yes) < 0 ? -1
                                                                                                          : 1;
}

void CDiagnoseBase::AnnounceEnvSettings(bool changed)
{
    if (changed) {
        Trigger(SystemEvent::EnvironmentChanged);
    }
}

void CDiagnoseBase::SetPartnerErrors(std::uint16_t errors, std::uint16_t fatalErrors)
{
    m_partnerCounts = {errors, fatalErrors};
    DriveDiagnosisIndicators();
}

void CDiagnoseBase::HandSettingsToAgent()
{
    int index = 0;
    for (const _TEnvDiagnose::TrapTarget& target : ptEnvDiagnose->trapTargets) {
        m_snmpDevice->SetTrapTargetIPAddress(index, target.IPAddress);
        m_snmpDevice->SetTrapTargetCommunity(index, Terminated(target.Community).c_str());
        ++index;
    }
    m_snmpDevice->SetAssetTag(Terminated(ptEnvDiagnose->AssetTag).c_str());
    m_snmpDevice->SetContact(Terminated(ptEnvDiagnose->Contact).c_str());
    m_snmpDevice->SetLocation(Terminated(ptEnvDiagnose->Location).c_str());
}

void CDiagnoseBase::CheckAndReadTrapTargets()
{
    if (m_snmpDevice == nullptr) {
        return;
    }
    for (int index = 0; index < kNumTrapTargets; ++index) {
        ReadBackTrapTarget(index);
    }
    const std::string tag = StoredText(ptEnvDiagnose->AssetTag);
    ReadBackText(ptEnvDiagnose->AssetTag, m_snmpDevice->AssetTagChanged(tag.c_str()),
                 m_snmpDevice->GetAssetTag());
    const std::string contact = StoredText(ptEnvDiagnose->Contact);
    ReadBackText(ptEnvDiagnose->Contact, m_snmpDevice->ContactChanged(contact.c_str()),
                 m_snmpDevice->GetContact());
    const std::string location = StoredText(ptEnvDiagnose->Location);
    ReadBackText(ptEnvDiagnose->Location, m_snmpDevice->LocationChanged(location.c_str()),
                 m_snmpDevice->GetLocation());
}

void CDiagnoseBase::ReadBackTrapTarget(int index)
{
    const auto slot = static_cast<std::size_t>(index);
    _TEnvDiagnose::TrapTarget& target = ptEnvDiagnose->trapTargets[slot];
    if (!m_snmpDevice->TrapTargetChanged(index, target.IPAddress, Terminated(target.Community).c_str())) {
        return;
    }
    target.IPAddress = m_snmpDevice->GetTrapTargetIPAddress(index);
    SetText(target.Community, m_snmpDevice->GetTrapTargetCommunity(index));
    AnnounceEnvSettings(true);
    m_changedAddresses.set(slot);
    m_changedCommunities.set(slot);
    SetFeedbackBits({DiagnoseKeyword::TrapTargetIPAddress, DiagnoseKeyword::TrapTargetCommunity});
}

// A text that does not fit stays in the agent alone.
void CDiagnoseBase::ReadBackText(std::span<char> stored, bool changed, std::string_view agentText)
{
    if (changed && agentText.size() < stored.size()) {
        SetText(stored, agentText);
        AnnounceEnvSettings(true);
    }
}

}  // namespace mixer
