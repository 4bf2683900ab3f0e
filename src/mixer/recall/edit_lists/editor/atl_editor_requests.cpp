// The requests of the edit-list editor on its track trees, its track data, its edit and cursor, and the tape:
// each one's arguments, decoded from the request's bytes alone and field by field, and the tree or timeline
// operations it calls. A field that does not fit ends the decoding, and the request gets no answer.
#include "mixer/base/logging/error_box.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/editor/atl_editor_args.h"
#include "mixer/recall/edit_lists/timeline/timeline_tree.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "platform/io/console.h"

#include <optional>
#include <vector>

namespace mixer {

// __FILE__ and __LINE__ name this place whichever request failed, so the handler and parser names
// are what tells the requests apart in the message.
void atl_args::ReportUndecoded(const char* handler, const char* parser)
{
    CErrorBox::GetInstance()->SystemError(__FILE__, __LINE__, handler, "in %s ().\n", parser);
}

// Runs one timeline operation over a range on each track of a request. The operation comes in as a
// plain function pointer, so TrackClipRange and TrackDataRequest share the decoding, the trace
// line and the loop. The handler name is used for the trace alone.
bool atl_args::EachTrackOfRange(Args& args, const char* handler, TrackRangeCall call,
                                CAtlEditResponder* responder, bool inSlices)
{
    TrackRange range;
    if (!ParseTrackRange(args, range)) {
        return false;
    }
    os::printf("CAtlEditor::%s: atlid:%x action:%d numTracks:%zu\n", handler, range.atlId, range.action,
               range.tracks.size());
    // Declared outside the if so that the slices, once made, last until the function returns and
    // cover the loop over the tracks. A local inside the block would be gone before the first
    // call.
    std::optional<CFieldSlices> slices;
    if (inSlices) {
        slices.emplace(timeline_tree::kUnitsPerSlice, CAdvancedTimeline::ReadSubject(range.atlId));
        // A read (and a subscription with it) answers as in one piece at its start, while play goes on.
        constexpr std::uint8_t kRead = 0;
        constexpr std::uint8_t kSubscribeAndRead = 3;
        // Only the two reading actions hold play. With inSlices set, an action of 1 or 2 still
        // runs within the slices but skips this step, and without inSlices neither is done. The
        // hold has to come before the loop, as it concerns the whole list of tracks.
        if (range.action == kRead || range.action == kSubscribeAndRead) {
            CAdvancedTimeline::HoldPlayForRead(range.atlId, range.tracks);
        }
    }
    // Every track gets the same objects and timecodes as its bounds; just the track id changes
    // from call to call. An empty list makes no call and still counts as decoded.
    for (const std::uint32_t track : range.tracks) {
        call(range.atlId, track, range.action, range.beginObject, range.endObject, range.beginTc, range.endTc,
             responder);
    }
    return true;
}

using namespace atl_args;

// Goes to the track tree in CMixDescrNode, not to the timeline, once for each listed track. The
// kAll argument is fixed here and cannot be set by the request.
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

// Takes a single track id with no count before it, so there is one tree call per request.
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

// The manipulate value stands once in the request and goes for all tracks, while the options are
// given per track.
void CAtlEditor::TrackOptionsSet(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackOptionsSet called...\n");
    Serve(request, "TrackOptionsSet", "ParseTrackOptionsSetMsg", [this](Args& args) {
        // Six bytes, a 32-bit track id and 16 bits of options, matching the U32 and U16 reads in
        // the loop. Four tracks therefore use 24 bytes.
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
            // Track and options are read in separate statements to fix their order; inside the
            // argument list below the compiler could evaluate the two reads either way round.
            const std::uint32_t track = reader.U32();
            const std::uint16_t options = reader.U16();
            CMixDescrNode::TrackOptionsSet(atlId, track, manipulate, options, this);
        }
        return true;
    });
}

