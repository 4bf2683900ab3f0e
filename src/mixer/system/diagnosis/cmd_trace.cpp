#include "mixer/system/diagnosis/cmd_trace.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/base/logging/net_log.h"
#include "mixer/core/messaging/msg_dispatcher.h"
#include "mixer/core/messaging/password_messages.h"
#include "mixer/core/messaging/shell_messages.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace mixer {
namespace {

// Text put together in room that the caller owns, so that recording a message allocates nothing. What does
// not fit is left off.
class LineBuffer
{
public:
    explicit LineBuffer(std::span<char> room) : m_room(room) {}

    [[gnu::format(printf, 2, 3)]] void Add(const char* format, ...)
    {
        if (m_used + 1 >= m_room.size()) {
            return;
        }
        std::va_list arguments;
        va_start(arguments, format);
        const int length = std::vsnprintf(m_room.data() + m_used, m_room.size() - m_used, format, arguments);
        va_end(arguments);
        m_used = std::min(m_used + static_cast<std::size_t>(std::max(length, 0)), m_room.size() - 1);
    }

    // The last character, such as the blank after the last byte, becomes `end`.
    void EndWith(char end)
    {
        if (m_used > 0) {
            m_room[m_used - 1] = end;
        }
    }

    std::string_view Text() const { return {m_room.data(), m_used}; }

    const char* CString()
    {
        m_room[m_used] = '\0';
        return m_room.data();
    }

private:
    std::span<char> m_room;
    std::size_t m_used = 0;
};

// With the date in front when there is a text to put between the two.
void AddTime(LineBuffer& line, std::time_t seconds, const char* afterDate)
{
    std::tm time{};
    os::localtime_r(&seconds, &time);
    if (afterDate != nullptr) {
        line.Add("%02i-%02i-%04i%s", time.tm_mday, time.tm_mon + 1, time.tm_year + 1900, afterDate);
    }
    line.Add("%02i:%02i:%02i ", time.tm_hour, time.tm_min, time.tm_sec);
}

void AddHex(LineBuffer& line, ByteSpan bytes)
{
    for (const std::uint8_t byte : bytes) {
        line.Add("%02X ", byte);
    }
}

void AddEntry(LineBuffer& line, const _TCmdTraceEntry& entry, bool forFile)
{
    AddTime(line, entry.timeStamp.Get(), forFile ? "  " : nullptr);
    line.Add("%s ", entry.ArgClassStr(forFile));
    AddHex(line, entry.HeldBytes());
    line.Add("%s", entry.IsComplete() ? "" : "....");
}

// Long enough for an entry of 20 bytes in either form.
using EntryRoom = std::array<char, 128>;

std::string EntryText(const _TCmdTraceEntry& entry, bool forFile)
{
    EntryRoom room{};
    LineBuffer line(room);
    AddEntry(line, entry, forFile);
    return std::string(line.Text());
}

// A command that was cut or blanked is not the one that was sent, and is left out.
void ExecEntry(const _TCmdTraceEntry& entry)
{
    CVideoObjectMsg msg;
    if (msg.Decode(entry.msgBytes) != CVideoObjectMsg::Decoded::Message || CarriesPassword(msg)) {
        return;
    }
    std::array<char, 200> room{};
    LineBuffer text(room);
    text.Add("%02x ", msg.argumentClass);
    for (const std::uint8_t byte : msg.command.last(msg.GetByteCount())) {
        text.Add("%02x ", byte);
    }
    Cmd2(text.CString());
}

// False when the operator has had enough.
bool OfferEntry(const _TCmdTraceEntry& entry)
{
    os::print(EntryText(entry, false));
    std::string answer;
    if (!os::readLine(answer) || !(answer.empty() || answer.starts_with('s'))) {
        os::printf(" quit\n");
        return false;
    }
    if (answer.empty()) {
        ExecEntry(entry);
    } else {
        os::printf(" skip\n");
    }
    return true;
}

}  // namespace

CCmdTrace::CCmdTrace()
{
    ASSERT_TEXT(s_pThis == nullptr, "s_pThis == 0");
    s_pThis = this;
}

CCmdTrace::~CCmdTrace()
{
    StopTrace();
    s_pThis = nullptr;
}

bool CCmdTrace::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    m_tCdCo = cdCo;
    m_pState = state->Allocate<CmdTraceRecord>(cdCo);
    if (m_pState == nullptr) {
        os::printf("can not allokate state for trace output\n");
        SYSTEM_ERROR("can not allokate state for trace output");
    }
    return true;
}

void CCmdTrace::ParseMessage(CVideoObjectMsg& msg)
{
    if (msg.keyword == 0) {
        KwNull(msg);
    }
}

void CCmdTrace::KwNull(CVideoObjectMsg& msg)
{
    const bool damaged = m_pState != nullptr && m_pState->actIndex >= CmdTraceRecord::kEntries;
    if (msg.bfd.andInit || (msg.bfd.check && damaged)) {
        ClearState();
    }
    msg.result = CHK_OK;
}

