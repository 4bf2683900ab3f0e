#include "framework/host/hap_msg.h"

#include "framework/base/log.h"
#include "framework/base/tasks.h"

#include <algorithm>

namespace rse {

using wire::HapCode;
using wire::HapType;

namespace {

bool dumpHapMsg = false;

constexpr struct
{
    HapCode code;
    const char* label;
} kCodeLabels[] = {
    {HapCode::HostTickle, "HST_TICKLE"},
    {HapCode::RemoteTickle, "RMT_TICKLE"},
    {HapCode::Reject, "HAP_MSG_REJECT"},
    {HapCode::Ack, "HAP_MSG_ACK"},
    {HapCode::RequestService, "RMT_MSG_RQST_SERVICE"},
    {HapCode::RequestServiceReply, "HST_MSG_RQST_SERVICE_RPLY"},
    {HapCode::TerminateService, "HAP_TERMINATE_SERVICE"},
    {HapCode::SetSystemClock, "HST_SET_SYSTEM_CLOCK"},
    {HapCode::RequestProtocols, "HST_RQST_PROTOCOLS"},
    {HapCode::ProtocolsReply, "RMT_PROTOCOLS_RPLY"},
    {HapCode::RequestSession, "HST_RQST_SESSION"},
    {HapCode::SessionReply, "RMT_SESSION_RPLY"},
    {HapCode::ActivateSession, "HST_ACTIVATE_SESSION"},
    {HapCode::DeactivateSession, "HST_DEACTIVATE_SESSION"},
    {HapCode::TerminateSession, "HST_TERMINATE_SESSION"},
};

void PrintHapMsgCode(HapCode code)
{
    for (const auto& row : kCodeLabels) {
        if (row.code == code) {
            logPrintf("\t[Code]:%s", row.label);
        }
    }
}

void DumpTypeAndCode(HapType type, HapCode code)
{
    switch (type) {
    case HapType::Admin:
        logPrintf("[Type]:ADMIN_MSG_TYPE");
        PrintHapMsgCode(code);
        return;
    case HapType::Config:
        logPrintf("[Type]:CONFIG_MSG_TYPE");
        PrintHapMsgCode(code);
        return;
    case HapType::Ascii:
        logPrintf("[Type]:ASCII_MSG_TYPE");
        break;
    case HapType::Keyword:
        logPrintf("[Type]:JX48NCS_MSG_TYPE");
        break;
    case HapType::Mpk:
        logPrintf("[Type]:MPK_MSG_TYPE");
        break;
    default:
        logPrintf("[Type]:0x%2.2x", static_cast<unsigned>(type));
        break;
    }
    logPrintf("\t[Code]:0x%2.2x", static_cast<unsigned>(code));
}

void DumpParams(const HapMsg& msg)
{
    logPrintf("\n[ParamSize]:0x%4.4x", static_cast<unsigned>(msg.GetParamSize()));
    if (msg.GetParamSize() == 0) {
        logPrintf("\n[Params]:[NONE]");
        return;
    }
    logPrintf("\n[Params]:\t");
    LogByteRows(msg.GetParams());
    if (msg.GetType() == HapType::Ascii) {
        logPrintf("\n[Params (ASCII)]:");
        LogQuoted(msg.GetParams());
    }
}

}  // namespace

void HapMsg::Assign(const wire::HapView& received)
{
    m_header = received.header;
    m_header.paramSize = static_cast<std::uint16_t>(std::min(received.params.size(), m_params.size()));
    std::copy_n(received.params.begin(), m_header.paramSize, m_params.begin());
}

void HapMsg::AppendTo(std::vector<std::uint8_t>& queueMessage) const
{
    wire::AppendHapMessage(queueMessage, m_header, GetParams());
}

void HapMsg::SetTimeStamp(std::uint32_t tick)
{
    SetExecutionTime(tick);
    SetFlag(wire::kHapTimeIsStamp);
}

void HapMsg::SetExecTime(std::uint32_t tick)
{
    SetExecutionTime(tick);
    SetFlag(wire::kHapTimeIsExecution);
}

RetVal HapMsg::SetParams(ByteSpan params)
{
    if (params.size() > wire::kHapMaxParams) {
        return kBadArgument;
    }
    std::copy(params.begin(), params.end(), m_params.begin());
    m_header.paramSize = static_cast<std::uint16_t>(params.size());
    return kOk;
}

void DumpHapMsg(const HapMsg& msg)
{
    if (!dumpHapMsg) {
        return;
    }
    logPrintf("\n>> RSE - HAP msg dump --------- tick %d ------------------->>", Now());
    logPrintf("\n[Id]:0x%8.8X\t\t[Session]:0x%2.2x\n", msg.GetId(), msg.GetSession());
    DumpTypeAndCode(msg.GetType(), msg.GetCode());
    DumpParams(msg);
    logPrintf("\n<< --------------------------------------------------------------- <<");
}

void HapDumpEnable(bool on)
{
    dumpHapMsg = on;
    logPrintEnable();
}
SHELL_COMMAND(HapDumpEnable, "on  log the messages from the host");

}  // namespace rse
