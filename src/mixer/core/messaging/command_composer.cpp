#include "mixer/core/messaging/command_composer.h"

#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"

#include <algorithm>
#include <limits>

namespace mixer {
namespace {

constexpr std::size_t kBodyStart = 3;  // cd, co and keyword lie here in both header forms
constexpr std::size_t kShortHeaderStart = 2;
constexpr std::size_t kValueStart = 6;
constexpr std::size_t kExtendedCount = 31;  // in the header: the count follows in 16 bits
constexpr int kArgClassShift = 5;
constexpr std::size_t kMaxTextLength = 255;

constexpr std::array kArgClassNames{"RESERVED", "SET ABSOLUTE", "INCREMENT",      "READ",
                                    "ANSWER",   "SET ABS INTP", "INCREMENT INTP", "EVENT"};

void PrintHex(ByteSpan bytes)
{
    constexpr std::size_t kBytesPerRow = 16;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        os::printf("%02X %s", bytes[i], (i + 1) % kBytesPerRow == 0 ? "\n" : "");
    }
    os::printf("\n");
}

}  // namespace

CCommandComposer::CCommandComposer(std::size_t size)
{
    SetDebug(kDefaultDebugMask);
    if (size > kInternalBufferSize) {
        m_largeBuffer.resize(std::min<std::size_t>(size, std::numeric_limits<std::uint16_t>::max()));
        m_buffer = m_largeBuffer;
    }
}

void CCommandComposer::Clear()
{
    m_eState = ST_NONE;
    m_pos = 0;
}

void CCommandComposer::Start(EArgClass argClass, _TCmdDestObj dest, Keyword keyword)
{
    m_eState = ST_APPEND;
    m_argClass = argClass;
    m_buffer[kBodyStart] = dest.cd;
    m_buffer[kBodyStart + 1] = dest.co;
    m_buffer[kBodyStart + 2] = keyword;
    m_pos = kValueStart;
}

std::uint8_t* CCommandComposer::Reserve(std::size_t size)
{
    ASSERT(m_eState == ST_APPEND);
    if (size > m_buffer.size() - m_pos) {
        ASSERT_FAILED("FALSE");
        return nullptr;
    }
    std::uint8_t* place = m_buffer.data() + m_pos;
    m_pos += size;
    return place;
}

std::uint8_t* CCommandComposer::AppendBytes(ByteSpan bytes)
{
    std::uint8_t* place = Reserve(bytes.size());
    if (place != nullptr) {
        std::copy(bytes.begin(), bytes.end(), place);
    }
    return place;
}

std::uint8_t* CCommandComposer::AppendCString(std::string_view text)
{
    if (text.size() > kMaxTextLength) {
        text = {};
    }
    std::uint8_t* place = Reserve(1 + text.size());
    if (place != nullptr) {
        *place = static_cast<std::uint8_t>(text.size());
        std::copy(text.begin(), text.end(), place + 1);
    }
    return place;
}

std::uint8_t* CCommandComposer::AppendPString(const char* counted)
{
    return AppendCString({counted + 1, static_cast<std::uint8_t>(*counted)});
}

std::uint16_t CCommandComposer::GetCmdLength() const
{
    if (m_pos < kValueStart) {
        return 0;
    }
    return static_cast<std::uint16_t>(m_pos - kBodyStart < kExtendedCount ? m_pos - kShortHeaderStart
                                                                          : m_pos);
}

ByteSpan CCommandComposer::WriteHeader()
{
    if (m_pos < kValueStart) {
        return {};
    }
    const std::size_t count = m_pos - kBodyStart;
    const std::span message = m_buffer.first(m_pos).last(GetCmdLength());
    message[0] = static_cast<std::uint8_t>(m_argClass << kArgClassShift | std::min(count, kExtendedCount));
    if (count >= kExtendedCount) {
        message[1] = static_cast<std::uint8_t>(count);
        message[2] = static_cast<std::uint8_t>(count >> 8);
    }
    return message;
}

ByteSpan CCommandComposer::Complete()
{
    ASSERT(m_eState != ST_NONE);
    const ByteSpan message = WriteHeader();
    if (DebugsDetail(kDebugCompose)) {
        os::printf("CCommandComposer :: Complete\n");
    }
    if (DebugsSummary(kDebugCompose) && !message.empty()) {
        os::printf("m_pBuffer[%zu](AC)=0x%02x\n", m_pos - message.size(), message[0]);
    }
    return message;
}

ByteSpan CCommandComposer::Finish(const char* valueName)
{
    m_eState = ST_COMPLETE;
    if (valueName != nullptr && DebugsSummary(kDebugCompose)) {
        TraceValue(valueName);
    }
    if (DebugsDetail(kDebugCompose)) {
        Print();
    }
    const ByteSpan message = WriteHeader();
    const bool raw = valueName != nullptr && std::string_view(valueName) == kRawValueName;
    if (raw && DebugsSummary(kDebugCompose) && !message.empty()) {
        os::printf("m_pBuffer[%zu](AC)=0x%02x\n", m_pos - message.size(), message[0]);
    }
    return message;
}

std::string CCommandComposer::SmallValueText(std::string_view valueName) const
{
    ByteReader value(m_buffer.subspan(kValueStart));
    if (valueName == "byte") {
        return os::format("  byte=%i", value.U8());
    }
    if (valueName.ends_with("int16")) {
        return os::format("  int16=%i", valueName == "int16" ? value.I16() : value.U16());
    }
    return {};
}

void CCommandComposer::TraceValue(std::string_view valueName) const
{
    if (valueName == "byte" && DebugsDetail(kDebugCompose)) {
        os::printf(" NewCompleat:AC=%i  KW=%i%s\n", m_argClass, m_buffer[kValueStart - 1],
                   SmallValueText(valueName).c_str());
    }
    os::printf("NewComplete - %s AC=%i\n", std::string(valueName).c_str(), m_argClass);
    if (valueName == kRawValueName) {
        for (const std::uint8_t byte : m_buffer.first(m_pos).subspan(kValueStart)) {
            os::printf("0x%02x ", byte);
        }
        os::printf("\n");
    }
}

void CCommandComposer::Print()
{
    const ByteSpan message = Complete();
    if (message.empty()) {
        return;
    }
    const std::size_t count = m_pos - kBodyStart;
    const ByteSpan body = m_buffer.subspan(kBodyStart);
    const char* argClass = kArgClassNames[message[0] >> kArgClassShift];
    if (count < kExtendedCount) {
        os::printf("Standart format\nAC    = %s\n", argClass);
        os::printf("Count= %zu  CD= %i  CO= %i  KW= %i\n", count, body[0], body[1], body[2]);
    } else {
        os::printf("Extended length format\nAC    = %s\n", argClass);
        os::printf("Count = %zu\nCD    = %i\nCO    = %i\nKW    = %i\n", count, body[0], body[1], body[2]);
    }
    PrintHex(message);
    os::printf("m_pos = %zu\n", m_pos);
    PrintHex(m_buffer.first(m_pos));
}

}  // namespace mixer
