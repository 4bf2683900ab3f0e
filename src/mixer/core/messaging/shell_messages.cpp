/*
 * Executes one keyword command typed at the shell as hexadecimal bytes and prints the answers.
 * Cmd2 parses and checks the text, and Execute dispatches the message under the video lock with a
 * ShellSender to collect what comes back. Printing waits until Execute has returned and its lock
 * object is gone.
 */
#include "mixer/core/messaging/shell_messages.h"

#include "mixer/core/messaging/command_composer.h"
#include "mixer/core/messaging/ip_address.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/core/messaging/msg_dispatcher.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/video_lock.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <charconv>

namespace mixer {
namespace {

constexpr std::size_t kFixedBytes = 4;  // class, cd, co, keyword

// Stands in the place of a panel. It only collects, so that a slow console never keeps the lock.
class ShellSender : public CObject
{
public:
    void DispatchCallback(ByteSpan run) override
    {
        CVideoObjectMsg msg;
        // The first piece that does not decode as a message ends the listing.
        while (!run.empty() && msg.Decode(run) == CVideoObjectMsg::Decoded::Message) {
            m_answers +=
                os::format("%02x %02x %02x %02x", msg.argumentClass, msg.tCdCo.cd, msg.tCdCo.co, msg.keyword);
            for (const std::uint8_t byte : msg.data) {
                m_answers += os::format(" %02x", byte);
            }
            m_answers += '\n';
            run = run.subspan(msg.command.size());
        }
    }

    const std::string& Answers() const { return m_answers; }

private:
    std::string m_answers;
};

// Empty when a word is no hexadecimal byte.
std::vector<std::uint8_t> ParseHexBytes(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t start = text.find_first_not_of(' '); start != text.npos;) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const auto [stop, error] =
            std::from_chars(text.data() + start, text.data() + end, bytes.emplace_back(), 16);
        // Both tests are needed: "100" is out of range for a byte, while "1g" converts its first
        // digit and stops short of the end. "1 0a" gives the bytes 01 and 0a.
        if (error != std::errc{} || stop != text.data() + end) {
            return {};
        }
        start = text.find_first_not_of(' ', end);
    }
    return bytes;
}

// Why the command cannot be executed, or null.
const char* Execute(ByteSpan bytes, ShellSender& sender)
{
    // Held from the checks to the end of the run; DispatchMsgOnce does not offer it in between.
    const EnsureVideoLock lock;
    CMsgDispatcher* dispatcher = CMsgDispatcher::FindInstance();
    if (dispatcher == nullptr || operationPhase != OP_NORMAL) {
        return "the frame is not in normal operation";
    }

    ByteReader reader(bytes);
    const auto argClass = reader.Read<EArgClass>();
    const auto dest = reader.Read<_TCmdDestObj>();
    const std::uint8_t keyword = reader.U8();
    if (!CDataBase::GetInstance()->GetEntryMsgTarget(dest)) {
        return "there is no object at this cd and co";
    }

    CCommandComposer composer(CMsgBox::kMaxDatagramSize + kFixedBytes);
    const ByteSpan message = composer.NewComplete(argClass, dest, keyword, reader.Rest());
    // The frame's own address takes the place of a panel's. The sender is a local of Cmd2, so the
    // call has to be the one that forgets it afterwards.
    dispatcher->DispatchMsgOnce(message, sender, CIPAddress::GetInstance()->MyLongAddress());
    return nullptr;
}

}  // namespace

int Cmd2(const char* text)
{
    const std::vector<std::uint8_t> bytes = ParseHexBytes(text != nullptr ? text : "");
    // The size is tested before front(), which needs at least one byte. A bad word leaves the
    // vector empty and so ends here too; four bytes are a command without a value.
    if (bytes.size() < kFixedBytes || bytes.size() > CMsgBox::kMaxDatagramSize || bytes.front() > AC_EVENT) {
        os::printf("usage: Cmd2 \"class cd co keyword [value ...]\" in hexadecimal bytes;\n"
                   "       class 01 sets, 02 steps, 03 reads, 05 and 06 ramp, 07 is an event\n");
        return os::ERROR;
    }

    ShellSender sender;
    if (const char* refusal = Execute(bytes, sender)) {
        os::printf("Cmd2: %s\n", refusal);
        return os::ERROR;
    }
    os::print(sender.Answers());
    return os::OK;
}
SHELL_COMMAND(Cmd2, "\"class cd co keyword value...\"  execute a keyword command, in hexadecimal bytes");

}  // namespace mixer
