// The requests of the edit-list editor: each one's arguments, decoded from the request's bytes alone and
// field by field, and the tree or timeline operations it calls. A field that does not fit ends the decoding,
// and the request gets no answer.
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/editor/atl_editor.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "platform/io/console.h"
#include "wire/byte_reader.h"

#include <array>
#include <vector>

namespace mixer {
namespace {

constexpr std::uint32_t kDebugEditor = 0x10;
constexpr std::uint32_t kAll = 0xFFFFFFFF;
constexpr std::size_t kNameBuffer = 256;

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

std::vector<std::uint32_t> U32s(ByteSpan bytes)
{
    std::vector<std::uint32_t> values;
    ByteReader reader(bytes);
    while (reader.Remaining() >= sizeof(std::uint32_t)) {
        values.push_back(reader.U32());
    }
    return values;
}

// The track ids after a count, as most requests end.
bool TrackList(Args& args, std::vector<std::uint32_t>& tracks)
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
auto FixedObjects(std::size_t size)
{
    return [size](Args& args, ByteSpan& bytes) { return args.Take(size, bytes, "data"); };
}

}  // namespace

template <typename Body>
void CAtlEditor::Serve(TAtlEditMsg& request, const char* handler, const char* parser, Body&& serve)
{
    Args args(request.Msg().data, request.Msg().keyword, Debugs(kDebugEditor));
    Begin(request);
    if (!serve(args)) {
        CErrorBox::GetInstance()->SystemError(__FILE__, __LINE__, handler, "in %s ().\n", parser);
    }
    End();
}

void CAtlEditor::TrackRequest(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackRequest called ...\n");
    Serve(request, "TrackRequest", "ParseTrackRequestMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::vector<std::uint32_t> tracks;
        if (!args.Get(atlId, "atlid") || !TrackList(args, tracks)) {
            return false;
        }
        os::printf("CAtlEditor::TrackRequest: atlid:%x numTracks:%d\n", atlId,
                   static_cast<int>(tracks.size()));
        for (const std::uint32_t track : tracks) {
            CMixDescrNode::TrackRequest(atlId, track, kAll, this);
        }
        return true;
    });
}

void CAtlEditor::TrackParentRequest(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackParentRequest called...\n");
    Serve(request, "TrackParentRequest", "ParseTrackParentRequestMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::uint32_t track = 0;
        if (!args.Get(atlId, "atlid") || !args.Get(track, "trackId")) {
            return false;
        }
        os::printf("CAtlEditor::TrackParentRequest: atlid:%x trackId:%x\n", atlId, track);
        CMixDescrNode::TrackParentRequest(atlId, track, this);
        return true;
    });
}

void CAtlEditor::TrackOptionsSet(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackOptionsSet called...\n");
    Serve(request, "TrackOptionsSet", "ParseTrackOptionsSetMsg", [this](Args& args) {
        constexpr std::size_t kEntry = sizeof(std::uint32_t) + sizeof(std::uint16_t);
        std::uint32_t atlId = 0;
        std::uint16_t manipulate = 0;
        std::uint16_t count = 0;
        ByteSpan entries;
        if (!args.Get(atlId, "atlid") || !args.Get(manipulate, "manipulate") ||
            !args.Get(count, "numTracks") || !args.Entries(count, kEntry, entries, "pTrackId")) {
            return false;
        }
        os::printf("CAtlEditor::TrackOptionsSet: atlid:%x manipulate:%x numTracks:%d\n", atlId, manipulate,
                   count);
        ByteReader reader(entries);
        for (std::uint16_t i = 0; i < count; ++i) {
            const std::uint32_t track = reader.U32();
            const std::uint16_t options = reader.U16();
            CMixDescrNode::TrackOptionsSet(atlId, track, manipulate, options, this);
        }
        return true;
    });
}

