// Sends a raw command datagram to a stored network address; address 0 with destination 0 is the frame's
// own dispatcher.
#pragma once

#include "mixer/recall/sequences/triggers/seq_trigger.h"

#include <array>

namespace mixer {

class CSeqTriggerCommand : public CSeqTrigger
{
public:
    static constexpr std::size_t kNameSize = 32;
    // The keyword takes at most this much; a record never holds more.
    static constexpr std::uint16_t kMaxCommand = 1023;

    explicit CSeqTriggerCommand(CSeqMemoIfc* memo) : CSeqTrigger(memo, 0) {}
    CSeqTriggerCommand(CSeqMemoIfc* memo, const char* name, std::uint32_t address, std::uint16_t port,
                       std::uint8_t destination, std::uint16_t length, const std::uint8_t* command);

    const char* GetName() const override { return "SCMD"; }
    std::uint8_t TypeCode() const override { return SeqType::TriggerCommand; }
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    using CSeqTrigger::Execute;
    int Execute(CSeqMemoIfc* memo, std::uint32_t tick, std::uint32_t elapsed,
                EPlayDirection direction) override;
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    int ChangeParameters(TSequenceObject& record) override;
    std::uint8_t TrackObjectType(int index) const override
    {
        return index == 0 ? TrackObjectType::TriggerCommand : TrackObjectType::None;
    }
    std::uint32_t TrackObjectParameter(int index) const override
    {
        return index == 0 ? m_ip : kNoTrackObject;
    }
    CSequenceObject* TrackObjectModify(std::uint32_t id, std::uint32_t value) override;
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) override;

    const char* Name() const { return m_name.data(); }
    std::uint16_t CommandLength() const { return m_cmdlen; }

protected:
    void Fire(CSeqMemoIfc& memo) override;

private:
    // Takes at most kMaxCommand bytes; gives whether the length was within that.
    bool SetCommand(std::uint16_t length, const std::uint8_t* command);
    void StoreName(const char* name);

    std::array<char, kNameSize + 1> m_name{};
    std::uint32_t m_ip = 0;
    std::uint16_t m_port = 0;
    std::uint8_t m_destination = 0;
    std::uint16_t m_cmdlen = 0;
    std::array<std::uint8_t, kMaxCommand + 1> m_cmd{};
};

}  // namespace mixer