// The names vary in length, so the entries cannot be taken as a table of fixed size. They are
// decoded one by one into a list of their own before the first name is set.
void CAtlEditor::TrackNameSet(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackNameSet called...\n");
    Serve(request, "TrackNameSet", "ParseTrackNameSetMsg", [this](Args& args) {
        std::uint32_t atlId = 0;
        std::uint16_t count = 0;
        // AtLeast is a coarse bound, taken before memory is set aside for count entries: for 3
        // tracks it asks for 3 + 4 = 7 bytes. Whether each entry really fits is found out in the
        // loop.
        if (!args.Get(atlId, "atlid") || !args.Get(count, "numTracks") ||
            !args.AtLeast(count + sizeof(std::uint32_t), "pTrackId")) {
            return false;
        }
        std::vector<std::pair<std::uint32_t, Name>> entries(count);
        // The references write straight into the list. Setting names already in this loop would
        // leave the first tracks renamed when a later entry does not fit.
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

// Passing true turns on the slices in EachTrackOfRange, and with them the hold of play for the
// reading actions.
void CAtlEditor::TrackDataRequest(TAtlEditMsg& request)
{
    os::printf("CAtlEditor::TrackDataRequest called ...\n");
    Serve(request, "TrackDataRequest", "ParseTrackDataRequestMsg", [this](Args& args) {
        // The data of many tracks is read in slices between fields.
        return EachTrackOfRange(args, "TrackDataRequest", &CAdvancedTimeline::_TrackDataRequest, this, true);
    });
}

// Uses the nested list of TrackDeleteObject, but asks for details of the objects. The slices
// object is not mentioned again after its declaration: it works through its lifetime, so it has to
// remain a named local that lasts past the loop of reads.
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
        // The details of many tracks' objects are read in slices between fields.
        const CFieldSlices slices(timeline_tree::kUnitsPerSlice, CAdvancedTimeline::ReadSubject(atlId));
        // Each object is looked for along its track anew: a track of several objects is read as often.
        std::vector<std::uint32_t> ids;
        // Adds the track id once per object: track 7 with three objects and track 9 with none give
        // 7, 7, 7. The list thus matches the number of reads made below, and a track without
        // objects does not count.
        for (const TrackObjects& track : tracks) {
            ids.insert(ids.end(), track.objects.size(), track.track);
        }
        // Needs the finished list and has to come before the first read.
        CAdvancedTimeline::HoldPlayForRead(atlId, ids);
        for (const TrackObjects& track : tracks) {
            for (const ByteSpan object : track.objects) {
                CAdvancedTimeline::_TrackObjectDetails(atlId, track.track, ByteReader(object).U32(), this);
            }
        }
        return true;
    });
}

// Three bytes are required, and the rest depends on how much is left. With 0 to 3 bytes more, the
// tree stays kAll and the name stays as initialised; with 4 there is a tree id alone; from 5 on a
// name follows and has to decode, or the request fails.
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
            // The result can be ignored because the test above has made sure that four bytes are
            // left.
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

// Shares _AtlCursor with AtlCursorTime. The position is given by track and object here, so kAll
// takes the place of the timecode.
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

// The counterpart of AtlCursorIndex: the timecode gives the position, and kAll stands for both the
// track and the object.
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

// The last byte, ref, is optional, and a request that ends after refTrackId is accepted with ref
// at 0. The name lies in the middle and varies in length, so the offsets of the fields after it
// are not fixed.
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
        // One byte is all that ref needs, so this read cannot run short and its result is not
        // tested.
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

// Source and destination each have their own timeline id, so a track can be sent to a tree of
// another edit; TrackCopy has no such field.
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
        // The request carries no destination timeline, so atlId is passed for both source and
        // destination and the copy stays within one edit.
        CMixDescrNode::TrackCopy(atlId, track, atlId, destTrackId, this);
        return true;
    });
}

// The speed is read as a signed 16-bit value and has to stay signed: as an unsigned type, -1 would
// reach the timeline as 65535.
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

// The pst byte comes before the timecode in the request. Both are passed on as they came, so any
// limits on them are a matter for _AtlTapePreset.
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
