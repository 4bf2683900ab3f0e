#include "plugins/video_server/amp.h"

#include <algorithm>

namespace vsrv {
namespace {

// Says what follows in a preset.
constexpr std::uint8_t kIdOnly = 0x0A;
constexpr std::uint8_t kPointAndId = 0x0E;

constexpr std::uint8_t kIdsPerRequest = 1;

// In an answer: the byte count and the identifier's length, 16 bits each.
constexpr std::size_t kIdLengthIndex = 3;
constexpr std::size_t kIdOffset = 4;

// Keeps a part of the list within one host message.
constexpr std::size_t kMaxListBytes = 239;
constexpr std::size_t kEntryOverhead = 1 + sizeof(Timecode);

Bytes BigEndian16(std::size_t value)
{
    return Compose(value >> 8, value);
}

}  // namespace

void CAmp::SendCounted(const Command& command, ByteSpan data)
{
    MsgToPortExt(Compose(command, BigEndian16(data.size()), data));
}

void CAmp::SendPreset(const Command& plain, const Command& withId, ByteSpan point)
{
    const Bytes& id = m_startClip.id;
    if (id.empty()) {
        MsgToPort(Compose(plain, point));
        return;
    }
    SendCounted(withId, Compose(point.empty() ? kIdOnly : kPointAndId, BigEndian16(id.size()), point, id));
    m_cueRequested = true;
}

void CAmp::InPreset()
{
    SendPreset(cmd::InPreset, cmd::AmpInPreset, m_startClip.inPoint);
}

void CAmp::OutPreset()
{
    SendPreset(cmd::OutPreset, cmd::AmpOutPreset, m_startClip.outPoint);
}

void CAmp::TimecodeModePreset(std::uint8_t mode)
{
    MsgToPort(Compose(cmd::TimecodeModePreset, mode));
}

void CAmp::GetFirstFileID()
{
    SendCounted(cmd::AmpListFirstId, {});
}

void CAmp::GetNextID()
{
    MsgToPortExt(Compose(cmd::AmpListNextId, kIdsPerRequest));
}

bool CAmp::GetDuration(ByteSpan id)
{
    SendCounted(cmd::AmpDuration, Compose(BigEndian16(id.size()), id));
    return true;
}

void CAmp::IDfromServer(ByteSpan data, std::uint8_t count)
{
    if (count == kShortIdSize) {
        COdetics::IDfromServer(data, count);
        return;
    }
    const ByteSpan rest = data.subspan(std::min(data.size(), kIdOffset));
    TakeListId(rest.first(std::min<std::size_t>(rest.size(), ByteAt(data, kIdLengthIndex))));
}

void CAmp::DurationFromServer(std::optional<ByteSpan> data)
{
    if (!data) {
        TraceClips("CAmp: duration requests not supported\n");
    }
    TakeDuration(data);
}

bool CAmp::ListMessageHasRoomFor(ByteSpan id) const
{
    std::size_t bytes = id.size();
    for (const ListEntry& entry : m_list) {
        bytes += entry.id.size() + kEntryOverhead;
    }
    return bytes <= kMaxListBytes && COdetics::ListMessageHasRoomFor(id);
}

}  // namespace vsrv
