// The requests of the edit-list editor that change the elements of tracks: inserts of keyframes, loops,
// objects and the clipboard, deletes and clips, and the changes of transitions and keyframes, one by one
// or over a range. Their arguments are decoded as in every request: a field that does not fit ends the
// decoding, and the request gets no answer.
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/editor/atl_editor_args.h"
#include "platform/io/console.h"

#include <vector>

namespace mixer {

using namespace atl_args;

// The whole request is decoded before the timeline is touched. The conditions are chained with ||,
// so the first field that fails leaves the lambda before any track is changed. The requests below
// keep this split, and a new field has to enter the chain at its place in the byte order.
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
        // One call per listed track, in list order, with the same mode, type and durations. An id
        // listed twice is handled twice, since duplicates are not removed here.
        for (const std::uint32_t track : tracks) {
            CAdvancedTimeline::_TrackInsertKeyframe(atlId, track, insertMode, transitionType,
                                                    transitionDuration, holdDuration, this);
        }
        // True says that the arguments were decoded; no result of the calls above is looked at.
        return true;
    });
}

// Each track brings its own first and last, so the request has a table of fixed entries instead of
// the plain track list. The loop count stands once in front and goes for all of them.
void CAtlEditor::TrackInsertLoop(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackInsertLoop called...\n");
    Serve(request, "TrackInsertLoop", "ParseTrackInsertLoopMsg", [this](Args& args) {
        // Twelve bytes per entry. This has to agree with the three reads in the loop: for 2 tracks
        // they use 24 bytes, and a field added in one place alone would shift every entry after
        // the first.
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
            // The values are read in separate statements because C++ does not fix the order in
            // which function arguments are evaluated. Three U32() calls written straight into the
            // call below could swap track, first and last.
            const std::uint32_t track = reader.U32();
            const std::uint32_t first = reader.U32();
            const std::uint32_t last = reader.U32();
            CAdvancedTimeline::_TrackInsertLoop(atlId, loopCount, track, first, last, this);
        }
        return true;
    });
}

// The object type and its parameter go to the timeline as they came, so which types exist and how
// each one uses the parameter is decided there.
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

// The request carries no clipboard contents, just the insert mode and the tracks; what is inserted
// has to be found behind _TrackInsertClipboard.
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

// The request names no position, so where the cursor ends up is settled in _TrackSnapCursor. With
// several tracks the calls follow one another on the same timeline, in list order.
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

// The list is nested: each track has a four-byte head and its own list of four-byte object ids.
// The objects stay views of bytes until the loop turns them into numbers.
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
        // One call per object, not per track: track 7 with objects 3 and 4 and track 9 with object
        // 5 make three calls. A track without objects makes none, unlike in TrackKeyframeUpdate.
        for (const TrackObjects& track : tracks) {
            for (const ByteSpan object : track.objects) {
                CAdvancedTimeline::_TrackDeleteObject(atlId, track.track, deleteMode,
                                                      ByteReader(object).U32(), this);
            }
        }
        return true;
    });
}

// The decoding and the loop over the tracks are in EachTrackOfRange, shared with TrackDataRequest.
// The inSlices argument is left at its default here, where TrackDataRequest sets it to true.
void CAtlEditor::TrackClipRange(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackClipRange called ...\n");
    Serve(request, "TrackClipRange", "ParseTrackClipRangeMsg", [this](Args& args) {
        return EachTrackOfRange(args, "TrackClipRange", &CAdvancedTimeline::_TrackClipRange, this);
    });
}

// The head of a track is eight bytes here instead of four, because track.first goes into each
// update along with the track id.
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
            // An empty object list stands for kAll. The loop below then has nothing to do, so a
            // track gets either this one call or one call per object, such as two for objects 3
            // and 4, but never both.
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

