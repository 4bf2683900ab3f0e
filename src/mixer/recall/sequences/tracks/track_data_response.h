// The answer of a track operation: the elements of a range of one memory track, flattened into track objects
// (a keyframe is two: its point and its hold), each with its id, type and one parameter, the first one
// optionally with a block of details. The sequences fill it, the edit-list editor sends it to the requester
// and to the track's subscribers and merges several tracks into the answer for their group, and the memory
// shell prints it. A local value of one task; no lock.
#pragma once

#include "mixer/base/containers/static_node.h"
#include "mixer/recall/sequences/elements/track_object_type.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace mixer {

class CCommandComposer;

class CTrackDataResponseObject : public CStaticNode
{
public:
    CTrackDataResponseObject(std::uint32_t id, std::uint32_t parameter, std::uint8_t type)
        : m_id(id), m_parameter(parameter), m_type(type)
    {
    }
    // Copies never carry the details.
    CTrackDataResponseObject(const CTrackDataResponseObject& other)
        : m_id(other.m_id), m_parameter(other.m_parameter), m_type(other.m_type)
    {
    }
    CTrackDataResponseObject& operator=(const CTrackDataResponseObject& other);
    CTrackDataResponseObject(CTrackDataResponseObject&&) = default;
    CTrackDataResponseObject& operator=(CTrackDataResponseObject&&) = default;

    std::uint32_t Id() const { return m_id; }
    std::uint32_t Parameter() const { return m_parameter; }
    std::uint8_t Type() const { return m_type; }

    // Gives up what it held and makes room for `length` bytes, for the caller to fill; empty for 0.
    std::span<std::uint8_t> Details(std::uint32_t length);
    std::span<const std::uint8_t> Details() const { return m_details; }
    std::uint32_t DetailsLen() const { return static_cast<std::uint32_t>(m_details.size()); }

    void Print() const;

private:
    std::uint32_t m_id = 0;
    std::uint32_t m_parameter = 0;
    std::uint8_t m_type = TrackObjectType::None;
    std::vector<std::uint8_t> m_details;
};

class CTrackDataResponse
{
public:
    // "No start" and "no end" of an empty answer.
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    // The wire form's size: the head, and each object without and with details.
    static constexpr std::size_t kHeadSize = 10;
    static constexpr std::size_t kObjectSize = 9;
    static constexpr std::size_t kObjectDetailsHeadSize = 7;

    explicit CTrackDataResponse(std::uint32_t trackId) : m_trackId(trackId) {}
    CTrackDataResponse(const CTrackDataResponse& other);
    CTrackDataResponse& operator=(const CTrackDataResponse& other);

    // The answer of the group of two tracks: their timed parts laid over each other, ids -1.
    CTrackDataResponse operator+(const CTrackDataResponse& other) const;

    // Links the object behind the current one, or behind the last, and makes it current.
    CTrackDataResponseObject& Append(std::uint32_t id, std::uint32_t parameter, std::uint8_t type);

    std::uint32_t TrackId() const { return m_trackId; }
    void StartTime(std::uint32_t frames) { m_startTime = frames; }
    // kNone for an empty answer; also puts the position on the first object.
    std::uint32_t Start() const;
    // The start plus what the timed objects last.
    std::uint32_t End() const;
    bool Empty() const { return m_objects.empty(); }
    const std::vector<CTrackDataResponseObject>& Objects() const { return m_objects; }

    // The wire form into the open message. Stops in front of the first object that does not fit, and the
    // count says how many went in.
    void Compose(CCommandComposer& composer, bool details) const;
    // The same into a buffer; gives the bytes written, never more than the buffer holds.
    std::size_t Compose(std::span<std::uint8_t> buffer, bool details) const;

    void Print() const;

private:
    // The operands' work state while they merge.
    struct Cursor
    {
        const CTrackDataResponse& response;
        std::size_t position = 0;
        std::uint32_t start = 0;
        std::uint32_t offset = 0;

        bool Exhausted() const { return position >= response.m_objects.size(); }
        const CTrackDataResponseObject& Current() const { return response.m_objects[position]; }
        std::uint32_t Position() const { return start + offset; }
        void Next() { ++position; }
        // Consumes `length` of the current timed object.
        void Advance(std::uint32_t length);
        // Whether an object of `type` comes before the next timed one; steps over what lies between.
        bool LookAhead(std::uint8_t type);
    };

    static bool IsTimedForMerge(std::uint8_t type);
    static bool IsTimedForEnd(std::uint8_t type);
    static std::size_t WireSize(const CTrackDataResponseObject& object, bool details);

    std::vector<CTrackDataResponseObject> m_objects;
    static constexpr std::size_t kNoPosition = SIZE_MAX;

    mutable std::size_t m_position = kNoPosition;  // of the current object
    std::uint32_t m_trackId = 0;
    std::uint32_t m_startTime = 0;
};

}  // namespace mixer