void CAtlEditor::TrackNameSet(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackNameSet called...\n");
    Serve(request, "TrackNameSet", "ParseTrackNameSetMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::uint16_t count = 0;
        if (!args.Get(atlId, "atlid") || !args.Get(count, "numTracks") ||
            !args.AtLeast(count + sizeof(std::uint32_t), "pTrackId")) {
            return false;
        }
        std::vector<std::pair<std::uint32_t, Name>> entries(count);
        for (auto& [track, name] : entries) {
            if (!args.Get(track, "data") || !args.GetName(name, "data")) {
                return false;
            }
        }
        os::printf("CAtlEditor::TrackNameSet: atlid:%x numTracks:%d\n", atlId, count);
        for (const auto& [track, name] : entries) {
            CMixDescrNode::TrackNameSet(atlId, track, name.data(), this);
        }
        return true;
    });
}

namespace {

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

bool ParseTrackRange(Args& args, TrackRange& range)
{
    return args.Get(range.atlId, "atlid") && args.Get(range.action, "action") &&
           args.Get(range.beginObject, "trackRangeBeginObject") &&
           args.Get(range.endObject, "trackRangeEndObject") && args.Get(range.beginTc, "trackRangeBeginTc") &&
           args.Get(range.endTc, "trackRangeEndTc") && TrackList(args, range.tracks);
}

}  // namespace

void CAtlEditor::TrackDataRequest(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackDataRequest called ...\n");
    Serve(request, "TrackDataRequest", "ParseTrackDataRequestMsg", [this](Args& args) {
        TrackRange range;
        if (!ParseTrackRange(args, range)) {
            return false;
        }
        os::printf("CAtlEditor::TrackDataRequest: atlid:%x action:%d numTracks:%zu\n", range.atlId,
                   range.action, range.tracks.size());
        for (const std::uint32_t track : range.tracks) {
            CAdvancedTimeline::_TrackDataRequest(range.atlId, track, range.action, range.beginObject,
                                                 range.endObject, range.beginTc, range.endTc, this);
        }
        return true;
    });
}

void CAtlEditor::TrackObjectDetails(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackObjectDetails called...\n");
    Serve(request, "TrackObjectDetails", "ParseTrackObjectDetailsMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::vector<TrackObjects> tracks;
        if (!args.Get(atlId, "atlid") ||
            !NestedList(args, sizeof(std::uint32_t), tracks, FixedObjects(sizeof(std::uint32_t)))) {
            return false;
        }
        os::printf("CAtlEditor::TrackObjectDetails: atlid:%x numTracks:%zu\n", atlId, tracks.size());
        for (const TrackObjects& track : tracks) {
            for (const ByteSpan object : track.objects) {
                CAdvancedTimeline::_TrackObjectDetails(atlId, track.track, ByteReader(object).U32(), this);
            }
        }
        return true;
    });
}

void CAtlEditor::AtlEditStart(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::AtlEditStart called...\n");
    Serve(request, "AtlEditStart", "ParseAtlEditStartMsg", [this](Args& args) {
        std::uint8_t cd = 0;
        std::uint8_t co = 0;
        std::uint8_t reg = 0;
        std::uint32_t tree = kAll;
        Name name{};
        if (!args.Get(cd, "cd") || !args.Get(co, "co") || !args.Get(reg, "reg")) {
            return false;
        }
        // The tree and the name are optional, and a stray byte or three is no tree id.
        if (args.Left() >= sizeof(std::uint32_t)) {
            args.Get(tree, "data");
            if (args.Left() > 0 && !args.GetName(name, "data")) {
                return false;
            }
        }
        os::printf("CAtlEditor::AtlEditStart: cd:%x co:%x reg:%d treeid:%x name:%s\n", cd, co, reg, tree,
                   name.data());
        CAdvancedTimeline::_AtlEditStart(cd, co, reg, tree, name.data(), this);
        return true;
    });
}

void CAtlEditor::AtlEditStop(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::AtlEditStop called...\n");
    Serve(request, "AtlEditStop", "ParseAtlEditStopMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        if (!args.Get(atlId, "atlid")) {
            return false;
        }
        os::printf("CAtlEditor::AtlEditStop: atlid:%x\n", atlId);
        CAdvancedTimeline::_AtlEditStop(atlId, this);
        return true;
    });
}

