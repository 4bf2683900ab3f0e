// The steps on the editor's timelines: keyframes, objects, loops, the clipboard, ranges and cursors, each of
// which must leave alone what it does not name.
#include "show_sweep.h"

#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/track_object_type.h"
#include "wire/byte_reader.h"

namespace mixer::show {

// Turns the step's random words into one editor request, or a short series of them, and judges the
// track by reading it before and after. Steps that start or stop a timeline return early; the
// others pick an open timeline and one of its known tracks, and the operation chooses the request.
// Each case also records what its request must leave alone, and the checks at the end compare the
// two reads accordingly. The lists of timelines, tracks and tree nodes carry the ids from one step
// to the next, so they must drop what is closed or no longer answers.
void ShowSweepRun::TimelineStep(const Step& step)
{
    // With no timeline open, whatever the step was, it becomes an edit start. A run from which the
    // original start was left out can thus still open one.
    if (step.op == Op::EditStart || m_atls.empty()) {
        const std::uint8_t bank = Bank(step);
        // One start in six names no memory: bank, kind and register are all sent as 255.
        const bool none = step.r[2] % 6 == 0;
        const int reg = none ? 255 : Register(bank, step.r[3], true);
        Say(none ? "edit start without a memory"
                 : "edit start of bank " + std::to_string(bank) + " register " + std::to_string(reg));
        const std::vector<Message> answers = Request(
            ArgClass::Absolute, AtlEditorKeyword::AtlEditStart,
            none ? Pack(255, 255, 255) : Pack(static_cast<int>(bank), static_cast<int>(kMemoCo), reg));
        // A request can bring several answers; those with the AtlEdit keyword carry the timeline's
        // id in their first four bytes.
        for (const Message& answer : answers) {
            if (answer.target.keyword == static_cast<std::uint8_t>(AtlEditorKeyword::AtlEdit)) {
                const std::uint32_t atl = ByteReader(answer.value).U32();
                // The bank is remembered for the edit stop, which must refresh that bank's
                // registers. A timeline without a memory gets no entry, and its stop then
                // refreshes nothing.
                if (!none) {
                    m_atlBanks[atl] = bank;
                }
                ReadTrack(atl, kNone);
                // Its tree, so that its tracks can be browsed and references added to it.
                Request(ArgClass::Read, AtlEditorKeyword::TrackRequest, Pack(U32(atl), U16(1), U32(kNone)));
            }
        }
        return;
    }
    const std::uint32_t atl = m_atls[Pick(step.r[1], m_atls.size())];
    if (step.op == Op::EditStop) {
        Say("timeline " + Hex(atl));
        Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStop, Pack(U32(atl)));
        // The stop writes the register back, and one that the edit left without elements is empty then: the
        // bank's registers are read again before a step picks one.
        if (const auto edited = m_atlBanks.find(atl); edited != m_atlBanks.end()) {
            Touched(edited->second);
            m_atlBanks.erase(edited);
        }
        // The timeline leaves all three lists together; a track or node left behind would let a
        // later step send an id of a closed timeline.
        std::erase(m_atls, atl);
        std::erase_if(m_tracks, [atl](const EditTrack& track) { return track.atl == atl; });
        std::erase_if(m_nodes, [atl](const TreeNode& node) { return node.tree == atl; });
        return;
    }
    // The known tracks of all timelines share one list, so those of the chosen timeline are
    // gathered first; a track of another one would make the request invalid.
    std::vector<EditTrack> tracks;
    for (const EditTrack& track : m_tracks) {
        if (track.atl == atl) {
            tracks.push_back(track);
        }
    }
    if (tracks.empty()) {
        // Without a track to name, the step only reads the timeline with kNone as its track, and
        // sends no edit.
        Say("timeline " + Hex(atl) + " without tracks");
        ReadTrack(atl, kNone);
        return;
    }
    // A copy: the answers to the requests below may add tracks to the list.
    const EditTrack track = tracks[Pick(step.r[2], tracks.size())];
    Say("timeline " + Hex(atl) + " track " + Hex(track.track));
    // This read is the baseline for every comparison below, so it must come before the request.
    const std::optional<std::vector<TrackObject>> before = ReadTrack(atl, track.track);
    if (!before) {
        Say("it answers no data");
        // A track that answers no data is forgotten, so that later steps do not pick it again.
        // Both ids are compared, and the timeline's other tracks stay.
        std::erase_if(m_tracks, [&](const EditTrack& known) {
            return known.atl == track.atl && known.track == track.track;
        });
        return;
    }
    const std::vector<TrackObject>& objects = *before;
    // The id of some object of the track, as it stood before the request. On an empty track it is
    // kNone, and the request still goes out with that.
    const auto object = [&](std::uint32_t word) {
        return objects.empty() ? kNone : objects[Pick(word, objects.size())].id;
    };
    // The range of a range request: two objects in track order.
    std::size_t first = Pick(step.r[3], objects.size());
    std::size_t last = Pick(step.r[4], objects.size());
    // The two picks come in either order: indexes 5 and 2 become first 2 and last 5. CheckOutside
    // counts on first not lying after last.
    if (first > last) {
        std::swap(first, last);
    }
    const std::uint32_t firstId = objects.empty() ? kNone : objects[first].id;
    const std::uint32_t lastId = objects.empty() ? kNone : objects[last].id;
    const std::uint32_t frames = step.r[5] % 40;
    // What the chosen case promises, for the checks after the second read: keepsOutside that
    // objects outside first to last stay, moved that this object survives its move, copies that
    // the whole track stays. A case that sets none of them is read back without a comparison here.
    bool keepsOutside = false;
    std::optional<TrackObject> moved;
    bool copies = false;
    switch (step.op) {
    // Sends no request of its own: the reads before and after the switch are the whole step.
    case Op::TrackData:
        break;
    case Op::Subscribe:
        Say(step.r[3] % 2 == 0 ? "subscribe" : "unsubscribe");
        Request(ArgClass::Read, AtlEditorKeyword::TrackDataRequest,
                Pack(U32(atl), step.r[3] % 2 == 0 ? 3 : 2, U32(kNone), U32(kNone), U32(kNone), U32(kNone),
                     U16(1), U32(track.track)));
        break;
    case Op::InsertKeyframe:
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackInsertKeyframe,
                Pack(U32(atl), 0, static_cast<int>(1 + step.r[3] % 3), U32(frames), U32(step.r[6] % 30),
                     U16(1), U32(track.track)));
        break;
    case Op::InsertObject: {
        // The editor names the kinds that it puts in by their track object types.
        const auto [type, value] = EditorEvent(step);
        Say("type " + std::to_string(type) + " value " + Hex(value));
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackInsertObject,
                Pack(U32(atl), 0, static_cast<int>(type), U32(value), U16(1), U32(track.track)));
        break;
    }
    case Op::ObjectMove: {
        // A point element cut out of the track and put in again at another object.
        const std::vector<TrackObject> points = Points(objects);
        // A move needs a point element to take and a second object to aim at. Leaving the switch
        // here keeps moved empty, so CheckMoved does not run.
        if (points.empty() || objects.size() < 2) {
            Say("nothing to move");
            break;
        }
        const TrackObject moving = points[Pick(step.r[3], points.size())];
        std::uint32_t target = object(step.r[6]);
        // An object cannot be put back at itself once it is cut, so the target becomes the next
        // object, round to the start after the last: of 4 objects, index 3 gives (3 + 1) % 4 = 0.
        if (target == moving.id) {
            target = objects[(Pick(step.r[6], objects.size()) + 1) % objects.size()].id;
        }
        Say("object " + Hex(moving.id) + " to " + Hex(target));
        // The three requests depend on their order. The cut puts the object on the clipboard, with
        // the same id as both ends of the range; the cursor then marks the target; the insertion
        // names only the timeline and the track, so its place must come from the cursor.
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackClipRange,
                Pack(U32(atl), 4, U32(moving.id), U32(moving.id), U32(kNone), U32(kNone), U16(1),
                     U32(track.track)));
        Request(ArgClass::Absolute, AtlEditorKeyword::AtlCursorIndex,
                Pack(U32(atl), U32(track.track), U32(target), 0));
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackInsertClipboard,
                Pack(U32(atl), 0, U16(1), U32(track.track)));
        moved = moving;
        break;
    }
    case Op::InsertLoop:
        Say("objects " + Hex(firstId) + " to " + Hex(lastId));
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackInsertLoop,
                Pack(U32(atl), U32(1 + step.r[6] % 3), U16(1), U32(track.track), U32(firstId), U32(lastId)));
        break;
    case Op::DeleteObject: {
        // With no objects the id is kNone, and the mode is still drawn from word 6 as 0 or 1.
        const std::uint32_t id = object(step.r[3]);
        Say("object " + Hex(id) + " mode " + std::to_string(step.r[6] % 2));
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackDeleteObject,
                Pack(U32(atl), static_cast<int>(step.r[6] % 2), U16(1), U32(track.track), U16(1), U32(id)));
        break;
    }
    case Op::ClipRange:
        Say("action " + std::to_string(step.r[6] % 3));
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackClipRange,
                Pack(U32(atl), static_cast<int>(step.r[6] % 3), U32(firstId), U32(lastId), U32(kNone),
                     U32(kNone), U16(1), U32(track.track)));
        // A copy leaves the track as it was.
        copies = step.r[6] % 3 == 2;
        break;
    case Op::InsertClipboard:
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackInsertClipboard,
                Pack(U32(atl), 0, U16(1), U32(track.track)));
        break;
    case Op::ObjectModify: {
        const std::uint32_t id = object(step.r[3]);
        const auto found = std::ranges::find(objects, id, &TrackObject::id);
        // The new value is made to suit the object that it replaces. On an empty track the id is
        // kNone and nothing is found, so the plain frame count, 0 to 39, is sent.
        const std::uint32_t value = found == objects.end() ? frames : ModifiedValue(*found, step);
        Say("object " + Hex(id) + " value " + Hex(value));
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackObjectModify,
                Pack(U32(atl), U16(1), U32(track.track), U16(1), U32(id), U32(value)));
        break;
    }
    case Op::TransitionModify: {
        const std::uint32_t id = objects.empty() ? kNone : objects[first].id;
        // The mask runs from 1 to 3, so at least one of its two low bits is set and the request
        // does not go out with an empty mask.
        const int mask = static_cast<int>(1 + step.r[6] % 3);
        Say("object " + Hex(id) + " mask " + std::to_string(mask));
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackTransitionModify,
                Pack(U32(atl), mask, U16(1), U32(track.track), U16(1), U32(id),
                     static_cast<int>(1 + step.r[7] % 3), U32(frames), U16(0)));
        // Only one object is named, so the range shrinks to it; otherwise the check would let
        // changes pass up to the last object picked, which this request does not mention.
        last = first;
        keepsOutside = true;
        break;
    }
    case Op::TransitionModifyRange: {
        const int mask = static_cast<int>(1 + step.r[6] % 3);
        Say("objects " + Hex(firstId) + " to " + Hex(lastId) + " mask " + std::to_string(mask));
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackTransitionModifyRange,
                Pack(U32(atl), U32(firstId), U32(lastId), U32(kNone), U32(kNone), mask,
                     static_cast<int>(1 + step.r[7] % 3), U32(frames), U16(0), U16(1), U32(track.track)));
        keepsOutside = true;
        break;
    }
    case Op::KeyframeModifyRange:
        Say("objects " + Hex(firstId) + " to " + Hex(lastId));
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackKeyframeModifyRange,
                Pack(U32(atl), U32(firstId), U32(lastId), U32(kNone), U32(kNone), 1, U32(frames), U32(0),
                     U16(1), U32(track.track)));
        keepsOutside = true;
        break;
    // Both objects are picked independently, so they may be the same one.
    case Op::KeyframeUpdate:
        Request(
            ArgClass::Absolute, AtlEditorKeyword::TrackKeyframeUpdate,
            Pack(U32(atl), U16(1), U32(track.track), U32(object(step.r[3])), U16(1), U32(object(step.r[6]))));
        break;
    case Op::Cursor:
        // Even words place the cursor at an object of the track, odd ones at a time of 0 to 39
        // frames; the last byte, 0 or 1, is drawn for both.
        if (step.r[3] % 2 == 0) {
            Request(
                ArgClass::Absolute, AtlEditorKeyword::AtlCursorIndex,
                Pack(U32(atl), U32(track.track), U32(object(step.r[6])), static_cast<int>(step.r[7] % 2)));
        } else {
            Request(ArgClass::Absolute, AtlEditorKeyword::AtlCursorTime,
                    Pack(U32(atl), U32(frames), static_cast<int>(step.r[7] % 2)));
        }
        break;
    default:
        break;
    }
    // Read again after every kind of request. The checks below need this second answer and are
    // skipped when it does not come.
    const std::optional<std::vector<TrackObject>> after = ReadTrack(atl, track.track);
    if (keepsOutside && after && !objects.empty()) {
        // A range takes whole elements: a keyframe's hold, and the time of a trigger or a wait, belong to
        // the object before them.
        while (first > 0 && IsSecondObject(objects[first].type)) {
            --first;
        }
        // With the objects keyframe, hold, keyframe, hold and a range from index 1 to 2, first
        // steps back from the hold to 0 and last steps on to the hold at 3, so nothing counts as
        // outside. The bounds stop both loops at the ends of the track.
        while (last + 1 < objects.size() && IsSecondObject(objects[last + 1].type)) {
            ++last;
        }
        CheckOutside(objects, *after, first, last);
    }
    if (moved && after) {
        CheckMoved(objects, *after, *moved);
    }
    // A copy is held to the strictest check: the full lists must be equal, in number, order and
    // content.
    if (copies && after && *after != objects) {
        Find("copy", "a copy of objects " + Hex(firstId) + " to " + Hex(lastId) + " changed the track");
    }
}

