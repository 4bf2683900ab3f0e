// The system object's share in the LAN identity, the panel handshake and the pings.
#include "mixer/system/system.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/ip_address.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/system/lan/device_table.h"
#include "mixer/system/lan/itry.h"
#include "mixer/system/lan/system_message.h"
#include "mixer/system/system_hooks.h"

#include <algorithm>
#include <optional>

namespace mixer {
namespace {

// A run of objects that have one keyword which a panel cannot ask for in any other way.
struct PanelFeedback
{
    std::uint8_t cd;
    std::uint8_t firstCo;
    std::uint8_t lastCo;
    std::uint8_t keyword;
};

constexpr PanelFeedback miscCdCoTable[] = {
    {0x22, 0x11, 0x11, 1},  // the asynchronous inputs
    {0x10, 1, 48, 15},      // the range of each aux bus
};

constexpr std::uint8_t kTEMasterCo = 0xA0;

// The transform-engine master's own setting type for what a connecting panel needs.
constexpr Setting kTEPanelSettings{'<'};

struct ConnectMFAckValue
{
    Le<std::uint32_t> panelGroup;  // network order
    std::uint8_t application = 0;
    std::uint8_t userInterface = 0;
};

void MarkPanelFeedback(const CDataBase& dataBase)
{
    for (const PanelFeedback& row : miscCdCoTable) {
        for (std::uint8_t co = row.firstCo; co <= row.lastCo; ++co) {
            if (CVideoObject* pcVideoObj = dataBase.GetVideoObject({row.cd, co});
                ASSERT(pcVideoObj != NULL)) {
                pcVideoObj->SetFeedbackBit(row.keyword);
            }
        }
    }
    for (std::uint8_t bank = 0; bank < kBankCount; ++bank) {
        if (const PVideoObject master = dataBase.GetVideoObject({bank, kTEMasterCo})) {
            master->SetFeedbacksForKeywordType(kTEPanelSettings);
        }
    }
}

}  // namespace

void CSystem::KwITry(CVideoObjectMsg&)
{
    CITry::GetInstance()->ITryRecvd();
}

void CSystem::KwIAm(CVideoObjectMsg& msg)
{
    CITry::GetInstance()->IAmRecvd(msg.data);
    CDeviceTable::GetInstance()->IAmCommand(IAmOrigin::IAm, msg.data);
}

void CSystem::KwIAmReady(CVideoObjectMsg& msg)
{
    CDeviceTable::GetInstance()->IAmCommand(IAmOrigin::IAmReady, msg.data);
}

void CSystem::KwConnectMF(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint32_t panelAddress = reader.U32();
    if (!reader.Ok()) {
        return;
    }
    const CMsgBox* box = CMsgBox::GetInstance();
    const std::uint32_t sender = box != nullptr ? box->GetSenderAddress() : 0;
    std::uint8_t userInterface = 0;
    const std::optional<std::uint8_t> application =
        systemHooks.FindApplicationOfPanel(panelAddress, userInterface);
    if (application) {
        SendConnectMFAck(sender, *application, userInterface);
        return;
    }
    AnswerWhenAnnounced(panelAddress, sender);
}

void CSystem::AnswerWhenAnnounced(std::uint32_t panelAddress, std::uint32_t sender)
{
    const auto same = [&](const LateConnect& connect) {
        return connect.panelAddress == panelAddress && connect.sender == sender;
    };
    if (std::ranges::any_of(m_lateConnects, same)) {
        return;
    }
    LateConnect connect{.panelAddress = panelAddress, .sender = sender};
    if (m_lateConnects.size() >= kMaxLateConnects ||
        CTickScheduler::GetInstance()->ScheduleAfter<&CSystem::AnswerLateConnect>(
            SystemHooks::kWaitForAnnouncementTicks, connect.job, this, panelAddress, sender) != os::OK) {
        AnswerLateConnect(panelAddress, sender);
        return;
    }
    m_lateConnects.push_back(connect);
}

void CSystem::AnswerLateConnect(std::uint32_t panelAddress, std::uint32_t sender)
{
    std::erase_if(m_lateConnects, [&](const LateConnect& connect) {
        return connect.panelAddress == panelAddress && connect.sender == sender;
    });
    std::uint8_t userInterface = 0;
    std::uint8_t application = kDefaultApplication;
    if (systemHooks.applicationOfPanel) {
        application = systemHooks.applicationOfPanel(panelAddress, userInterface);
    }
    SendConnectMFAck(sender, application, userInterface);
}

// The answer goes to the panel port of whoever sent the connection, which need not be the panel itself.
void CSystem::SendConnectMFAck(std::uint32_t sender, std::uint8_t application, std::uint8_t userInterface)
{
    const ConnectMFAckValue ack{.panelGroup = CIPAddress::GetInstance()->ShortPanelMulticastAddress(),
                                .application = application,
                                .userInterface = userInterface};
    SendSystemMessage(sender, AC_ANSWER, SystemKeyword::ConnectMFAck, BytesOf(ack));
}

// A panel reports its start with an event; a read or an answer of this keyword only asks, so it starts
// nothing.
void CSystem::KwPanelToNormalOperation(CVideoObjectMsg& msg)
{
    if (!msg.IsSet()) {
        return;
    }
    public_TriggerTally = true;

    const CDataBase& dataBase = *CDataBase::GetInstance();
    dataBase.FeedbackAppliTable();
    MarkPanelFeedback(dataBase);
    Trigger(SystemEvent::PanelInNormalOperation);
    SendToPanels(FB_MULTICAST, SystemKeyword::BoardSerialNumber, BytesOf(m_boardIds));
}

void CSystem::KwDDPing(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const auto ping = reader.Read<PingValue>();
    if (!reader.Ok()) {
        return;
    }
    if (ping.isPing == 0) {
        CDeviceTable::GetInstance()->PongCommand(msg.data);
        return;
    }
    // The answer goes to the address in the ping; a ping that names none has nobody to answer.
    if (ping.sender.Get() == 0) {
        return;
    }
    const PingValue pong{.sequence = ping.sequence, .sender = CITry::GetInstance()->GetMyIpAddr()};
    SendSystemMessage(ping.sender.Get(), AC_EVENT, SystemKeyword::DDPing, BytesOf(pong));
}

void CSystem::KwPeriodicMessagesCtrl(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_EVENT && !msg.data.empty()) {
        Trigger(SystemEvent::PeriodicMessages, msg.data.front());
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

}  // namespace mixer