void CAtlEditor::AtlCursorIndex(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::AtlCursorIndex called...\n");
    Serve(request, "AtlCursorIndex", "ParseAtlCursorIndexMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::uint32_t track = 0;
        std::uint32_t object = 0;
        std::uint8_t updateVideo = 0;
        if (!args.Get(atlId, "atlid") || !args.Get(track, "trackid") || !args.Get(object, "objectid") ||
            !args.Get(updateVideo, "updateVideo")) {
            return false;
        }
        os::printf("CAtlEditor::AtlCursorIndex: atlid:%x trackid:%x objectid:%x updateVideo:%d\n", atlId,
                   track, object, updateVideo);
        CAdvancedTimeline::_AtlCursor(atlId, track, kAll, object, updateVideo, this);
        return true;
    });
}

void CAtlEditor::AtlCursorTime(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::AtlCursorTime called...\n");
    Serve(request, "AtlCursorTime", "ParseAtlCursorTimeMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::uint32_t tc = 0;
        std::uint8_t updateVideo = 0;
        if (!args.Get(atlId, "atlid") || !args.Get(tc, "tc") || !args.Get(updateVideo, "updateVideo")) {
            return false;
        }
        os::printf("CAtlEditor::AtlCursorTime: atlid:%x tc:%d updateVideo:%d\n", atlId, tc, updateVideo);
        CAdvancedTimeline::_AtlCursor(atlId, kAll, tc, kAll, updateVideo, this);
        return true;
    });
}

void CAtlEditor::TrackAddChild(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackAddChild called...\n");
    Serve(request, "TrackAddChild", "ParseTrackAddChildMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::uint32_t track = 0;
        Name name{};
        std::uint32_t refAtlId = 0;
        std::uint32_t refTrackId = 0;
        std::uint8_t ref = 0;
        if (!args.Get(atlId, "atlid") || !args.Get(track, "trackId") || !args.GetName(name, "data") ||
            !args.Get(refAtlId, "refAtlId") || !args.Get(refTrackId, "refTrackId")) {
            return false;
        }
        if (args.Left() > 0) {
            args.Get(ref, "ref");
        }
        os::printf(
            "CAtlEditor::TrackAddChild: atlid:%x trackId:%x name:%s refAtlId:%x refTrackId:%x ref:%d\n",
            atlId, track, name.data(), refAtlId, refTrackId, ref);
        CMixDescrNode::TrackAddChild(atlId, track, name.data(), refAtlId, refTrackId, ref, this);
        return true;
    });
}

void CAtlEditor::TrackDelete(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackDelete called...\n");
    Serve(request, "TrackDelete", "ParseTrackDeleteMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::uint32_t track = 0;
        if (!args.Get(atlId, "atlid") || !args.Get(track, "trackId")) {
            return false;
        }
        os::printf("CAtlEditor::TrackDelete: atlid:%x trackId:%x\n", atlId, track);
        CMixDescrNode::TrackDelete(atlId, track, this);
        return true;
    });
}

void CAtlEditor::TrackMove(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackMove called...\n");
    Serve(request, "TrackMove", "ParseTrackMoveMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::uint32_t track = 0;
        std::uint32_t destAtlId = 0;
        std::uint32_t destTrackId = 0;
        if (!args.Get(atlId, "atlid") || !args.Get(track, "trackId") || !args.Get(destAtlId, "destAtlId") ||
            !args.Get(destTrackId, "destTrackId")) {
            return false;
        }
        os::printf("CAtlEditor::TrackMove: atlid:%x trackId:%x destAtlId:%x destTrackId:%x\n", atlId, track,
                   destAtlId, destTrackId);
        CMixDescrNode::TrackMove(atlId, track, destAtlId, destTrackId, this);
        return true;
    });
}

void CAtlEditor::TrackCopy(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackCopy called...\n");
    Serve(request, "TrackCopy", "ParseTrackCopyMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::uint32_t track = 0;
        std::uint32_t destTrackId = 0;
        if (!args.Get(atlId, "atlid") || !args.Get(track, "trackId") ||
            !args.Get(destTrackId, "destTrackId")) {
            return false;
        }
        os::printf("CAtlEditor::TrackCopy: atlid:%x trackId:%x destTrackId:%x\n", atlId, track, destTrackId);
        CMixDescrNode::TrackCopy(atlId, track, atlId, destTrackId, this);
        return true;
    });
}