int CCmdTrace::RecallExtra(ByteSpan src, std::uint16_t /*options*/)
{
    if (m_pState == nullptr || src.empty()) {
        return 0;
    }
    const Block record = WritableBytesOf(*m_pState);
    const std::size_t taken = std::min(src.size(), record.size());
    std::fill(std::copy_n(src.begin(), taken, record.begin()), record.end(), 0);
    return static_cast<int>(taken);
}

bool CCmdTrace::OnShowState()
{
    os::printf("\n============ CCmdTrace ============\n");
    os::printf("pState  = %p\n", static_cast<void*>(m_pState));
    os::printf("this    = %p\n", static_cast<void*>(this));
    os::printf("s_pThis = %p\n", static_cast<void*>(s_pThis));
    os::printf("s_hookActive = %i\n\n", m_bActive);
    if (m_pState != nullptr) {
        os::printf("actIndex = %i\n", m_pState->actIndex.Get());
        os::printf("logCount = %u\n", m_pState->logCount.Get());
        os::printf("cmdCount = %u\n", m_pState->cmdCount.Get());
    }
    os::print(Listing(false));
    return true;
}

void CCmdTrace::StartTrace()
{
    m_bActive = true;
    CMsgDispatcher::SetTraceHook(&HookMessage);
}

void CCmdTrace::StopTrace()
{
    m_bActive = false;
    CMsgDispatcher::SetTraceHook(nullptr);
}

void CCmdTrace::ClearState()
{
    if (m_pState != nullptr) {
        *m_pState = {.unused = m_pState->unused};
    }
}

bool CCmdTrace::SetFilter(const char* expression)
{
    return m_filter.Parse(expression != nullptr ? expression : "");
}

void CCmdTrace::HookMessage(const CVideoObjectMsg& msg)
{
    if (s_pThis->m_pState != nullptr) {
        s_pThis->TraceMessage(msg);
    }
}

void CCmdTrace::TraceMessage(const CVideoObjectMsg& msg)
{
    ++m_pState->cmdCount;
    if (!m_filter.IsInFilter(msg.argumentClass, msg.command.last(msg.GetByteCount()))) {
        return;
    }

    _TCmdTraceEntry entry{static_cast<std::uint32_t>(os::time())};
    const std::size_t shown = msg.command.size() - (CarriesPassword(msg) ? msg.data.size() : 0);
    std::copy_n(msg.command.begin(), std::min(shown, entry.msgBytes.size()), entry.msgBytes.begin());

    const int index = m_pState->NextIndex();
    m_pState->entries[index] = entry;
    m_pState->actIndex = static_cast<std::uint16_t>((index + 1) % CmdTraceRecord::kEntries);
    ++m_pState->logCount;

    if (m_bScreenOutput) {
        EntryRoom room{};
        LineBuffer line(room);
        line.Add("> ");
        AddEntry(line, entry, false);
        line.Add("\n");
        os::print(line.Text());
    }
    if (CNetLog::IsActive()) {
        PrintNetLog(msg);
    }
}

// The whole message, not only what the record keeps; a password's bytes go out as zeros.
void CCmdTrace::PrintNetLog(const CVideoObjectMsg& msg)
{
    if (m_pBuffer == nullptr) {
        m_pBuffer.reset(new (std::nothrow) char[kNetLogSize]);
    }
    if (m_pBuffer == nullptr) {
        ASSERT_TEXT(false, "m_pBuffer");
        return;
    }
    LineBuffer line({m_pBuffer.get(), kNetLogSize});
    AddTime(line, os::time(), " ");
    line.Add("=> ");
    const std::size_t shown = msg.command.size() - (CarriesPassword(msg) ? msg.data.size() : 0);
    AddHex(line, msg.command.first(shown));
    for (std::size_t hidden = shown; hidden < msg.command.size(); ++hidden) {
        line.Add("00 ");
    }
    line.EndWith('\n');
    CNetLog::WriteString(line.CString());
}

std::string CCmdTrace::Listing(bool forFile) const
{
    if (m_pState == nullptr) {
        return {};
    }
    const CmdTraceRecord record = *m_pState;
    const std::string rule = std::string(70, '=') + '\n';
    std::string text = rule + (record.HasWrapped() ? "time argc AC [CW CW] CD CO KW data\n" : "");
    for (int number = 0; number < record.Count(); ++number) {
        text += os::format("%4i  %s\n", number, EntryText(record.ByAge(number), forFile).c_str());
    }
    return text + rule;
}

void CCmdTrace::ReplayTrace(int start, int count, int option) const
{
    if (m_pState == nullptr || start < 0 || count < 0 || option < kReplayStepByStep) {
        return;
    }
    const CmdTraceRecord record = *m_pState;
    const int end = count == 0 || count > record.Count() - start ? record.Count() : start + count;
    if (option == kReplayStepByStep) {
        os::printf("press <Enter> to send or s<Enter> to skip\n");
    }

    for (int number = start; number < end; ++number) {
        const _TCmdTraceEntry& entry = record.ByAge(number);
        if (option != kReplayStepByStep) {
            ExecEntry(entry);
        } else if (!OfferEntry(entry)) {
            return;
        }
        if (option > kReplayAtOnce) {
            os::printf("%ssend\n", EntryText(entry, false).c_str());
            os::taskDelay(option);
        }
    }
}

}  // namespace mixer
