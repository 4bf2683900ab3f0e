/*
 * Sends a stored block of bytes to a stored network address when play reaches it. The constructor,
 * a file record or an edit record fills the name, address, port, destination and command. Execute
 * passes over an element that has no destination; otherwise the base's Execute tests the tape
 * status and calls Fire, which hands the fields to the memory for sending. m_cmdlen says how many
 * bytes of m_cmd count, so the two must change together.
 */
#include "mixer/recall/sequences/triggers/seq_trigger_command.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/recall/sequences/elements/element_fields.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/sequence_object_record.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace mixer {

CSeqTriggerCommand::CSeqTriggerCommand(CSeqMemoIfc* memo, const char* name, std::uint32_t address,
                                       std::uint16_t port, std::uint8_t destination, std::uint16_t length,
                                       const std::uint8_t* command)
    : CSeqTrigger(memo, 0), m_ip(address), m_port(port), m_destination(destination)
{
    StoreName(name);
    SetCommand(length, command);
}

void CSeqTriggerCommand::StoreName(const char* name)
{
    // Clearing the whole array first removes the tail of a longer old name. At most 32 of the 33
    // bytes are then filled, so the last one stays zero as the terminator.
    m_name.fill('\0');
    if (name != nullptr) {
        const std::string_view text(name, strnlen(name, kNameSize));
        std::copy(text.begin(), text.end(), m_name.begin());
    }
}

bool CSeqTriggerCommand::SetCommand(std::uint16_t length, const std::uint8_t* command)
{
    // A length of 1023 passes and 1024 is refused. Old bytes stay in m_cmd after a refusal, but
    // the zero length marks them as no longer valid.
    if (length > kMaxCommand) {
        // More than the buffer holds: the trigger keeps no command rather than a part of one.
        m_cmdlen = 0;
        return false;
    }
    // A null pointer makes an empty command whatever the length says, and still gives true.
    m_cmdlen = command != nullptr ? length : 0;
    if (m_cmdlen != 0) {
        std::memcpy(m_cmd.data(), command, m_cmdlen);
    }
    return true;
}

CSequenceObject& CSeqTriggerCommand::Read(CInputStream& stream, std::uint8_t withSize)
{
    SkipElementSize(stream, withSize);
    CSequenceObject::Read(stream, 0);
    if (stream.FileVersionIndex() < kFirstElementFieldsVersion) {
        return *this;
    }
    stream.Read(m_name.data(), static_cast<int>(m_name.size()));
    stream.Read(m_ip);
    stream.Read(m_port);
    stream.Read(m_destination);
    // Read into a local so that it is checked before it becomes m_cmdlen, which bounds the read
    // into m_cmd.
    std::uint16_t length = 0;
    stream.Read(length);
    if (length > kMaxCommand) {
        // The record claims more than a command may hold: refuse it, and the list that holds it.
        m_cmdlen = 0;
        stream.Read(static_cast<std::uint8_t*>(nullptr), -1);
        return *this;
    }
    m_cmdlen = length;
    if (m_cmdlen != 0) {
        stream.Read(m_cmd.data(), m_cmdlen);
    }
    return *this;
}

std::uint32_t CSeqTriggerCommand::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    std::uint32_t count = withHeader != 0 ? WriteElementHeader(*this, stream) : 0;
    ElementFieldWriter field(stream);
    // The name and the command bytes go to the stream directly, so their counts are handed to the
    // field writer to make the returned size complete.
    field.Count(stream.Write(m_name.data()));
    field(m_ip);
    field(m_port);
    field(m_destination);
    field(m_cmdlen);
    if (m_cmdlen != 0) {
        field.Count(stream.Write(m_cmd.data(), m_cmdlen));
    }
    return count + field.Written();
}

int CSeqTriggerCommand::Execute(CSeqMemoIfc* memo, std::uint32_t tick, std::uint32_t elapsed,
                                EPlayDirection direction)
{
    // Both must be 0: address 0 with destination 5 still goes on to the base.
    if (m_ip == 0 && m_destination == 0) {
        // Nowhere to send to: the trigger is done, so that play goes on past it.
        m_state = EXECUTED;
        return 1;
    }
    return CSeqTrigger::Execute(memo, tick, elapsed, direction);
}

void CSeqTriggerCommand::Fire(CSeqMemoIfc& memo)
{
    memo.SendCommand(m_ip, m_port, m_destination, m_cmdlen, m_cmd.data());
}

const CSequenceObject& CSeqTriggerCommand::AppendTo(CCommandSender& sender) const
{
    sender.Append(SeqObjKind::TriggerCommand, std::string_view(m_name.data()), m_ip, m_port, m_destination,
                  m_cmdlen);
    if (m_cmdlen != 0) {
        sender.Append(ByteSpan(m_cmd.data(), m_cmdlen));
    }
    return *this;
}

int CSeqTriggerCommand::ChangeParameters(TSequenceObject& record)
{
    // Only the keyword's record carries the command; the plain record of an old file has none.
    if (record.seqObjType != SeqObjKind::TriggerCommand) {
        return 0;
    }
    // The cast holds only because the kind was checked above.
    const auto& command = static_cast<const TSequenceObjectTriggerCmd&>(record);
    m_ip = command.ip;
    m_port = command.port;
    m_destination = command.destination;
    const std::array<char, kNameSize + 1> name = [&command] {
        std::array<char, kNameSize + 1> text{};
        std::copy_n(command.name.begin(), std::min(command.name.size(), kNameSize), text.begin());
        return text;
    }();
    StoreName(name.data());
    // The name, address, port and destination are already replaced here, so a refused command
    // leaves the new address with an empty command.
    if (!SetCommand(command.cmdlen, command.cmd.data())) {
        SYSTEM_ERROR("command of %d bytes refused, at most %d fit.\n", command.cmdlen.Get(), kMaxCommand);
        return -1;
    }
    return 0;
}

CSequenceObject* CSeqTriggerCommand::TrackObjectModify(std::uint32_t id, std::uint32_t value)
{
    if (id == TrackObjectId(0)) {
        m_ip = value;
    }
    return this;
}

CSequenceObject* CSeqTriggerCommand::TrackObjectClip(std::uint32_t, std::uint32_t, std::uint8_t cut)
{
    // A trigger takes no time, so start and rest play no part. A cut removes and returns this very
    // element; otherwise a new copy is returned and this one stays.
    if (cut != 0) {
        return CutOut();
    }
    return new CSeqTriggerCommand(m_pMemo, m_name.data(), m_ip, m_port, m_destination, m_cmdlen,
                                  m_cmd.data());
}

}  // namespace mixer