void CAtlEditor::TrackInsertKeyframe(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackInsertKeyframe called...\n");
    Serve(request, "TrackInsertKeyframe", "ParseTrackInsertKeyframeMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::uint8_t insertMode = 0;
        std::uint8_t transitionType = 0;
        std::uint32_t transitionDuration = 0;
        std::uint32_t holdDuration = 0;
        std::vector<std::uint32_t> tracks;
        if (!args.Get(atlId, "atlid") || !args.Get(insertMode, "insertMode") ||
            !args.Get(transitionType, "transitionType") ||
            !args.Get(transitionDuration, "transitionduration") || !args.Get(holdDuration, "holdduration") ||
            !TrackList(args, tracks)) {
            return false;
        }
        os::printf("CAtlEditor::TrackInsertKeyframe: atlid:%x type:%d duration:%d hold:%d numTracks:%zu\n",
                   atlId, transitionType, transitionDuration, holdDuration, tracks.size());
        for (const std::uint32_t track : tracks) {
            CAdvancedTimeline::_TrackInsertKeyframe(atlId, track, insertMode, transitionType,
                                                    transitionDuration, holdDuration, this);
        }
        return true;
    });
}

void CAtlEditor::TrackInsertLoop(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackInsertLoop called...\n");
    Serve(request, "TrackInsertLoop", "ParseTrackInsertLoopMsg", [this](Args& args) {
        constexpr std::size_t kEntry = 3 * sizeof(std::uint32_t);
        std::uint32_t atlId = 0;
        std::uint32_t loopCount = 0;
        std::uint16_t count = 0;
        ByteSpan entries;
        if (!args.Get(atlId, "atlid") || !args.Get(loopCount, "loopcount") || !args.Get(count, "numTracks") ||
            !args.Entries(count, kEntry, entries, "pTracks")) {
            return false;
        }
        os::printf("CAtlEditor::TrackInsertLoop: atlid:%x loopcount:%d numTracks:%d\n", atlId, loopCount,
                   count);
        ByteReader reader(entries);
        for (std::uint16_t i = 0; i < count; ++i) {
            const std::uint32_t track = reader.U32();
            const std::uint32_t first = reader.U32();
            const std::uint32_t last = reader.U32();
            CAdvancedTimeline::_TrackInsertLoop(atlId, loopCount, track, first, last, this);
        }
        return true;
    });
}

void CAtlEditor::TrackInsertObject(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackInsertObject called...\n");
    Serve(request, "TrackInsertObject", "ParseTrackInsertObjectMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::uint8_t insertMode = 0;
        std::uint8_t objectType = 0;
        std::uint32_t parameter = 0;
        std::vector<std::uint32_t> tracks;
        if (!args.Get(atlId, "atlid") || !args.Get(insertMode, "insertMode") ||
            !args.Get(objectType, "objectType") || !args.Get(parameter, "parameter") ||
            !TrackList(args, tracks)) {
            return false;
        }
        os::printf("CAtlEditor::TrackInsertObject: atlid:%x type:%d parameter:%d numTracks:%zu\n", atlId,
                   objectType, parameter, tracks.size());
        for (const std::uint32_t track : tracks) {
            CAdvancedTimeline::_TrackInsertObject(atlId, track, insertMode, objectType, parameter, this);
        }
        return true;
    });
}

void CAtlEditor::TrackInsertClipboard(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackInsertClipboard called...\n");
    Serve(request, "TrackInsertClipboard", "ParseTrackInsertClipboardMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::uint8_t insertMode = 0;
        std::vector<std::uint32_t> tracks;
        if (!args.Get(atlId, "atlid") || !args.Get(insertMode, "insertMode") || !TrackList(args, tracks)) {
            return false;
        }
        os::printf("CAtlEditor::TrackInsertClipboard: atlid:%x insertMode:%d numTracks:%zu\n", atlId,
                   insertMode, tracks.size());
        for (const std::uint32_t track : tracks) {
            CAdvancedTimeline::_TrackInsertClipboard(atlId, track, insertMode, this);
        }
        return true;
    });
}

