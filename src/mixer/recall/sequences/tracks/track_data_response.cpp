/*
 * Collects track objects in order, merges the lists of two tracks and writes a list out as bytes
 * or text. Append inserts behind a current position and moves it along; Start() sets that position
 * to the first object, although it is const, so calling it changes where the next Append lands.
 * The merge walks both operands with cursors over their times and builds its result through
 * Append. Both Compose forms reserve the count and fill it in last.
 */
#include "mixer/recall/sequences/tracks/track_data_response.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/command_composer.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cstring>

namespace mixer {
namespace {

constexpr std::size_t kDumpColumns = 16;

// Little-endian into a buffer that the caller has measured.
template <typename T>
std::uint8_t* Put(std::uint8_t* place, T value)
{
    // Low byte first: a 16-bit 0x1234 is stored as 34 12. The result points behind the last byte,
    // so that calls can follow on.
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        *place++ = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    }
    return place;
}

}  // namespace

CTrackDataResponseObject& CTrackDataResponseObject::operator=(const CTrackDataResponseObject& other)
{
    m_id = other.m_id;
    m_parameter = other.m_parameter;
    m_type = other.m_type;
    m_details.clear();
    return *this;
}

std::span<std::uint8_t> CTrackDataResponseObject::Details(std::uint32_t length)
{
    // Zeroed, so bytes that the caller leaves alone read as 0.
    m_details.assign(length, 0);
    return m_details;
}

void CTrackDataResponseObject::Print() const
{
    // The cast shows a parameter of 0xFFFFFFFF as -1.
    os::printf("  TrackObjectId %08x Type %02x Par %d\n", m_id, m_type, static_cast<int>(m_parameter));
    for (std::size_t i = 0; i < m_details.size(); ++i) {
        if (i % kDumpColumns == 0) {
            os::printf("   ");
        }
        os::printf(" %02x", m_details[i]);
        if (i % kDumpColumns == kDumpColumns - 1 || i + 1 == m_details.size()) {
            os::printf("\n");
        }
    }
}

// The copy has no current position, whatever the source had, so its first Append goes to the end.
// The objects arrive without their details.
CTrackDataResponse::CTrackDataResponse(const CTrackDataResponse& other)
    : m_objects(other.m_objects), m_trackId(other.m_trackId), m_startTime(other.m_startTime)
{
}

CTrackDataResponse& CTrackDataResponse::operator=(const CTrackDataResponse& other)
{
    if (this != &other) {
        m_objects.clear();
        m_objects.assign(other.m_objects.begin(), other.m_objects.end());
        m_position = kNoPosition;
        m_trackId = other.m_trackId;
        m_startTime = other.m_startTime;
    }
    return *this;
}

CTrackDataResponseObject& CTrackDataResponse::Append(std::uint32_t id, std::uint32_t parameter,
                                                     std::uint8_t type)
{
    // With three objects and the position on 0, as after Start(), the next two calls insert at 1
    // and 2. The returned reference holds only until the next Append, which may shift or
    // reallocate the vector.
    const std::size_t place = m_position == kNoPosition ? m_objects.size() : m_position + 1;
    m_objects.emplace(m_objects.begin() + static_cast<std::ptrdiff_t>(place), id, parameter, type);
    m_position = place;
    return m_objects[place];
}

std::uint32_t CTrackDataResponse::Start() const
{
    if (m_objects.empty()) {
        return kNone;
    }
    m_position = 0;
    return m_startTime;
}

std::uint32_t CTrackDataResponse::End() const
{
    if (m_objects.empty()) {
        return kNone;
    }
    // Untimed objects add nothing: start 100 with a Timed of 50 and a WaitTime of 25 ends at 175.
    std::uint32_t end = m_startTime;
    for (const auto& object : m_objects) {
        if (IsTimedForEnd(object.Type())) {
            end += object.Parameter();
        }
    }
    return end;
}

// For these types the merge reads the parameter as a length; for others it only copies it.
bool CTrackDataResponse::IsTimedForMerge(std::uint8_t type)
{
    switch (type) {
    case TrackObjectType::Transition:
    case TrackObjectType::TranSLinear:
    case TrackObjectType::Timed:
    case TrackObjectType::ExternSequence:
    case TrackObjectType::KeyframeHold:
        return true;
    default:
        return false;
    }
}

// A time wait moves the end, but the merge lays only the other timed kinds over each other.
bool CTrackDataResponse::IsTimedForEnd(std::uint8_t type)
{
    return IsTimedForMerge(type) || type == TrackObjectType::WaitTime;
}

void CTrackDataResponse::Cursor::Advance(std::uint32_t length)
{
    offset += length;
    // The merge passes at most what is left of the object, so offset can reach its length but not
    // exceed it. With length 50 and offset 30, 20 more moves start on by 50. An object of length 0
    // is finished at once. Next() comes last because Current() changes with it.
    if (offset >= Current().Parameter()) {
        start += Current().Parameter();
        offset = 0;
        Next();
    }
}

bool CTrackDataResponse::Cursor::LookAhead(std::uint8_t type)
{
    bool stepped = false;
    while (!Exhausted()) {
        const std::uint8_t current = Current().Type();
        if (IsTimedForMerge(current)) {
            return false;
        }
        if (current == type) {
            return true;
        }
        Next();
        stepped = true;
    }
    // Having run off the end, the cursor goes back to the last object, so that the track does not
    // yet count as exhausted and that object can still match a later one of the other track.
    if (stepped) {
        position = response.m_objects.size() - 1;
    }
    return false;
}

