#include "mixer/link/device_session.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "mixer/base/counted_name.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/command_sender.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::string_view kNone = "none";

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

bool CDeviceSession::IsNoneName(std::string_view name, NoneMatch match)
{
    if (match == NoneMatch::FirstFour) {
        return IsNone(name);
    }
    return name.size() <= kNone.size() && SameIgnoringCase(name, kNone.substr(0, name.size()));
}

void CDeviceSession::StoreType(TypeField type, std::string_view name)
{
    std::ranges::fill(type, '\0');
    SetText(type.first(type.size() - 1), name);
}

void CDeviceSession::TakeStoredType(TypeField type, const KeywordOptions& options)
{
    // The session base knows "none" only as the whole word: a short form of it would start a protocol of that
    // name. Such a name, whether the keyword or the environment file brought it, is kept as the word itself.
    if (const std::string_view name = TextOf(type); IsNoneName(name, options.none) && !IsNone(name)) {
        StoreType(type, kNone);
    }
}

void CDeviceSession::HandlePort(CVideoObjectMsg& msg, std::uint8_t& port, const KeywordOptions& options,
                                Step afterCheck)
{
    const std::uint8_t before = port;
    const auto startOrStop = [&] {
        if (port == 0) {
            StopDeviceSession(options.typeId);
            return;
        }
        StartSession(options.typeId, msg);
        if (IsConfirmPending()) {
            port = before;
        }
    };
    Handle(msg, Index{port, options.portMaximum}, {.after = startOrStop, .afterCheck = afterCheck});
}

void CDeviceSession::HandleType(CVideoObjectMsg& msg, TypeField type, const KeywordOptions& options)
{
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    if (!msg.bfd.actuate || msg.argumentClass == AC_ANSWER) {
        return;
    }
    ByteReader reader = msg.Reader();
    const auto request = static_cast<TypeRequest>(reader.U8());
    if (!reader.Ok()) {
        return;
    }
    const bool traced = TracesType(options);
    if (request == TypeRequest::ProtocolList) {
        if (traced && options.traceListAndAnswer) {
            DebugPrint("\n\r%s: get protocols", options.tag);
        }
        GetPortProtocols(options.typeId);
    } else if (request == TypeRequest::SetName) {
        reader.Skip(1);
        const std::string_view name = reader.CountedText();
        if (msg.IsSet() && reader.Ok()) {
            if (traced) {
                DebugPrint("\n\r%s: set protocol %s",
                           options.setTraceTag != nullptr ? options.setTraceTag : options.tag,
                           std::string(name).c_str());
            }
            if (IsNoneName(name, options.none)) {
                StoreType(type, name);
                TakeStoredType(type, options);
                StopDeviceSession(options.typeId);
                AfterTypeNone(options.typeId);
            } else if (VerifyProtocolName(name)) {
                std::string before(type.begin(), type.end());
                StoreType(type, name);
                BeforeTypeStart(options.typeId);
                StartSession(options.typeId, msg);
                if (IsConfirmPending()) {
                    std::ranges::copy(before, type.begin());
                }
            } else {
                os::printf("%s: wrong type setting %x %s%s", options.tag, static_cast<unsigned>(name.size()),
                           std::string(name).c_str(), options.wrongTypeEnd);
            }
        }
        SendType(options.typeAnswer, msg.keyword, type);
        if (traced && options.traceListAndAnswer) {
            const std::string_view text = TextOf(type);
            DebugPrint("\ntype param to SP: ");
            for (const unsigned byte : {0u, 1u, static_cast<unsigned>(text.size())}) {
                DebugPrint("%2X ", byte);
            }
            for (const char c : text) {
                DebugPrint("%2X ", static_cast<unsigned char>(c));
            }
        }
    }
    MarkFeedback(msg);
}

void CDeviceSession::SendType(Route route, Keyword keyword, TypeField type)
{
    m_pCommandSender->Send(route, AC_ANSWER, m_tCdCo, keyword, TypeRequest::SetName, std::uint8_t{1},
                           TextOf(type));
}

bool CDeviceSession::TracesType(const KeywordOptions& options) const
{
    if (options.traceCategory == 0) {
        return false;
    }
    return options.traceDetail ? DebugsDetail(options.traceCategory) : Debugs(options.traceCategory);
}

void CDeviceSession::StopDeviceSession(std::uint8_t typeId)
{
    BeforeSessionStop(typeId);
    StopSession(typeId);
}

void CDeviceSession::ParseMessage(CVideoObjectMsg& msg)
{
    CRseSession::ParseMessage(msg);
    const bool announced = (msg.bfd.actuate && msg.argumentClass != AC_READ) || msg.bfd.drive;
    if (msg.keyword <= GetLastKeyword() && KeywordType(msg.keyword) == Setting::Environment && announced) {
        AnnounceEnvSettings(msg.bfd.actuate);
    }
}

bool CDeviceSession::NormalisePanelMessage(CVideoObjectMsg& msg)
{
    if (msg.bfd.fromSocket) {
        msg.bfd.fieldDelay = false;
        msg.bfd.specialAction = false;
        msg.bfd.feedbackUnicast = false;
        msg.bfd.fromSocket = false;
    }
    if (msg.bfd.fieldDelay || msg.bfd.timeStamp) {
        msg.bfd.fieldDelay = false;
        msg.bfd.timeStamp = false;
        return false;
    }
    return true;
}

void CDeviceSession::KwSessionNull(CVideoObjectMsg& msg)
{
    msg.bfd.fromSocket = false;
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

void CDeviceSession::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    ERROR_LOG("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co,
              msg.keyword);
}

void CDeviceSession::ShowSessionSettings(std::span<const char> type, std::uint8_t port) const
{
    os::printf("\n type     = %d '%s'", type[0], std::string(TextOf(type)).c_str());
    os::printf("\n port     = %d", port);
}

void CDeviceSession::AnnounceRecord(ByteSpan record, bool save)
{
    Trigger(SystemEvent::EnvSettingsAnnounced, m_tCdCo, record.data(), kAllObjects);
    if (save) {
        Trigger(SystemEvent::EnvironmentChanged);
    }
}

}  // namespace mixer
