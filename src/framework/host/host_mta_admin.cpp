// The administration of the host link: the service handshake, tickles, the clock, and plain answers.
#include "framework/base/tasks.h"
#include "framework/host/host_mta.h"
#include "framework/time/time_services.h"

#include <algorithm>

namespace rse {

namespace {

constexpr std::uint32_t kTicksPerFrame = 2;
constexpr std::uint8_t kZeroByte[] = {0};

// Takes the form and the count from a tickle or clock message.
void SetClock(ByteReader& params)
{
    const auto form = params.Read<wire::HapClockForm>();
    const std::uint32_t count = params.U32();
    if (!params.Ok()) {
        return;
    }
    if (form == wire::HapClockForm::Ticks) {
        // The message has waited one tick in the queue.
        const std::uint32_t ticks = count + 1;
        os::tickSet(ticks);
        TsmSetSysClock({ticks / kTicksPerFrame, ticks % kTicksPerFrame != 0 ? kSecondField : kFirstField});
    } else if (form == wire::HapClockForm::Frames) {
        TsmSetSysClock({count, kFirstField});
        os::tickSet(count * kTicksPerFrame);
    }
}

}  // namespace

RetVal HostMta::HandleHapAdminMsg(HapMsg& msg)
{
    DumpHapMsg(msg);
    switch (msg.GetCode()) {
    case HapCode::HostTickle:
        return HandleHstTickleMsg(msg);
    case HapCode::RequestServiceReply:
        return HandleHstRqstServiceRply(msg);
    case HapCode::SetSystemClock:
        return HandleHstSetSystemClockMsg(msg);
    case HapCode::Reject:
    case HapCode::Ack:
    case HapCode::TerminateService:
        // The agent keeps no record of what it has sent, so there is nothing to settle.
        return kOk;
    default:
        return kBadArgument;
    }
}

RetVal HostMta::HandleHstTickleMsg(HapMsg& msg)
{
    ByteReader params(msg.GetParams());
    SetClock(params);
    if (params.Remaining() != 0) {
        SetClkRate(params.U8());
    }
    return SendHapAckMsg(msg);
}

RetVal HostMta::HandleHstSetSystemClockMsg(const HapMsg& msg)
{
    ByteReader params(msg.GetParams());
    SetClock(params);
    return kOk;
}

// A reply too short to say so does not ask for packing.
RetVal HostMta::HandleHstRqstServiceRply(const HapMsg& msg)
{
    ByteReader params(msg.GetParams());
    params.Skip(wire::kHapServiceReplyPackOffset);
    m_port.SetHostMsgCollection(params.U8() != 0);
    m_port.PlaceInService();
    m_serviceGranted = true;
    return kOk;
}

RetVal HostMta::SendHapRmtRqstServiceMsg()
{
    // The zeros behind the identity tell the host not to pack.
    std::array<std::uint8_t, wire::kHapServiceRequestSize> params{};
    std::copy(wire::kHapFrameworkIdentity.begin(), wire::kHapFrameworkIdentity.end(), params.begin());
    m_serviceGranted = false;
    return SendAtOnce(NeedMsgId(), HapType::Admin, HapCode::RequestService, 0, params);
}

RetVal HostMta::SendHapTerminateServiceMsg()
{
    return SendAtOnce(NeedMsgId(), HapType::Admin, HapCode::TerminateService, 0, kZeroByte);
}

RetVal HostMta::SendHapRmtTickleMsg()
{
    const HostMsgPtr msg = GetNewHostMsg();
    if (!msg) {
        return kNoMessage;
    }
    // A packed message leaves with the next tick.
    const std::uint32_t tick = os::tickGet() + (m_port.IsCollecting() ? 1 : 0);
    std::array<std::uint8_t, 1 + sizeof tick> params{static_cast<std::uint8_t>(wire::HapClockForm::Ticks)};
    std::copy_n(BytesOf(tick).begin(), sizeof tick, &params[1]);
    Prepare(*msg, NeedMsgId(), HapType::Admin, HapCode::RemoteTickle, 0);
    msg->SetParams(params);
    return m_port.SendHapMsg(*msg, HostPort::Service::Waived, HostPort::Packing::Allowed);
}

RetVal HostMta::SendHapRejectMsg(HapMsg& request)
{
    return AnswerInPlace(request, HapCode::Reject, kZeroByte);
}

RetVal HostMta::SendHapAckMsg(HapMsg& request)
{
    return AnswerInPlace(request, HapCode::Ack, {});
}

// The request itself goes back, so its session, flags and time return unchanged.
RetVal HostMta::AnswerInPlace(HapMsg& request, HapCode code, ByteSpan params)
{
    request.SetId(request.GetId() | wire::kHapIdReply);
    request.SetType(HapType::Admin);
    request.SetCode(code);
    request.SetParams(params);
    return m_port.SendMsg(request);
}

RetVal HostMta::SendHapAckMsg(const CsmMsg& reply)
{
    const std::uint8_t session = GetSessionNumForAddr(reply.GetSourceAddr());
    if (session == 0) {
        return kFailed;
    }
    return SendAtOnce(reply.GetHapId() | wire::kHapIdReply, HapType::Admin, HapCode::Ack, session, {});
}

void HostMta::SendTestMsgs()
{
    constexpr int kLeadTicks = 60;
    constexpr int kStepTicks = 15;
    os::taskDelay(kLeadTicks);
    SendHapRmtRqstServiceMsg();
    os::taskDelay(kStepTicks);
    SendHapRmtTickleMsg();
    os::taskDelay(kStepTicks);
    SendHapAsciiMsg(BytesWithZero("Yiassou, greetings from the RSE"), 0, CsmMsg::kNormalPriority);
    m_port.GetNextMsg();
}

}  // namespace rse
