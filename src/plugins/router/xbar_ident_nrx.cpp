#include "plugins/router/xbar_ident_nrx.h"

#include "framework/serial/port_drv.h"
#include "plugins/common/host_data.h"
#include "plugins/router/xbar_app_ifc.h"
#include "plugins/router/xbar_in_drv.h"

#include <algorithm>

namespace xbar {
namespace {

constexpr const char* kPollTaskName = "tXBarAppPoll";
constexpr int kPollStackSize = 10000;
constexpr int kFirstPollDelayTicks = 1400;
constexpr int kPollPeriodTicks = 120;

// Behind HostKind::Device.
constexpr std::uint8_t kRequestAllNames = 2;

constexpr std::size_t kOutputIndex = 1;
constexpr std::size_t kNameOffset = 2;

constexpr TProtocolOptionInfo kOptionNames[] = {
    {CXBarOptionHandler::kEvenParity, "Port Parity\teven parity\tno parity"},
};

std::uint8_t diagOut = 0;

void SetXBarIdentNrxDiag(std::uint8_t level)
{
    diagOut = level;
}
SHELL_COMMAND(SetXBarIdentNrxDiag, "level  2 logs what the router sessions get");

void Trace(const char* operation, ByteSpan data)
{
    if (diagOut > 1) {
        logPrintf("\nCXBarIdentNrx::%s %x %x %x %x %x %x\n\r", operation, ByteAt(data, 0), ByteAt(data, 1),
                  ByteAt(data, 2), ByteAt(data, 3), ByteAt(data, 4), ByteAt(data, 5));
    }
}

}  // namespace

CXBarAppIfc* g_pXBar = nullptr;

CXBarOptionHandler::CXBarOptionHandler(CXBarIdentNrx& owner)
    : CProtocolOptionsHandler({.supported = 1U << kEvenParity, .names = kOptionNames}), m_owner(owner)
{
}

void CXBarOptionHandler::OnOptionChanged()
{
    m_owner.OnOptionChanged();
}

void CXBarOptionHandler::SendToHost(ByteSpan reply)
{
    CProtocolOptionsHandler::SendToHost(reply);
    m_owner.MsgToHost(reply);
}

CXBarIdentNrx::CXBarIdentNrx()
{
    if (os::taskNameToId(kPollTaskName) == os::ERROR &&
        SpawnTask({kPollTaskName, GetTaskPrioLow(), kPollStackSize}, XBarAppPoll) == os::ERROR) {
        logPrintf("\n*****ERROR:taskspawn of XBARPoll failed\n");
    }
}

CXBarAppObj* CXBarIdentNrx::GetInstance()
{
    const auto slot = std::ranges::find(m_pTheInstance, nullptr);
    if (slot == m_pTheInstance.end()) {
        logPrintf(" can not create XbarIdent instance");
        return nullptr;
    }
    *slot = new CXBarIdentNrx;
    return *slot;
}

void CXBarIdentNrx::DelInstance()
{
    const auto slot = std::ranges::find(m_pTheInstance, this);
    if (slot == m_pTheInstance.end()) {
        logPrintf("\n\rXBar: ERROR no instance to delete \n\r");
        return;
    }
    *slot = nullptr;
    delete this;
}

const char* CXBarIdentNrx::GetProtocol() const
{
    return myVersion;
}

void CXBarIdentNrx::XBarAppPoll()
{
    os::taskDelay(kFirstPollDelayTicks);
    for (;;) {
        os::taskDelay(kPollPeriodTicks);
        EventPoll();
    }
}

void CXBarIdentNrx::EventPoll()
{
    for (CXBarIdentNrx* const& session : m_pTheInstance) {
        if (session != nullptr && g_pXBar != nullptr) {
            session->Poll();
        }
    }
}

// Sending comes last: it lets the interface's task run, which may delete this object.
void CXBarIdentNrx::Poll()
{
    const bool wantsAllNames = IsNew() || m_optionChanged;
    if (!wantsAllNames && !IsActivate()) {
        return;
    }
    ResetNew();
    m_optionChanged = false;
    PrepareMessage(wantsAllNames ? tMsgID::AllNames : tMsgID::Poll);
    g_pXBar->SendMessageToAddr(GetDestAddr());
}

// The host asks for all names in two ways. Its configuration message has nothing else to say to a router.
void CXBarIdentNrx::MsgFromHost(ByteSpan data)
{
    Trace("MsgFromHost", data);
    ByteReader reader(data);
    const auto kind = reader.Read<HostKind>();
    const std::uint8_t request = reader.U8();
    if (!reader.Ok()) {
        return;
    }
    if (kind == HostKind::Configuration || (kind == HostKind::Device && request == kRequestAllNames)) {
        SetNew();
    } else if (kind == HostKind::Options) {
        m_optionHandler.HandleOptions(data);
    }
}

// The host takes the output's number in 16 bits.
void CXBarIdentNrx::MsgFromPort(ByteSpan frame)
{
    Trace("MsgFromPort", frame);
    m_hostMessage.clear();
    if (frame.size() >= kNameOffset) {
        m_hostMessage = Compose(HostKind::Device, frame[kOutputIndex], 0, frame.subspan(kNameOffset));
    }
}

void CXBarIdentNrx::MsgToHost(ByteSpan data)
{
    g_pXBar->SendMessageToHost(this, data);
}

void CXBarIdentNrx::MsgToPort(ByteSpan data)
{
    g_pXBar->SendMessageToAddr(GetDestAddr(), data);
}

void CXBarIdentNrx::OnOptionChanged()
{
    m_optionChanged = true;
    const bool even = m_optionHandler.OptionActive(CXBarOptionHandler::kEvenParity);
    MsgToPort(Compose(kControlMessage, kControlParity, even ? kParityEven : kParityNone));
}

}  // namespace xbar
