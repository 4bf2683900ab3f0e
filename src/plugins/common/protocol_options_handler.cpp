#include "plugins/common/protocol_options_handler.h"

#include "framework/base/platform.h"
#include "plugins/common/host_data.h"

namespace plugins {

using namespace rse;

namespace {

// A longer reply is traced by its beginning only.
constexpr std::size_t kMaxTracedWhole = 20;
constexpr std::size_t kTracedBeginning = 10;

int ProtOptDebug = 0;
SHELL_VARIABLE(ProtOptDebug, "not 0: print a plug-in's option exchange with the host");

template <typename... Values>
void Trace(const char* format, Values... values)
{
    if (ProtOptDebug != 0) {
        os::printf(format, values...);
    }
}

}  // namespace

void CProtocolOptionsHandler::HandleOptions(ByteSpan message)
{
    ByteReader reader(message);
    reader.Skip(sizeof(HostKind));
    const auto request = reader.Read<Request>();
    const bool hasOptions = reader.Remaining() >= sizeof m_options;
    switch (request) {
    case Request::Mask:
        HandleMaskRequest();
        break;
    case Request::Names:
        HandleNamesRequest();
        break;
    case Request::Set:
        HandleSet(reader);
        break;
    case Request::SetAll:
        if (hasOptions) {
            HandleSetAll(reader.U32());
        }
        break;
    case Request::SetDefault:
        if (hasOptions) {
            HandleSetDefault(reader.U32());
        }
        break;
    case Request::HostInfo:
        HandleHostInfo(reader);
        break;
    }
}

void CProtocolOptionsHandler::HandleMaskRequest()
{
    Trace("%s", "recv: MaskRequest \n");
    Reply(Request::Mask, BytesOf(m_offer.supported));
}

void CProtocolOptionsHandler::HandleNamesRequest()
{
    Trace("%s", "recv: NamesRequest \n");
    Bytes list = Compose(m_offer.names.size());
    for (const TProtocolOptionInfo& option : m_offer.names) {
        Append(list, Compose(option.number, option.text.size(), option.text));
    }
    Reply(Request::Names, list);
}

void CProtocolOptionsHandler::HandleSet(ByteReader arguments)
{
    const std::uint8_t index = arguments.U8();
    const std::uint8_t value = arguments.U8();
    if (!arguments.Ok()) {
        return;
    }
    Trace("recv: SetOption (index: %d, value: %d)\n", index, value);
    const std::uint32_t before = m_options;
    if ((m_offer.supported & BitOf(index)) != 0) {
        HandleSpecialOptions(index, value);
    }
    if (m_options != before) {
        OnOptionChanged();
    }
    Reply(Request::Set, BytesOf(m_options));
}

void CProtocolOptionsHandler::HandleSpecialOptions(std::uint8_t index, std::uint8_t value)
{
    m_options = value != 0 ? m_options | BitOf(index) : m_options & ~BitOf(index);
}

void CProtocolOptionsHandler::HandleSetAll(std::uint32_t options)
{
    Trace("recv: SetAll (options: %08x)\n", options);
    if (!m_envVersionMatches) {
        HandleSetDefault(options & m_hostMask);
        return;
    }
    const std::uint32_t before = m_options;
    m_options = options & (m_offer.supported | m_hostMask);
    if (m_options != before) {
        OnOptionChanged();
    }
    Reply(Request::SetAll, BytesOf(m_options));
}

void CProtocolOptionsHandler::HandleSetDefault(std::uint32_t hostOptions)
{
    Trace("recv: SetDefault (hostOptions: %08x)\n", hostOptions);
    m_options = (hostOptions | m_offer.defaults) & (m_offer.supported | m_hostMask);
    OnOptionChanged();
    Reply(Request::SetDefault, BytesOf(m_options));
}

void CProtocolOptionsHandler::HandleHostInfo(ByteReader arguments)
{
    const std::uint8_t ifcVersion = arguments.U8();
    const std::uint8_t envVersion = arguments.U8();
    const std::uint32_t hostMask = arguments.U32();
    if (!arguments.Ok()) {
        return;
    }
    Trace("recv: HostInfo (ifcVer: %d, envVer: %d, hostMask: %08x)\n", ifcVersion, envVersion, hostMask);
    if (ifcVersion != m_offer.ifcVersion) {
        os::print("VERSION ERROR: options ifc version of QorCmdProcessor!\n");
    }
    m_envVersionMatches = envVersion == m_offer.envVersion;
    m_hostMask = hostMask;
    Reply(Request::HostInfo, BytesOf(m_offer.envVersion));
}

void CProtocolOptionsHandler::Reply(Request request, ByteSpan value)
{
    SendToHost(Compose(HostKind::Options, request, value));
}

void CProtocolOptionsHandler::SendToHost(ByteSpan reply)
{
    Trace("%s", "send: ");
    for (const std::uint8_t byte : reply.size() <= kMaxTracedWhole ? reply : reply.first(kTracedBeginning)) {
        Trace("%02x ", byte);
    }
    Trace("%s", "\n");
}

}  // namespace plugins