// Each object is a pair of eight bytes, an id and a value, so one request can give every object of
// every track a value of its own.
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
    // Nine bytes: a 32-bit id, an 8-bit type and a 32-bit duration, packed without padding. The
    // sizes are added up because sizeof on a struct of these fields would usually count padding
    // too.
    constexpr std::size_t kHead = 2 * sizeof(std::uint32_t) + sizeof(std::uint8_t);
    ByteSpan head;
    std::uint16_t parameters = 0;
    ByteSpan values;
    // The count has 16 bits and the product is computed as std::size_t, so it is at most 65535 * 4
    // = 262140 and cannot wrap.
    if (!args.Take(kHead, head, "data") || !args.Get(parameters, "numParameters") ||
        !args.Take(parameters * sizeof(std::uint32_t), values, "data")) {
        return false;
    }
    // Joins the three pieces into one view without copying. This works because they were taken one
    // after another from the same bytes, with the two-byte count between head and values: 2
    // parameters give 9 + 2 + 8 = 19 bytes. Another field read in between would have to be added
    // to the sum.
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
    // The length field stays inside the view, because TrackKeyframeModify reads it again: ten
    // bytes of data give 8 + 4 + 10 = 22 bytes.
    bytes = ByteSpan(head.data(), head.size() + sizeof(std::uint32_t) + data.size());
    return true;
}

}  // namespace

// The objects vary in length with their parameters, so TransitionObject first measures each one
// during decoding, and the loop then reads the same bytes a second time, field by field.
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
                // These reads mirror the layout in TransitionObject, 4 + 1 + 4 + 2 bytes, after
                // which Rest() holds the parameters alone. A change of the layout has to be made
                // in both places.
                ByteReader reader(object);
                const std::uint32_t id = reader.U32();
                const std::uint8_t type = reader.U8();
                const std::uint32_t duration = reader.U32();
                const std::uint16_t count = reader.U16();
                // The vector lives for one iteration, so the pointer passed below is good just for
                // the length of the call. For a count of zero nullptr is passed, because data() of
                // an empty vector need not be null.
                std::vector<std::uint32_t> parameters = U32s(reader.Rest());
                // TrackTransitionModifyRange makes the same call with real ranges. Here the id is
                // both begin and end, which narrows the range to this object, and kAll fills the
                // places of the two timecodes.
                CAdvancedTimeline::_TrackTransitionModify(atlId, track.track, modify, type, duration, id, id,
                                                          kAll, kAll, count,
                                                          count == 0 ? nullptr : parameters.data(), this);
            }
        }
        return true;
    });
}

// Follows the scheme of TrackTransitionModify, with KeyframeObject to measure the objects and with
// raw bytes that are passed on undecoded in place of parameters.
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
                // Rest() is called twice, so this relies on it leaving the reader where it is:
                // both iterators must belong to the same bytes.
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
    // Ids and timecodes form two separate ranges, and both reach the timeline as they came.
    std::uint32_t atlId = 0;
    std::uint32_t beginId = 0;
    std::uint32_t endId = 0;
    std::uint32_t beginTc = 0;
    std::uint32_t endTc = 0;
    std::uint8_t modify = 0;
};

// Reads 21 bytes, five 32-bit values and the modify byte. The chain stops at the first field that
// fails and leaves the later ones at zero, so a range may be used only after a result of true.
bool ParseModifyRange(Args& args, ModifyRange& range)
{
    return args.Get(range.atlId, "atlid") && args.Get(range.beginId, "beginid") &&
           args.Get(range.endId, "endid") && args.Get(range.beginTc, "begintc") &&
           args.Get(range.endTc, "endtc") && args.Get(range.modify, "modify");
}

}  // namespace

// One change goes to all listed tracks. The parameters stand before the track list, so their count
// also decides where that list begins in the request.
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
        // Converted once ahead of the loop; each track gets a pointer to the same values.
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
        // The data size counts bytes, hence the entry size of 1: a size of 10 takes ten bytes, and
        // the track list begins right after them.
        if (!ParseModifyRange(args, range) || !args.Get(hold, "holdtime") || !args.Get(size, "dataSize") ||
            !args.Entries(size, 1, bytes, "pKeyframeData") || !TrackList(args, tracks)) {
            return false;
        }
        os::printf("CAtlEditor::TrackKeyframeModifyRange: atlid:%x modify:%x numTracks:%zu\n", range.atlId,
                   range.modify, tracks.size());
        // One copy of the data serves all tracks and outlives the loop. A size of zero is passed
        // on as nullptr, as for single keyframes.
        std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        for (const std::uint32_t track : tracks) {
            CAdvancedTimeline::_TrackKeyframeModify(
                range.atlId, track, range.modify, hold, range.beginId, range.endId, range.beginTc,
                range.endTc, static_cast<int>(size), size == 0 ? nullptr : data.data(), this);
        }
        return true;
    });
}

}  // namespace mixer