// The point elements keep their order but for the one moved, which is there still, as it was.
void ShowSweepRun::CheckMoved(const std::vector<TrackObject>& before, const std::vector<TrackObject>& after,
                              const TrackObject& moved)
{
    std::vector<TrackObject> was = Points(before);
    std::vector<TrackObject> now = Points(after);
    // The moved object is looked for by its whole content, so one that came back altered counts as
    // lost. When it is missing, the order of the others is not looked at, and the step gives one
    // finding.
    if (std::ranges::find(now, moved) == now.end()) {
        Find("object move", "object " + Hex(moved.id) + " is gone or changed after its move");
        return;
    }
    // Taking the moved object out of both lists leaves what must not have changed. If B moves
    // behind C, A B C D becomes A C B D, and both lists come down to A C D. Where the object
    // landed plays no part in the comparison.
    std::erase(was, moved);
    std::erase(now, moved);
    if (was != now) {
        Find("object move", "the move of object " + Hex(moved.id) + " changed other points of the track");
    }
}

// Objects that belong to the element before them and so cannot begin a range of their own;
// TimelineStep uses this to widen a range to whole elements.
bool ShowSweepRun::IsSecondObject(std::uint8_t type)
{
    return type == TrackObjectType::KeyframeHold || type == TrackObjectType::TimeValue;
}

