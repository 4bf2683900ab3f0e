// What the edit-list editor's request files share: the reader of a request's arguments, the lists that
// several requests end with, and the course that every handler follows around its own parsing.
#pragma once

#include "mixer/base/logging/debug_output.h"
#include "mixer/recall/edit_lists/editor/atl_editor.h"
#include "wire/byte_reader.h"

#include <algorithm>
#include <array>
#include <vector>

namespace mixer::atl_args {

inline constexpr std::uint32_t kDebugEditor = 0x10;
inline constexpr std::uint32_t kAll = 0xFFFFFFFF;
inline constexpr std::size_t kNameBuffer = 256;

using Name = std::array<char, kNameBuffer>;

// Reads a request's arguments. Each field is checked to lie wholly inside them before it is taken; the
// first one that does not says which it was, on the debug output.
class Args
{
public:
    Args(ByteSpan data, std::uint8_t keyword, bool debug) : m_data(data), m_keyword(keyword), m_debug(debug)
    {
    }

    template <typename T>
    bool Get(T& value, const char* field)
    {
        if (Left() < sizeof(T)) {
            return Missing(field);
        }
        value = ByteReader(m_data.subspan(m_position)).Read<T>();
        m_position += sizeof(T);
        return true;
    }

    // `count` entries of `size` bytes each, in one piece.
    bool Entries(std::size_t count, std::size_t size, ByteSpan& entries, const char* list)
    {
        if (count * size > Left()) {
            return WrongNumber(list);
        }
        entries = m_data.subspan(m_position, count * size);
        m_position += count * size;
        return true;
    }

    // `size` bytes as they are.
    bool Take(std::size_t size, ByteSpan& bytes, const char* field)
    {
        if (size > Left()) {
            return Missing(field);
        }
        bytes = m_data.subspan(m_position, size);
        m_position += size;
        return true;
    }

    // A length byte and its characters, terminated into the buffer.
    bool GetName(Name& name, const char* field)
    {
        if (Left() < 1 || Left() < 1u + m_data[m_position]) {
            return Missing(field);
        }
        const std::size_t length = m_data[m_position];
        std::copy_n(m_data.begin() + static_cast<std::ptrdiff_t>(m_position + 1), length, name.begin());
        name[length] = '\0';
        m_position += 1 + length;
        return true;
    }

    // The bound that a list whose entries carry their own counts must at least leave room for.
    bool AtLeast(std::size_t bytes, const char* list) { return bytes <= Left() || WrongNumber(list); }

    std::size_t Left() const { return m_data.size() - m_position; }

    bool Missing(const char* field) const { return Report("no ", field); }
    bool WrongNumber(const char* list) const { return Report("wrong number of ", list); }

private:
    bool Report(const char* what, const char* name) const
    {
        if (m_debug) {
            DebugPrint("CAtlEditor::Parse Error kw %02x: %s%s.\n", m_keyword, what, name);
        }
        return false;
    }

    ByteSpan m_data;
    std::size_t m_position = 0;
    std::uint8_t m_keyword = 0;
    bool m_debug = false;
};

inline std::vector<std::uint32_t> U32s(ByteSpan bytes)
{
    std::vector<std::uint32_t> values;
    ByteReader reader(bytes);
    while (reader.Remaining() >= sizeof(std::uint32_t)) {
        values.push_back(reader.U32());
    }
    return values;
}

// The track ids after a count, as most requests end.
inline bool TrackList(Args& args, std::vector<std::uint32_t>& tracks)
{
    std::uint16_t count = 0;
    ByteSpan entries;
    if (!args.Get(count, "numTracks") || !args.Entries(count, sizeof(std::uint32_t), entries, "pTracks")) {
        return false;
    }
    tracks = U32s(entries);
    return true;
}

// A track and the objects that belong to it.
struct TrackObjects
{
    std::uint32_t track = 0;
    std::uint32_t first = 0;  // only the keyframe update has it
    std::vector<ByteSpan> objects;
};

// The nested lists: a count of tracks, each with a fixed head, an object count and its objects. `object`
// reads one object and gives its bytes.
template <typename ReadObject>
bool NestedList(Args& args, std::size_t head, std::vector<TrackObjects>& tracks, ReadObject&& object)
{
    std::uint16_t count = 0;
    if (!args.Get(count, "numTracks") || !args.AtLeast(head * count + sizeof(std::uint16_t), "pTracks")) {
        return false;
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        TrackObjects entry;
        if (!args.Get(entry.track, "data") ||
            (head > sizeof(std::uint32_t) && !args.Get(entry.first, "data"))) {
            return false;
        }
        std::uint16_t objects = 0;
        if (!args.Get(objects, "numObjects")) {
            return false;
        }
        for (std::uint16_t j = 0; j < objects; ++j) {
            ByteSpan bytes;
            if (!object(args, bytes)) {
                return false;
            }
            entry.objects.push_back(bytes);
        }
        tracks.push_back(std::move(entry));
    }
    return true;
}

// Objects of a fixed size.
inline auto FixedObjects(std::size_t size)
{
    return [size](Args& args, ByteSpan& bytes) { return args.Take(size, bytes, "data"); };
}

// The range of a track-data request and of a range clip.
struct TrackRange
{
    std::uint32_t atlId = 0;
    std::uint8_t action = 0;
    std::uint32_t beginObject = 0;
    std::uint32_t endObject = 0;
    std::uint32_t beginTc = 0;
    std::uint32_t endTc = 0;
    std::vector<std::uint32_t> tracks;
};

inline bool ParseTrackRange(Args& args, TrackRange& range)
{
    return args.Get(range.atlId, "atlid") && args.Get(range.action, "action") &&
           args.Get(range.beginObject, "trackRangeBeginObject") &&
           args.Get(range.endObject, "trackRangeEndObject") && args.Get(range.beginTc, "trackRangeBeginTc") &&
           args.Get(range.endTc, "trackRangeEndTc") && TrackList(args, range.tracks);
}

// What a range request does to one track of its list, with the range's fields in the order they come.
using TrackRangeCall = void (*)(std::uint32_t atlId, std::uint32_t trackId, std::uint8_t action,
                                std::uint32_t beginObject, std::uint32_t endObject, std::uint32_t beginTc,
                                std::uint32_t endTc, CAtlEditResponder* responder);

// Decodes a range and its tracks and calls `call` with the range for each track in turn, the answers
// going to `responder`; false when the range does not decode. `handler` names the request in the trace.
// `inSlices`: the calls for all the tracks of the list make one read of their data in slices between fields.
bool EachTrackOfRange(Args& args, const char* handler, TrackRangeCall call, CAtlEditResponder* responder,
                      bool inSlices = false);

// Reports a request whose arguments did not decode, naming its handler and its parser.
void ReportUndecoded(const char* handler, const char* parser);

}  // namespace mixer::atl_args

namespace mixer {

template <typename Body>
void CAtlEditor::Serve(TAtlEditMsg& request, const char* handler, const char* parser, Body&& serve)
{
    atl_args::Args args(request.Msg().data, request.Msg().keyword, Debugs(atl_args::kDebugEditor));
    Begin(request);
    if (!serve(args)) {
        atl_args::ReportUndecoded(handler, parser);
    }
    End();
}

}  // namespace mixer