void CAtlEditor::TrackSnapCursor(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackSnapCursor called...\n");
    Serve(request, "TrackSnapCursor", "ParseTrackSnapCursorMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::vector<std::uint32_t> tracks;
        if (!args.Get(atlId, "atlid") || !TrackList(args, tracks)) {
            return false;
        }
        os::printf("CAtlEditor::TrackSnapCursor: atlid:%x numTracks:%zu\n", atlId, tracks.size());
        for (const std::uint32_t track : tracks) {
            CAdvancedTimeline::_TrackSnapCursor(atlId, track, this);
        }
        return true;
    });
}

void CAtlEditor::TrackDeleteObject(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackDeleteObject called...\n");
    Serve(request, "TrackDeleteObject", "ParseTrackDeleteObjectMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::uint8_t deleteMode = 0;
        std::vector<TrackObjects> tracks;
        if (!args.Get(atlId, "atlid") || !args.Get(deleteMode, "deleteMode") ||
            !NestedList(args, sizeof(std::uint32_t), tracks, FixedObjects(sizeof(std::uint32_t)))) {
            return false;
        }
        os::printf("CAtlEditor::TrackDeleteObject: atlid:%x deleteMode:%d numTracks:%zu\n", atlId, deleteMode,
                   tracks.size());
        for (const TrackObjects& track : tracks) {
            for (const ByteSpan object : track.objects) {
                CAdvancedTimeline::_TrackDeleteObject(atlId, track.track, deleteMode,
                                                      ByteReader(object).U32(), this);
            }
        }
        return true;
    });
}

void CAtlEditor::TrackClipRange(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackClipRange called ...\n");
    Serve(request, "TrackClipRange", "ParseTrackClipRangeMsg", [this](Args& args) {
        TrackRange range;
        if (!ParseTrackRange(args, range)) {
            return false;
        }
        os::printf("CAtlEditor::TrackClipRange: atlid:%x action:%d numTracks:%zu\n", range.atlId,
                   range.action, range.tracks.size());
        for (const std::uint32_t track : range.tracks) {
            CAdvancedTimeline::_TrackClipRange(range.atlId, track, range.action, range.beginObject,
                                               range.endObject, range.beginTc, range.endTc, this);
        }
        return true;
    });
}

void CAtlEditor::TrackKeyframeUpdate(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackKeyframeUpdate called...\n");
    Serve(request, "TrackKeyframeUpdate", "ParseTrackKeyframeUpdateMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::vector<TrackObjects> tracks;
        if (!args.Get(atlId, "atlid") ||
            !NestedList(args, 2 * sizeof(std::uint32_t), tracks, FixedObjects(sizeof(std::uint32_t)))) {
            return false;
        }
        os::printf("CAtlEditor::TrackKeyframeUpdate: atlid:%x numTracks:%zu\n", atlId, tracks.size());
        for (const TrackObjects& track : tracks) {
            if (track.objects.empty()) {
                CAdvancedTimeline::_TrackKeyframeUpdate(atlId, track.track, track.first, kAll, this);
            }
            for (const ByteSpan object : track.objects) {
                CAdvancedTimeline::_TrackKeyframeUpdate(atlId, track.track, track.first,
                                                        ByteReader(object).U32(), this);
            }
        }
        return true;
    });
}

void CAtlEditor::TrackObjectModify(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackObjectModify called...\n");
    Serve(request, "TrackObjectModify", "ParseTrackObjectModifyMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::vector<TrackObjects> tracks;
        if (!args.Get(atlId, "atlid") ||
            !NestedList(args, sizeof(std::uint32_t), tracks, FixedObjects(2 * sizeof(std::uint32_t)))) {
            return false;
        }
        os::printf("CAtlEditor::TrackObjectModify: atlid:%x numTracks:%zu\n", atlId, tracks.size());
        for (const TrackObjects& track : tracks) {
            for (const ByteSpan object : track.objects) {
                ByteReader reader(object);
                const std::uint32_t id = reader.U32();
                const std::uint32_t value = reader.U32();
                CAdvancedTimeline::_TrackObjectModify(atlId, track.track, id, value, this);
            }
        }
        return true;
    });
}