// The objects before the first and after the last of a range are as they were.
void ShowSweepRun::CheckOutside(const std::vector<TrackObject>& before, const std::vector<TrackObject>& after,
                                std::size_t first, std::size_t last)
{
    // The number of objects behind the range: of 10 objects with a range from 3 to 5, 4 remain.
    // The last index must lie within the list, or the unsigned subtraction wraps; the caller
    // ensures it by skipping empty tracks.
    const std::size_t tail = before.size() - last - 1;
    // The range itself may shrink to nothing or grow, so only the outside sets a least size: 3
    // before and 4 behind need 7 objects. This test also keeps the indexes of both loops below
    // within the new list.
    if (after.size() < first + tail) {
        Find("outside the range", "the track lost objects outside the range");
        return;
    }
    for (std::size_t i = 0; i < first; ++i) {
        if (before[i] != after[i]) {
            Find("outside the range", "object " + Hex(before[i].id) + " before the range changed");
            return;
        }
    }
    // Counted from the end, since a range that changed its length shifts the indexes behind it:
    // when 10 objects become 12, the last pair compared is old index 9 with new index 11 at i = 0,
    // then 8 with 10.
    for (std::size_t i = 0; i < tail; ++i) {
        const TrackObject& was = before[before.size() - 1 - i];
        const TrackObject& now = after[after.size() - 1 - i];
        if (was != now) {
            Find("outside the range", "object " + Hex(was.id) + " after the range changed from type " +
                                          std::to_string(was.type) + " value " + std::to_string(was.value) +
                                          " to type " + std::to_string(now.type) + " value " +
                                          std::to_string(now.value));
            // The first difference ends the check, so that one shifted tail does not give a
            // finding for every object in it.
            return;
        }
    }
}

}  // namespace mixer::show