CTrackDataResponse CTrackDataResponse::operator+(const CTrackDataResponse& other) const
{
    CTrackDataResponse merged(m_trackId);
    Cursor first{*this, 0, m_startTime, 0};
    Cursor second{other, 0, other.m_startTime, 0};
    for (;;) {
        if (first.Exhausted() || second.Exhausted()) {
            Cursor& rest = first.Exhausted() ? second : first;
            for (; !rest.Exhausted(); rest.Next()) {
                merged.Append(kNone, rest.Current().Parameter(), rest.Current().Type());
            }
            return merged;
        }
        // Roles are chosen anew in each outer round: a is the track that is behind, and on a tie
        // the left operand. The inner loop ends once a overtakes b.
        const bool secondEarlier = second.Position() < first.Position();
        Cursor& a = secondEarlier ? second : first;
        Cursor& b = secondEarlier ? first : second;
        while (!a.Exhausted() && !b.Exhausted() && b.Position() >= a.Position()) {
            const CTrackDataResponseObject& x = a.Current();
            if (!IsTimedForMerge(x.Type())) {
                // An untimed object survives only if both tracks stand between objects at the same
                // time and b has the same type before its next timed one. LookAhead moves b, so it
                // must run only when that holds. The exception is a SequenceStart that would open
                // the result.
                const bool together = a.start == b.start && a.offset == 0 && b.offset == 0;
                if ((together && b.LookAhead(x.Type())) ||
                    (x.Type() == TrackObjectType::SequenceStart && merged.Empty())) {
                    merged.Append(kNone, x.Parameter(), x.Type());
                }
                // Takes the counterpart out of b even where the times differ, so that starts at 0
                // and 40 give one SequenceStart, not two.
                if (!b.Exhausted() && b.Current().Type() == x.Type()) {
                    b.Next();
                }
                a.Next();
                continue;
            }
            const std::uint32_t remainder = x.Parameter() - a.offset;
            // Here a plays alone. With 50 left at time 100 and b at 130, 30 go out as
            // ExternSequence and the rest overlaps; with b at 180 all 50 go out and a steps on.
            // The loop condition keeps b from being earlier, so the gap cannot wrap.
            if (a.Position() < b.Position()) {
                const std::uint32_t gap = b.Position() - a.Position();
                merged.Append(kNone, std::min(remainder, gap), TrackObjectType::ExternSequence);
                if (gap >= remainder) {
                    a.start += x.Parameter();
                    a.offset = 0;
                    a.Next();
                    continue;
                }
                a.offset += gap;
            }
            const CTrackDataResponseObject& y = b.Current();
            // An untimed object of b inside a timed one of a has no counterpart and is dropped.
            // The positions are equal by now, so the next round adds no second gap.
            if (!IsTimedForMerge(y.Type())) {
                b.Next();
                continue;
            }
            // Both run from the same time, and the shorter remainder sets the piece: 50 against 20
            // gives 20, after which b steps on and a keeps 30.
            const std::uint32_t length = std::min(x.Parameter() - a.offset, y.Parameter() - b.offset);
            merged.Append(kNone, length, x.Type() == y.Type() ? x.Type() : TrackObjectType::ExternSequence);
            a.Advance(length);
            b.Advance(length);
        }
    }
}

std::size_t CTrackDataResponse::WireSize(const CTrackDataResponseObject& object, bool details)
{
    // Id 4, type 1 and parameter 4 bytes make 9; with details a 2-byte length replaces the
    // parameter, which makes 7 plus the block.
    return details ? kObjectDetailsHeadSize + object.DetailsLen() : kObjectSize;
}

void CTrackDataResponse::Compose(CCommandComposer& composer, bool details) const
{
    composer.Append(m_trackId, m_startTime);
    std::uint8_t* countPlace = composer.AppendR(std::uint16_t{0});
    if (countPlace == nullptr) {
        return;
    }
    std::uint16_t count = 0;
    for (const auto& object : m_objects) {
        // Checked before the first field goes in, so that no object is cut in half.
        if (WireSize(object, details) > composer.Room()) {
            SYSTEM_ERROR("track %08x: %u of %zu track objects fit into the answer\n", m_trackId, count,
                         m_objects.size());
            break;
        }
        composer.Append(object.Id(), object.Type());
        if (details) {
            composer.Append(static_cast<std::uint16_t>(object.DetailsLen()), object.Details());
        } else {
            composer.Append(object.Parameter());
        }
        ++count;
    }
    Put(countPlace, count);
}

// A buffer too small for the head gets nothing and gives 0. Without details, 30 bytes hold the
// head and two objects: the count is 2 and the result 28. Unlike the composer form, this one
// reports no error for the objects left out.
std::size_t CTrackDataResponse::Compose(std::span<std::uint8_t> buffer, bool details) const
{
    if (buffer.size() < kHeadSize) {
        return 0;
    }
    std::uint8_t* place = Put(buffer.data(), m_trackId);
    place = Put(place, m_startTime);
    std::uint8_t* countPlace = place;
    place += sizeof(std::uint16_t);
    std::uint16_t count = 0;
    for (const auto& object : m_objects) {
        if (WireSize(object, details) > static_cast<std::size_t>(buffer.data() + buffer.size() - place)) {
            break;
        }
        place = Put(place, object.Id());
        place = Put(place, object.Type());
        if (details) {
            place = Put(place, static_cast<std::uint16_t>(object.DetailsLen()));
            place = std::copy(object.Details().begin(), object.Details().end(), place);
        } else {
            place = Put(place, object.Parameter());
        }
        ++count;
    }
    Put(countPlace, count);
    return static_cast<std::size_t>(place - buffer.data());
}

void CTrackDataResponse::Print() const
{
    os::printf("TrackDataResponse TrackId %08x Start %d\n", m_trackId, static_cast<int>(m_startTime));
    for (const auto& object : m_objects) {
        object.Print();
    }
    os::printf("TrackDataResponse end.\n");
}

}  // namespace mixer