namespace {

// An object of a transition change: id, type, duration, its parameters.
bool TransitionObject(Args& args, ByteSpan& bytes)
{
    constexpr std::size_t kHead = 2 * sizeof(std::uint32_t) + sizeof(std::uint8_t);
    ByteSpan head;
    std::uint16_t parameters = 0;
    ByteSpan values;
    if (!args.Take(kHead, head, "data") || !args.Get(parameters, "numParameters") ||
        !args.Take(parameters * sizeof(std::uint32_t), values, "data")) {
        return false;
    }
    bytes = ByteSpan(head.data(), head.size() + sizeof(std::uint16_t) + values.size());
    return true;
}

// An object of a keyframe change: id, hold time, its data.
bool KeyframeObject(Args& args, ByteSpan& bytes)
{
    constexpr std::size_t kHead = 2 * sizeof(std::uint32_t);
    ByteSpan head;
    std::uint32_t size = 0;
    ByteSpan data;
    if (!args.Take(kHead, head, "data") || !args.Get(size, "dataSize") || !args.Take(size, data, "data")) {
        return false;
    }
    bytes = ByteSpan(head.data(), head.size() + sizeof(std::uint32_t) + data.size());
    return true;
}

}  // namespace

void CAtlEditor::TrackTransitionModify(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackTransitionModify called...\n");
    Serve(request, "TrackTransitionModify", "ParseTrackTransitionModifyMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::uint8_t modify = 0;
        std::vector<TrackObjects> tracks;
        if (!args.Get(atlId, "atlid") || !args.Get(modify, "modify") ||
            !NestedList(args, sizeof(std::uint32_t), tracks, TransitionObject)) {
            return false;
        }
        os::printf("CAtlEditor::TrackTransitionModify: atlid:%x modify:%x numTracks:%zu\n", atlId, modify,
                   tracks.size());
        for (const TrackObjects& track : tracks) {
            for (const ByteSpan object : track.objects) {
                ByteReader reader(object);
                const std::uint32_t id = reader.U32();
                const std::uint8_t type = reader.U8();
                const std::uint32_t duration = reader.U32();
                const std::uint16_t count = reader.U16();
                std::vector<std::uint32_t> parameters = U32s(reader.Rest());
                CAdvancedTimeline::_TrackTransitionModify(atlId, track.track, modify, type, duration, id, id,
                                                          kAll, kAll, count,
                                                          count == 0 ? nullptr : parameters.data(), this);
            }
        }
        return true;
    });
}

void CAtlEditor::TrackKeyframeModify(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackKeyframeModify called...\n");
    Serve(request, "TrackKeyframeModify", "ParseTrackKeyframeModifyMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::uint8_t modify = 0;
        std::vector<TrackObjects> tracks;
        if (!args.Get(atlId, "atlid") || !args.Get(modify, "modify") ||
            !NestedList(args, sizeof(std::uint32_t), tracks, KeyframeObject)) {
            return false;
        }
        os::printf("CAtlEditor::TrackKeyframeModify: atlid:%x modify:%x numTracks:%zu\n", atlId, modify,
                   tracks.size());
        for (const TrackObjects& track : tracks) {
            for (const ByteSpan object : track.objects) {
                ByteReader reader(object);
                const std::uint32_t id = reader.U32();
                const std::uint32_t hold = reader.U32();
                const std::uint32_t size = reader.U32();
                std::vector<std::uint8_t> data(reader.Rest().begin(), reader.Rest().end());
                CAdvancedTimeline::_TrackKeyframeModify(atlId, track.track, modify, hold, id, id, kAll, kAll,
                                                        static_cast<int>(size),
                                                        size == 0 ? nullptr : data.data(), this);
            }
        }
        return true;
    });
}

namespace {

// The range and change of a range modification, before its parameters or data.
struct ModifyRange
{
    std::uint32_t atlId = 0;
    std::uint32_t beginId = 0;
    std::uint32_t endId = 0;
    std::uint32_t beginTc = 0;
    std::uint32_t endTc = 0;
    std::uint8_t modify = 0;
};

bool ParseModifyRange(Args& args, ModifyRange& range)
{
    return args.Get(range.atlId, "atlid") && args.Get(range.beginId, "beginid") &&
           args.Get(range.endId, "endid") && args.Get(range.beginTc, "begintc") &&
           args.Get(range.endTc, "endtc") && args.Get(range.modify, "modify");
}

}  // namespace

