// The data of open sessions, in both directions, and the cutting of long contents into segments.
#include "framework/host/host_mta.h"

#include <algorithm>

namespace rse {

namespace {

// Data due this soon cannot wait for the next tick's flush.
constexpr std::int32_t kUrgentTicks = 2;

// High priority and above leave as a queue message of their own, even while the host has packing
// switched on; lower priorities may wait in the transmit buffer.
HostPort::Packing PackingFor(std::uint8_t priority)
{
    return priority >= CsmMsg::kHighPriority ? HostPort::Packing::Bypassed : HostPort::Packing::Allowed;
}

// Gives whether the message must leave at once.
bool CopyTime(HapMsg& to, const CsmMsg& from)
{
    // A valid execution time takes precedence over a creation time. The signed difference stays
    // right when the tick counter wraps: with an execution time of 1 and a clock of 0xFFFFFFFF it
    // is 2, so the data is urgent. A time already past gives a negative difference and is urgent
    // too.
    if (from.ExecTimeIsValid()) {
        to.SetExecTime(from.GetExecTime());
        return static_cast<std::int32_t>(from.GetExecTime() - os::tickGet()) <= kUrgentTicks;
    }
    // Data stamped at tick 500 and handled at tick 500 can wait for the flush; handled at tick 501
    // it is already late and must go.
    if (from.CreationTimeIsValid()) {
        to.SetTimeStamp(from.GetCreationTime());
        return from.GetCreationTime() != os::tickGet();
    }
    return false;
}

}  // namespace

RetVal HostMta::HandleHapAsciiMsg(HapMsg& msg)
{
    MarkHostEvent(HostEvent::DataBegin);
    DumpHapMsg(msg);
    CsmAddr subscriber;
    // Session 0 is never open, so a message without a session is rejected. SendHapRejectMsg turns
    // `msg` itself into the answer, so the request can't be read from it afterwards.
    const bool open = IsThisSessionNumOpen(msg.GetSession(), subscriber);
    MarkHostEvent(HostEvent::DataSessionChecked);
    const RetVal result =
        open ? ConvertHapToCsm(msg, subscriber, CSM_MSG_TYPE_ASCII_DATA) : SendHapRejectMsg(msg);
    MarkHostEvent(HostEvent::DataEnd);
    return result;
}

RetVal HostMta::HandleHapJX48NCSMsg(HapMsg& msg)
{
    MarkHostEvent(HostEvent::DataBegin);
    DumpHapMsg(msg);
    CsmAddr subscriber;
    if (!IsThisSessionNumOpen(msg.GetSession(), subscriber)) {
        return SendHapRejectMsg(msg);
    }
    return m_node.Post({subscriber, m_addr, CSM_MSG_TYPE_NCS_DATA, kDataCode, msg.GetId()}, msg.GetParams());
}

// Posts step by step, so that the latency of a device command can be read from the event log.
RetVal HostMta::ConvertHapToCsm(const HapMsg& from, const CsmAddr& subscriber, CsmMsgType type)
{
    // The message belongs to this method until SendMsg accepts it. On a failure, whether in
    // storing or in sending, it is released here.
    CsmMsg* msg = m_node.NeedNewMsg();
    if (msg == nullptr) {
        return kNoMessage;
    }
    MarkHostEvent(HostEvent::DataMessageObtained);
    msg->SetType(type);
    msg->SetHapId(from.GetId());

    MarkHostEvent(HostEvent::DataParamsBegin);
    const ByteSpan params = from.GetParams();
    MarkHostEvent(HostEvent::DataParamsEnd);
    RetVal result = msg->PutContents(params);
    MarkHostEvent(HostEvent::DataStored);

    if (result == kOk) {
        result = m_node.SendMsg(msg, subscriber, m_addr, m_addr);
        MarkHostEvent(HostEvent::DataSent);
    }
    if (result != kOk) {
        msg->Release();
    }
    return result;
}

RetVal HostMta::HandleCsmBinDataMsg(const CsmMsg& msg)
{
    // An unknown sender gives session 0 and with it HapType::None; SendSessionData refuses the 0
    // before it uses the type.
    const std::uint8_t session = GetSessionNumForAddr(msg.GetSourceAddr());
    return SendSessionData(msg, session, GetMsgTypeForSession(session));
}

RetVal HostMta::HandleNcsDataMsg(const CsmMsg& msg)
{
    return SendSessionData(msg, GetSessionNumForAddr(msg.GetSourceAddr()), HapType::Keyword);
}

RetVal HostMta::SendSessionData(const CsmMsg& msg, std::uint8_t session, HapType type)
{
    if (session == 0) {
        return kFailed;
    }
    const HostMsgPtr data = GetNewHostMsg();
    if (!data) {
        return kNoMessage;
    }
    Prepare(*data, NeedMsgId(), type, HapCode::None, session);
    // The time must be set before the conversion, because SendTheOverhead copies the time and its
    // flags from `data` into the other pieces.
    const bool urgent = CopyTime(*data, msg);
    RetVal result = ConvertCsmToHap(*data, msg);
    if (result == kOk) {
        result = m_port.SendHapMsg(*data, HostPort::Service::Required, PackingFor(msg.GetPriority()));
    }
    // This comes after the sending, so that a message that was only packed leaves with this flush.
    // The whole transmit buffer goes, including messages packed earlier.
    if (urgent) {
        m_port.SendTrmBuf();
    }
    return result;
}

// Text names its session in its first byte, which travels with the rest.
RetVal HostMta::HandleCsmAsciiDataMsg(const CsmMsg& msg)
{
    std::array<std::uint8_t, wire::kHapMaxParams> buffer{};
    const ByteSpan text = msg.GetContents(buffer);
    return SendHapAsciiMsg(text, ByteReader(text).U8(), msg.GetPriority());
}

RetVal HostMta::SendHapAsciiMsg(ByteSpan text, std::uint8_t session, std::uint8_t priority)
{
    const HostMsgPtr msg = GetNewHostMsg();
    if (!msg) {
        return kNoMessage;
    }
    // Unlike SendSessionData, this accepts session 0, which SendTestMsgs uses for its greeting.
    Prepare(*msg, NeedMsgId(), HapType::Ascii, HapCode::None, session);
    msg->SetParams(text);
    return m_port.SendHapMsg(*msg, HostPort::Service::Required, PackingFor(priority));
}

// Leaves the first piece in `to`, for the caller to send after the others.
RetVal HostMta::ConvertCsmToHap(HapMsg& to, const CsmMsg& from)
{
    // Contents of exactly kHapMaxParams bytes still fit into one message; one byte more makes a
    // second piece.
    const std::vector<std::uint8_t> contents = from.GetContents();
    if (contents.size() <= wire::kHapMaxParams) {
        return to.SetParams(contents);
    }
    const RetVal result = SendTheOverhead(to, contents);
    return result == kOk ? to.SetParams(ByteSpan(contents).first(wire::kHapMaxParams)) : result;
}

// The last piece leaves first: the host stores pieces until the lowest comes, and then joins them.
RetVal HostMta::SendTheOverhead(const HapMsg& first, ByteSpan contents)
{
    const HostMsgPtr segment = m_pool.GetNewHostMsg();
    if (!segment) {
        return kNoMessage;
    }
    Prepare(*segment, first.GetId() | wire::kHapIdReply, first.GetType(), first.GetCode(),
            first.GetSession());
    // The stamp flag is tested first, so a message with both flags set passes its time on as a
    // stamp.
    if ((first.GetFlags() & wire::kHapTimeIsStamp) != 0) {
        segment->SetTimeStamp(first.GetTime());
    } else if ((first.GetFlags() & wire::kHapTimeValid) != 0) {
        segment->SetExecutionTime(first.GetTime());
    }
    // Subtracting 1 keeps an exact multiple from ending in an empty piece: for a limit of 100, 200
    // bytes give piece 1 only, and 201 bytes give pieces 2 and 1. Piece 0 is left to the caller.
    // The contents must not be empty, which ConvertCsmToHap ensures by its size check.
    for (std::size_t piece = (contents.size() - 1) / wire::kHapMaxParams; piece > 0; --piece) {
        const ByteSpan rest = contents.subspan(piece * wire::kHapMaxParams);
        // One message object serves for all the pieces, since SendHapMsg has written its bytes
        // into a buffer of the port before it returns.
        segment->SetSegmentNum(static_cast<std::uint8_t>(first.GetSegmentNum() + piece));
        segment->SetParams(rest.first(std::min(rest.size(), wire::kHapMaxParams)));
        if (m_port.SendHapMsg(*segment, HostPort::Service::Required, HostPort::Packing::Allowed) != kOk) {
            return kFailed;
        }
    }
    return kOk;
}

}  // namespace rse
