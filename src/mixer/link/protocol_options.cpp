#include "mixer/link/protocol_options.h"

#include <vector>

#include "mixer/base/logging/debug_output.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/link/device_session.h"
#include "platform/io/console.h"

namespace mixer {

void CProtocolOptions::Send(Request request, std::initializer_list<ByteSpan> values)
{
    std::vector<std::uint8_t> message{m_setup.code, static_cast<std::uint8_t>(request)};
    for (const ByteSpan value : values) {
        message.insert(message.end(), value.begin(), value.end());
    }
    m_owner.SessionMsg(m_setup.typeId, message);
}

// The host offers no options of its own.
void CProtocolOptions::Negotiate()
{
    constexpr Le<std::uint32_t> kNoOptions{0};
    const Le<std::uint32_t> hostOptions{m_setup.hostOptions};
    m_optionInfo.Clear();
    const std::uint8_t version = m_version != nullptr ? *m_version : 0;
    Send(Request::HostInformation, {BytesOf(kInterfaceVersion), BytesOf(version), BytesOf(hostOptions)});
    Send(Request::Names);
    if (m_setup.asksForMask) {
        m_overallOptionMask = 0;
        Send(Request::Mask);
    }
    if (m_resetPending || m_options == nullptr) {
        if (m_setup.asksForMask) {
            m_owner.SetFeedbackBit(m_setup.listKeyword);
        }
        m_resetPending = false;
        if (m_options != nullptr) {
            *m_options = 0;
        }
        Send(Request::SetDefaults, {BytesOf(kNoOptions)});
        return;
    }
    Send(Request::SetAll, {BytesOf(*m_options)});
}

bool CProtocolOptions::Receive(ByteSpan message)
{
    ByteReader reader(message);
    if (reader.U8() != (m_setup.replyCode != 0 ? m_setup.replyCode : m_setup.code)) {
        return false;
    }
    const auto request = static_cast<Request>(reader.U8());
    switch (request) {
    case Request::Mask:
        if (const std::uint32_t mask = reader.U32(); reader.Ok()) {
            m_overallOptionMask = mask;
        }
        break;
    case Request::Names:
        m_optionInfo.Buffer2OptionNames(reader.Rest());
        m_owner.SetFeedbackBit(m_setup.listKeyword);
        break;
    case Request::SetOne:
    case Request::SetAll:
    case Request::SetDefaults:
        if (const std::uint32_t options = reader.U32(); reader.Ok() && m_options != nullptr) {
            *m_options = options;
            m_owner.SetFeedbackBit(m_setup.optionKeyword);
        }
        break;
    case Request::HostInformation:
        if (const std::uint8_t version = reader.U8(); reader.Ok() && m_version != nullptr) {
            *m_version = version;
        }
        break;
    }
    return true;
}

void CProtocolOptions::KwOptionList(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    if (msg.bfd.actuate && msg.argumentClass == AC_READ) {
        Send(Request::Names);
    }
    if (msg.bfd.feedbackMulticast) {
        const std::vector<std::uint8_t> names = m_optionInfo.OptionNames2Buffer();
        m_owner.m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_owner.m_tCdCo, msg.keyword,
                                       ByteSpan(names));
    }
}

// The plug-in reports the options in force, and that answers the panels.
void CProtocolOptions::KwSetOption(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t index = reader.U8();
        const std::uint8_t value = reader.U8();
        constexpr std::uint8_t kOptionBits = 32;
        const bool offered =
            !m_setup.asksForMask || (index < kOptionBits && (m_overallOptionMask & (1U << index)) != 0);
        if (reader.Ok() && offered) {
            Send(Request::SetOne, {BytesOf(index), BytesOf(value)});
        } else if (reader.Ok() && m_setup.traceClass != nullptr && m_owner.GetDebugLevel() != 0) {
            DebugPrint("%s::SendProtocolOption (invalid option index %d)\n", m_setup.traceClass, index);
        }
    }
    m_owner.Answer(msg, Le<std::uint32_t>{Selected()});
}

void CProtocolOptions::Show() const
{
    os::printf("\n Interface Version %d", kInterfaceVersion);
    os::printf("\n Options Version %d", m_version != nullptr ? *m_version : 0);
    os::printf("\n Host Option Mask 0x%08x", m_setup.hostOptions);
    os::printf("\n Overall Option Mask 0x%08x", m_overallOptionMask);
    os::printf("\n Selected Options 0x%08x", Selected());
    os::printf("\n Option Names");
    for (const CProtocolOptionInfo::Option& option : m_optionInfo.Options()) {
        os::printf("\n  bit %2d %s", option.id, option.name.c_str());
    }
}

}  // namespace mixer
