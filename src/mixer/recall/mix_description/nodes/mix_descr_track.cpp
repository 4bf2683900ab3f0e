/*
 * Addresses one field of a state image by byte offset and copies, merges, interpolates, prints or
 * serialises it. Each operation takes whole images and adds the offset itself, so callers never
 * pass a pointer to the field. Unsigned and binary fields change byte by byte through one shared
 * merge, signed ones as whole values. A 16-bit track has to be primed with its two ends before it
 * can write a position of the ramp. Binary runs can also be cut, shrunk and moved.
 */
#include "mixer/recall/mix_description/nodes/mix_descr_track.h"

#include "mixer/recall/memories/files/input_stream.h"
#include "mixer/recall/memories/files/output_stream.h"
#include "mixer/recall/mix_description/nodes/mix_descr_reference.h"
#include "mixer/recall/sequences/seq_interpolator.h"
#include "platform/io/console.h"

#include <cstring>

namespace mixer {
namespace {

// The payload lengths of the track records.
constexpr std::uint8_t kTypedPayload = 7;
// Offset (4 bytes), keyword (1) and index (2) make the 7 above; a binary record adds the 4 bytes
// of its run length.
constexpr std::uint8_t kBinaryPayload = 11;

template <typename Value>
Value Load(const std::uint8_t* image, std::uint32_t offset)
{
    // Copied rather than read through a cast pointer, because a field may lie at an odd offset.
    // The bytes are taken in the host's order.
    Value value{};
    std::memcpy(&value, image + offset, sizeof(value));
    return value;
}

template <typename Value>
void Store(std::uint8_t* image, std::uint32_t offset, Value value)
{
    std::memcpy(image + offset, &value, sizeof(value));
}

}  // namespace

CMixDescrTrack::CMixDescrTrack(const char* name) : CMixDescrNode(name) {}

CMixDescrTrack::CMixDescrTrack(std::uint8_t keyword, std::uint16_t index, const char* name)
    : CMixDescrNode(name), m_keyword(keyword), m_index(index)
{
}

CMixDescrTrack::CMixDescrTrack(std::uint32_t offset, const char* name) : CMixDescrNode(name), m_offset(offset)
{
}

CMixDescrTrack::CMixDescrTrack(std::uint8_t keyword, std::uint16_t index, std::uint32_t offset,
                               const char* name)
    : CMixDescrNode(name), m_offset(offset), m_keyword(keyword), m_index(index)
{
}

CMixDescrTrack::CMixDescrTrack(CInputStream& stream) : CMixDescrNode(stream)
{
    // The reads mirror the order in WriteBody. This byte is read just to bring the stream on to
    // the offset.
    std::uint8_t payloadLength = 0;
    stream.Read(payloadLength);
    stream.Read(m_offset);
    stream.Read(m_keyword);
    stream.Read(m_index);
}

CMixDescrNode* CMixDescrTrack::TrackCopy() const
{
    // The copy is a new reference node to this track, not a second track; Duplicate makes that.
    // The reference takes a non-const node, hence the cast.
    return new CMixDescrReference(const_cast<CMixDescrTrack*>(this), nullptr);
}

int CMixDescrTrack::CopyTrack(std::uint8_t* destination, const std::uint8_t* source, int limit) const
{
    const auto length = static_cast<int>(GetLength());
    // A field is copied whole or not at all: with 2 bytes, a limit of 1 copies nothing, while 2 or
    // -1 copies both.
    if (length <= 0 || (limit >= 0 && length > limit)) {
        return 0;
    }
    std::memcpy(destination + m_offset, source + m_offset, static_cast<std::size_t>(length));
    return length;
}

int CMixDescrTrack::WriteBody(COutputStream& stream, std::uint8_t payloadLength) const
{
    // The name is preceded by its length in one byte, and an empty name leaves just that zero
    // byte.
    const auto length = static_cast<std::uint8_t>(GetNameLength());
    int written = stream.Write(length);
    if (length > 0) {
        written += stream.Write(GetName().data(), length);
    }
    written += stream.Write(payloadLength);
    written += stream.Write(m_offset);
    written += stream.Write(m_keyword);
    written += stream.Write(m_index);
    return written;
}

std::string CMixDescrTrack::PrintTrack() const
{
    return "TRK " + PrintNode() + os::format(" %04x", m_offset);
}

std::string CMixDescrTrack::Print() const
{
    return PrintTrack();
}

void CMixDescrTrack::MergeBytes(std::uint8_t* destination, std::uint8_t mode, const std::uint8_t* oldImage,
                                const std::uint8_t* newImage) const
{
    if (mode != ModifyMode::All && mode != ModifyMode::Bytes && mode != ModifyMode::Untouched) {
        return;
    }
    // Counting down with the test before the decrement keeps the unsigned index from wrapping, and
    // a field of length 0 is never entered.
    for (std::uint32_t i = GetLength(); i-- > 0;) {
        const std::uint32_t at = m_offset + i;
        if (newImage[at] == oldImage[at]) {
            continue;
        }
        // With old byte 5 and new byte 9, Untouched turns a destination of 5 into 9 but leaves a 7
        // alone; the other two modes write 9 over either.
        if (mode != ModifyMode::Untouched || destination[at] == oldImage[at]) {
            destination[at] = newImage[at];
        }
    }
}

std::string CMixDescrTrackBoolean::Print() const
{
    return "BOOL" + PrintTrack() + os::format(" %02x", Keyword());
}

int CMixDescrTrackBoolean::Write(COutputStream& stream) const
{
    return stream.Write(MixDescrRecord::Boolean) + WriteBody(stream, kTypedPayload);
}

const CMixDescrTrack& CMixDescrTrackBoolean::Modify(std::uint8_t* destination, std::uint8_t mode,
                                                    const std::uint8_t* oldImage,
                                                    const std::uint8_t* newImage) const
{
    MergeBytes(destination, mode, oldImage, newImage);
    return *this;
}

template <typename Value>
std::uint8_t CMixDescrTrack16<Value>::TrackType() const
{
    return std::is_signed_v<Value> ? MixDescrTrackType::Int16 : MixDescrTrackType::UInt16;
}

template <typename Value>
std::string CMixDescrTrack16<Value>::Print() const
{
    // The signed tracks print the same tag.
    return "UI16" + PrintTrack() + os::format(" %02x", Keyword());
}

template <typename Value>
int CMixDescrTrack16<Value>::Write(COutputStream& stream) const
{
    const std::uint8_t type = std::is_signed_v<Value> ? MixDescrRecord::Int16 : MixDescrRecord::UInt16;
    return stream.Write(type) + WriteBody(stream, kTypedPayload);
}

template <typename Value>
std::int32_t CMixDescrTrack16<Value>::ValueIn(const std::uint8_t* state) const
{
    // Widened by the type of the track: the bytes FF FF give 65535 in an unsigned track and -1 in
    // a signed one.
    return Load<Value>(state, GetOffset());
}

template <typename Value>
CMixDescrTrack& CMixDescrTrack16<Value>::Interpolate(const std::uint8_t* begin, const std::uint8_t* end)
{
    m_endValue = ValueIn(end);
    // From 100 to 40 the end value is 40 and the increment -60, which gives the begin value back
    // as 40 + 60. Equal ends give 0, and the track then counts as not included.
    m_increment = m_endValue - ValueIn(begin);
    return *this;
}

template <typename Value>
CMixDescrTrack16<Value>& CMixDescrTrack16<Value>::Interpolate(Value begin, Value end)
{
    m_endValue = end;
    m_increment = static_cast<std::int32_t>(end) - static_cast<std::int32_t>(begin);
    return *this;
}

template <typename Value>
int CMixDescrTrack16<Value>::Interpolate(std::uint8_t* state, const CSeqInterpolator* interpolator)
{
    // The ramp itself is not changed here, so one priming serves any number of positions.
    const int value =
        interpolator == nullptr ? m_endValue : interpolator->interpolate(m_endValue, m_increment);
    const auto written = static_cast<Value>(value);
    Store(state, GetOffset(), written);
    return written;
}

template <typename Value>
const CMixDescrTrack& CMixDescrTrack16<Value>::Modify(std::uint8_t* destination, std::uint8_t mode,
                                                      const std::uint8_t* oldImage,
                                                      const std::uint8_t* newImage) const
{
    // Signedness decides which modes apply: Values and Relative pass unsigned tracks by, Bytes and
    // Untouched pass signed ones by.
    if constexpr (!std::is_signed_v<Value>) {
        // Each byte is judged alone. With old 0x01FF, new 0x0200 and destination 0x05FF, Untouched
        // takes the low byte and keeps the high one, giving 0x0500.
        MergeBytes(destination, mode, oldImage, newImage);
    } else {
        if (mode != ModifyMode::All && mode != ModifyMode::Values && mode != ModifyMode::Relative) {
            return *this;
        }
        const auto before = Load<std::int16_t>(oldImage, GetOffset());
        const auto after = Load<std::int16_t>(newImage, GetOffset());
        // An unchanged value leaves the destination alone, even where it differs from both images.
        if (before == after) {
            return *this;
        }
        if (mode == ModifyMode::Relative) {
            // If the value went from 100 to 130, a destination of 500 becomes 530 here; the other
            // modes would set it to 130.
            const auto moved = Load<std::int16_t>(destination, GetOffset()) + (after - before);
            Store(destination, GetOffset(), static_cast<std::int16_t>(moved));
        } else {
            Store(destination, GetOffset(), after);
        }
    }
    return *this;
}

template <typename Value>
CMixDescrTrack16<Value>& CMixDescrTrack16<Value>::Invert(std::uint8_t* state, std::int16_t value)
{
    Store(state, GetOffset(), value);
    // The end value must move before the sign turns. A ramp from 100 to 40 has end 40 and
    // increment -60, and becomes end 100 and increment 60, so it begins at 40.
    m_endValue -= m_increment;
    m_increment = -m_increment;
    return *this;
}

// The member templates are defined in this source file, so a further value type needs its own
// instantiation here to link.
template class CMixDescrTrack16<std::uint16_t>;
template class CMixDescrTrack16<std::int16_t>;

CMixDescrTrackBinary::CMixDescrTrackBinary(const char* name) : CMixDescrTrack(name) {}

CMixDescrTrackBinary::CMixDescrTrackBinary(std::uint32_t offset, std::uint32_t length, const char* name)
    : CMixDescrTrack(offset, name), m_length(length)
{
}

CMixDescrTrackBinary::CMixDescrTrackBinary(CInputStream& stream) : CMixDescrTrack(stream)
{
    stream.Read(m_length);
}

std::string CMixDescrTrackBinary::Print() const
{
    return "BIN" + PrintTrack() + os::format(" %04x", m_length);
}

int CMixDescrTrackBinary::Write(COutputStream& stream) const
{
    return stream.Write(MixDescrRecord::Binary) + WriteBody(stream, kBinaryPayload) + stream.Write(m_length);
}

const CMixDescrTrack& CMixDescrTrackBinary::Modify(std::uint8_t* destination, std::uint8_t mode,
                                                   const std::uint8_t* oldImage,
                                                   const std::uint8_t* newImage) const
{
    MergeBytes(destination, mode, oldImage, newImage);
    return *this;
}

bool CMixDescrTrackBinary::Split(std::uint32_t offset, std::uint32_t length)
{
    const std::uint32_t start = GetOffset();
    const std::uint32_t end = start + m_length;
    const std::uint32_t cutEnd = offset + length;
    // Ranges that merely touch do not overlap: the run [10, 20) is left as it is by a cut that
    // starts at 20 or ends at 10.
    if (end <= offset || cutEnd <= start) {
        return false;
    }
    if (offset == start) {
        // Cutting [10, 13) from [10, 20) leaves [13, 20). A cut of the whole run leaves it linked
        // with length 0 at offset 20.
        if (m_length > length) {
            MoveOffset(start + length);
            m_length -= length;
        } else {
            MoveOffset(end);
            m_length = 0;
        }
        return true;
    }
    if (cutEnd == end) {
        // Cutting [16, 20) leaves [10, 16). A cut [5, 20) is longer than the run, and the test
        // keeps the unsigned difference from wrapping.
        m_length = m_length > length ? m_length - length : 0;
        return true;
    }
    if (start < offset && cutEnd < end) {
        // Cutting [13, 15) from [10, 20) makes a new run [15, 20) and shortens this one to [10,
        // 13). The new run is called plain BIN until BuildName is called on it.
        LinkBehind(*new CMixDescrTrackBinary(cutEnd, end - cutEnd, "BIN"));
        m_length = offset - start;
        return true;
    }
    if (offset < start) {
        // A cut [5, 13) leaves [13, 20). One that covers the run, such as [5, 25), is held at the
        // end, so the length becomes 0 instead of wrapping.
        const std::uint32_t newStart = std::min(cutEnd, end);
        MoveOffset(newStart);
        m_length = end - newStart;
    } else {
        // A cut [16, 25) leaves [10, 16); the rest of it, from 20 on, is for the runs behind.
        m_length = offset - start;
    }
    return false;
}

// The name is a snapshot of the offset, BIN001a for 0x1a. Split moves runs without renaming them,
// so this has to be called after the cuts for the name to fit.
CMixDescrTrackBinary& CMixDescrTrackBinary::BuildName()
{
    // Offsets of a million and more lose their leading digits; no state record is that long.
    const std::string name = os::format("BIN%04x", GetOffset());
    SetName(name.size() > kMixDescrNameLength ? "BIN" + name.substr(name.size() - 5) : name);
    return *this;
}

}  // namespace mixer