void CAtlEditor::TrackTransitionModifyRange(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackTransitionModifyRange called...\n");
    Serve(request, "TrackTransitionModifyRange", "ParseTrackTransitionModifyRangeMsg", [this](Args& args) {
        ModifyRange range;
        std::uint8_t type = 0;
        std::uint32_t duration = 0;
        std::uint16_t count = 0;
        ByteSpan values;
        std::vector<std::uint32_t> tracks;
        if (!ParseModifyRange(args, range) || !args.Get(type, "transitiontype") ||
            !args.Get(duration, "transitionduration") || !args.Get(count, "numParameters") ||
            !args.Entries(count, sizeof(std::uint32_t), values, "pParameters") || !TrackList(args, tracks)) {
            return false;
        }
        os::printf("CAtlEditor::TrackTransitionModifyRange: atlid:%x modify:%x numTracks:%zu\n", range.atlId,
                   range.modify, tracks.size());
        std::vector<std::uint32_t> parameters = U32s(values);
        for (const std::uint32_t track : tracks) {
            CAdvancedTimeline::_TrackTransitionModify(range.atlId, track, range.modify, type, duration,
                                                      range.beginId, range.endId, range.beginTc, range.endTc,
                                                      count, count == 0 ? nullptr : parameters.data(), this);
        }
        return true;
    });
}

void CAtlEditor::TrackKeyframeModifyRange(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackKeyframeModifyRange called...\n");
    Serve(request, "TrackKeyframeModifyRange", "ParseTrackKeyframeModifyRangeMsg", [this](Args& args) {
        ModifyRange range;
        std::uint32_t hold = 0;
        std::uint32_t size = 0;
        ByteSpan bytes;
        std::vector<std::uint32_t> tracks;
        if (!ParseModifyRange(args, range) || !args.Get(hold, "holdtime") || !args.Get(size, "dataSize") ||
            !args.Entries(size, 1, bytes, "pKeyframeData") || !TrackList(args, tracks)) {
            return false;
        }
        os::printf("CAtlEditor::TrackKeyframeModifyRange: atlid:%x modify:%x numTracks:%zu\n", range.atlId,
                   range.modify, tracks.size());
        std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        for (const std::uint32_t track : tracks) {
            CAdvancedTimeline::_TrackKeyframeModify(
                range.atlId, track, range.modify, hold, range.beginId, range.endId, range.beginTc,
                range.endTc, static_cast<int>(size), size == 0 ? nullptr : data.data(), this);
        }
        return true;
    });
}

void CAtlEditor::AtlTapeMotion(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::AtlTapeMotion called...\n");
    Serve(request, "AtlTapeMotion", "ParseAtlTapeMotionMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::uint8_t tmc = 0;
        std::int16_t speed = 0;
        if (!args.Get(atlId, "atlid") || !args.Get(tmc, "tmc") || !args.Get(speed, "speed")) {
            return false;
        }
        os::printf("CAtlEditor::AtlTapeMotion: atlid:%x tmc:%d speed:%d\n", atlId, tmc, speed);
        CAdvancedTimeline::_AtlTapeMotion(atlId, tmc, speed, this);
        return true;
    });
}

void CAtlEditor::AtlTapePreset(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::AtlTapePreset called...\n");
    Serve(request, "AtlTapePreset", "ParseAtlTapePresetMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::uint8_t pst = 0;
        std::uint32_t tc = 0;
        if (!args.Get(atlId, "atlid") || !args.Get(pst, "pst") || !args.Get(tc, "tc")) {
            return false;
        }
        os::printf("CAtlEditor::AtlTapePreset: atlid:%x pst:%d tc:%d\n", atlId, pst, tc);
        CAdvancedTimeline::_AtlTapePreset(atlId, pst, tc, this);
        return true;
    });
}

}  // namespace mixer
