// The memories' shell commands: the trace and test switches, the views of the state buffer and its trees, and
// one command per tree request of the edit-list editor, whose answers the shell responder prints.
#include "mixer/base/logging/pager.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/memories/shell/atl_edit_responder_shl.h"
#include "mixer/recall/memories/shell/memo_trace.h"
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/mix_description/nodes/mix_descr_trace.h"
#include "mixer/recall/sequences/waits/seq_wait_time_of_day.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"
#include "platform/shell/command.h"

#include <string>
#include <vector>

namespace mixer {

std::uint8_t sPrintDir = 0;
std::uint8_t sPrintDis = 0;
std::uint8_t sPrintInt = 0;
std::uint8_t sPrintPos = 0;
std::uint8_t sPrintRcv = 0;
std::uint8_t sPrintStr = 0;
std::uint8_t sPrintRclDetails = 0;
std::uint8_t sStateCheck = 1;
std::uint8_t sDissolve = 1;
std::uint32_t sTrackNo = 0;
std::array<std::uint32_t, kTestedTracks> sMemoTrackOffset{};
std::array<std::uint32_t, kTestedTracks> sMemoTrackSpeedup{};

namespace {

constexpr char kHelp[] = "MemoPrintAtl prints information advanced timelines\n"
                         "MemoPrintDir prints sequence play direction changes\n"
                         "MemoPrintDis prints information dissolves\n"
                         "MemoPrintInt prints information about the interpolation prepared\n"
                         "MemoPrintKfr prints information about keyframes\n"
                         "MemoPrintPos prints position of sequence vtr control\n"
                         "MemoPrintRcv prints information about received messages\n"
                         "MemoPrintRcl prints information about keyframe recalls\n"
                         "MemoPrintRd  prints information when reading files\n"
                         "MemoPrintRel prints relative ticks when playing a sequence\n"
                         "MemoPrintStr prints information about keyframe/snapshot storings\n"
                         "MemoPrintTrf prints information about snapshot/timeline/atl transfers\n"
                         "MemoPrintTrk prints information about track operations\n"
                         "MemoPrintWrt prints information when writing files\n"
                         "MemoPrintAll prints all of the above\n"
                         "\n"
                         "Use MemoHideXxx to disable printing\n"
                         "Use MemoNoPurge (MemoPurge) to turn purging off (on)\n";

// The fourteen print switches, in the order of the help.
std::uint8_t* const kPrintSwitches[] = {&sPrintAtl, &sPrintDir, &sPrintDis, &sPrintInt, &sPrintKfr,
                                        &sPrintPos, &sPrintRcv, &sPrintRcl, &sPrintRd,  &sPrintRel,
                                        &sPrintStr, &sPrintTrf, &sPrintTrk, &sPrintWrt};

void MemoHelp()
{
    os::print(kHelp);
}
SHELL_COMMAND(MemoHelp, "list the trace switches of the memories");

void SetAll(std::uint8_t on)
{
    for (std::uint8_t* flag : kPrintSwitches) {
        *flag = on;
    }
}

}  // namespace

namespace {

template <std::uint8_t* Flag, std::uint8_t Value>
void SetSwitch()
{
    *Flag = Value;
}

}  // namespace

SHELL_COMMAND_AS("MemoPrintAtl", &SetSwitch<&sPrintAtl, 1>, "trace advanced timelines");
SHELL_COMMAND_AS("MemoHideAtl", &SetSwitch<&sPrintAtl, 0>, "stop the trace of advanced timelines");
SHELL_COMMAND_AS("MemoPrintDir", &SetSwitch<&sPrintDir, 1>, "trace sequence play direction changes");
SHELL_COMMAND_AS("MemoHideDir", &SetSwitch<&sPrintDir, 0>, "stop the trace of play direction changes");
SHELL_COMMAND_AS("MemoPrintDis", &SetSwitch<&sPrintDis, 1>, "trace dissolves");
SHELL_COMMAND_AS("MemoHideDis", &SetSwitch<&sPrintDis, 0>, "stop the trace of dissolves");
SHELL_COMMAND_AS("MemoPrintInt", &SetSwitch<&sPrintInt, 1>, "trace the interpolation prepared");
SHELL_COMMAND_AS("MemoHideInt", &SetSwitch<&sPrintInt, 0>, "stop the trace of the interpolation prepared");
SHELL_COMMAND_AS("MemoPrintKfr", &SetSwitch<&sPrintKfr, 1>, "trace keyframes");
SHELL_COMMAND_AS("MemoHideKfr", &SetSwitch<&sPrintKfr, 0>, "stop the trace of keyframes");
SHELL_COMMAND_AS("MemoPrintPos", &SetSwitch<&sPrintPos, 1>, "trace sequence tape control");
SHELL_COMMAND_AS("MemoHidePos", &SetSwitch<&sPrintPos, 0>, "stop the trace of sequence tape control");
SHELL_COMMAND_AS("MemoPrintRcv", &SetSwitch<&sPrintRcv, 1>, "trace received messages");
SHELL_COMMAND_AS("MemoHideRcv", &SetSwitch<&sPrintRcv, 0>, "stop the trace of received messages");
SHELL_COMMAND_AS("MemoPrintRcl", &SetSwitch<&sPrintRcl, 1>, "trace keyframe recalls");
SHELL_COMMAND_AS("MemoHideRcl", &SetSwitch<&sPrintRcl, 0>, "stop the trace of keyframe recalls");
SHELL_COMMAND_AS("MemoPrintRd", &SetSwitch<&sPrintRd, 1>, "trace reading memory files");
SHELL_COMMAND_AS("MemoHideRd", &SetSwitch<&sPrintRd, 0>, "stop the trace of reading memory files");
SHELL_COMMAND_AS("MemoPrintRel", &SetSwitch<&sPrintRel, 1>, "trace relative ticks of sequence play");
SHELL_COMMAND_AS("MemoHideRel", &SetSwitch<&sPrintRel, 0>, "stop the trace of relative ticks");
SHELL_COMMAND_AS("MemoPrintStr", &SetSwitch<&sPrintStr, 1>, "trace keyframe and snapshot stores");
SHELL_COMMAND_AS("MemoHideStr", &SetSwitch<&sPrintStr, 0>, "stop the trace of stores");
SHELL_COMMAND_AS("MemoPrintTrf", &SetSwitch<&sPrintTrf, 1>, "trace transfers between banks");
SHELL_COMMAND_AS("MemoHideTrf", &SetSwitch<&sPrintTrf, 0>, "stop the trace of transfers");
SHELL_COMMAND_AS("MemoPrintTrk", &SetSwitch<&sPrintTrk, 1>, "trace track operations");
SHELL_COMMAND_AS("MemoHideTrk", &SetSwitch<&sPrintTrk, 0>, "stop the trace of track operations");
SHELL_COMMAND_AS("MemoPrintWrt", &SetSwitch<&sPrintWrt, 1>, "trace writing memory files");
SHELL_COMMAND_AS("MemoHideWrt", &SetSwitch<&sPrintWrt, 0>, "stop the trace of writing memory files");

SHELL_COMMAND_AS(
    "MemoPrintAll", +[] { SetAll(1); }, "all memory traces on");
SHELL_COMMAND_AS(
    "MemoHideAll", +[] { SetAll(0); }, "all memory traces off");
SHELL_COMMAND_AS(
    "MemoNoPurge", +[] { sNoPurge = 1; }, "keyframes keep their data, recalls take equal states");
SHELL_COMMAND_AS(
    "MemoPurge", +[] { sNoPurge = 0; }, "keyframes purge their data again");
SHELL_COMMAND_AS(
    "MemoNoDissolve", +[] { sDissolve = 0; }, "clear the dissolve switch, which nothing reads");
SHELL_COMMAND_AS(
    "MemoDissolve", +[] { sDissolve = 1; }, "set the dissolve switch");
SHELL_COMMAND_AS(
    "MemoStopEot", +[](int stop) { sMemoStopAtEot = stop != 0 ? 1 : 0; },
    "stop  whether a sequence stops at its end");
SHELL_COMMAND_AS(
    "MemoTrackNo", +[](int track) { sTrackNo = ~static_cast<std::uint32_t>(track); },
    "track  play only that track of an advanced timeline; -1 all");
SHELL_COMMAND_AS(
    "MemoStateCheck", +[] { sStateCheck = 1; }, "recalls check the stored states");
SHELL_COMMAND_AS(
    "MemoNoStateCheck", +[] { sStateCheck = 0; }, "recalls leave the stored states unchecked");
SHELL_COMMAND_AS(
    "MemoPrintStateCheck", +[] { os::printf("\nstateCheck=%d\n", sStateCheck); },
    "print the state check switch");

namespace {

// Only the tracks that the tables hold; another number is refused.
int SetTrackEntry(std::array<std::uint32_t, kTestedTracks>& table, int track, int value, const char* what)
{
    if (track < 0 || static_cast<std::size_t>(track) >= table.size()) {
        os::printf("%s: track %d is not 0 to %d.\n", what, track, static_cast<int>(table.size()) - 1);
        return -1;
    }
    table[static_cast<std::size_t>(track)] = static_cast<std::uint32_t>(value);
    return 0;
}

int MemoTrackOffset(int track, int offset)
{
    return SetTrackEntry(sMemoTrackOffset, track, offset, "MemoTrackOffset");
}
SHELL_COMMAND(MemoTrackOffset, "track offset  delay a track of an advanced timeline");

int MemoTrackSpeedup(int track, int percent)
{
    return SetTrackEntry(sMemoTrackSpeedup, track, percent, "MemoTrackSpeedup");
}
SHELL_COMMAND(MemoTrackSpeedup, "track percent  speed a track of an advanced timeline up");

// Finds the tick at which the calendar's second changes, so that a time-of-day wait counts its fields from
// there. The calendar follows the tick, so two seconds of ticks always see a change; past that the phase is
// left as it was.
int TickModulo()
{
    os::printf("TickModulo:\n");
    const int rate = os::sysClkRateGet();
    if (rate <= 0) {
        os::printf("End of TickModulo.\n");
        return globalTickModulo;
    }
    const std::time_t start = os::time();
    for (int polls = 0; polls <= 2 * rate; ++polls) {
        const std::time_t seconds = os::time();
        std::tm fields{};
        os::localtime_r(&seconds, &fields);
        const std::uint32_t tick = os::tickGet();
        const int modulo = static_cast<int>(tick % static_cast<std::uint32_t>(rate));
        os::printf("time:%02d:%02d:%02d currTick:%d clkRate:%d modulo:%d\n", fields.tm_hour, fields.tm_min,
                   fields.tm_sec, static_cast<int>(tick), rate, modulo);
        if (seconds != start) {
            globalTickModulo = modulo;
            break;
        }
        os::taskDelay(1);
    }
    os::printf("End of TickModulo.\n");
    return globalTickModulo;
}
SHELL_COMMAND(TickModulo, "measure the tick at which the clock's second changes");

void MemoShowState()
{
    std::vector<std::string> lines;
    {
        // The records are read under the lock; the operator is waited for without it.
        const VideoLock lock;
        if (CMemoStateBuffer* buffer = CMemoStateBuffer::GetInstance(0); buffer != nullptr) {
            lines = buffer->ShowLines();
        }
    }
    int shown = 0;
    for (const std::string& text : lines) {
        os::print(text);
        shown += 2;
        if (shown > 20) {
            shown = 0;
            if (PressQEnterToQuit()) {
                return;
            }
        }
    }
}
SHELL_COMMAND(MemoShowState, "print every record of the memory state buffer");

void MemoShowCdco(int cd, int co)
{
    std::string text;
    {
        const VideoLock lock;
        const CMemoStateBuffer* buffer = CMemoStateBuffer::GetInstance(0);
        const CMemoStateCdco* record =
            buffer == nullptr || cd < 0 || cd > 0xFF || co < 0 || co > 0xFF
                ? nullptr
                : buffer->DefineMemo(static_cast<std::uint8_t>(cd), static_cast<std::uint8_t>(co));
        if (record != nullptr) {
            text = record->ShowText();
        }
    }
    os::print(text);
}
SHELL_COMMAND(MemoShowCdco, "cd co  print the state buffer's record of one object");

void PrintTreeUnlocked(CMixDescrNode* (*find)(const char*), const char* path)
{
    std::vector<CMixDescrNode::PrintLine> lines;
    {
        const VideoLock lock;
        lines = CMixDescrNode::TreeLines(find(path));
    }
    CMixDescrNode::PrintPaged(lines);
}

void MemoShowMixer()
{
    PrintTreeUnlocked(
        +[](const char*) -> CMixDescrNode* {
            const CMemoStateBuffer* buffer = CMemoStateBuffer::GetInstance(0);
            return buffer == nullptr ? nullptr : static_cast<CMixDescrNode*>(buffer->GetMixer());
        },
        nullptr);
}
SHELL_COMMAND(MemoShowMixer, "print the state buffer's whole tree");

void MemoPrintTree(const char* path)
{
    if (path == nullptr) {
        return;
    }
    PrintTreeUnlocked(
        +[](const char* name) { return CMixDescrNode::FindTree(name); }, path);
}
SHELL_COMMAND(MemoPrintTree, "\"path\"  print a catalogued mix-description tree");

// Runs one tree request of the editor under the lock, its answers printed behind the command's name. The
// responder goes before the lock does: it takes its subscriptions out of the editor's list as it goes.
template <typename Request>
void Edit(const char* command, Request request)
{
    const VideoLock lock;
    CAtlEditResponderShl responder(command);
    request(&responder);
}

}  // namespace

SHELL_COMMAND_AS(
    "MemoTrackRequest",
    +[](std::uint32_t atl, std::uint32_t track) {
        Edit("MemoTrackRequest",
             [&](CAtlEditResponder* r) { CMixDescrNode::TrackRequest(atl, track, kAnyId, r); });
    },
    "atl parent  list a tree's tracks below a parent");
SHELL_COMMAND_AS(
    "MemoTrackParentRequest",
    +[](std::uint32_t atl, std::uint32_t track) {
        Edit("MemoTrackParentRequest",
             [&](CAtlEditResponder* r) { CMixDescrNode::TrackParentRequest(atl, track, r); });
    },
    "atl track  report a track with its parent");
SHELL_COMMAND_AS(
    "MemoTrackOptionsSet",
    +[](std::uint32_t atl, std::uint32_t track, std::uint16_t mask, std::uint16_t value) {
        Edit("MemoTrackOptionsSet",
             [&](CAtlEditResponder* r) { CMixDescrNode::TrackOptionsSet(atl, track, mask, value, r); });
    },
    "atl track mask value  set the view and edit options of a track");
SHELL_COMMAND_AS(
    "MemoTrackNameSet",
    +[](std::uint32_t atl, std::uint32_t track, const char* name) {
        Edit("MemoTrackNameSet",
             [&](CAtlEditResponder* r) { CMixDescrNode::TrackNameSet(atl, track, name, r); });
    },
    "atl track \"name\"  rename a track");
SHELL_COMMAND_AS(
    "MemoTrackAddChild",
    +[](std::uint32_t atl, std::uint32_t track, const char* name, std::uint32_t sourceTree,
        std::uint32_t sourceTrack, std::uint8_t share) {
        Edit("MemoTrackAddChild", [&](CAtlEditResponder* r) {
            CMixDescrNode::TrackAddChild(atl, track, name, sourceTree, sourceTrack, share, r);
        });
    },
    "atl parent \"name\" sourceTree sourceTrack share  add a track");
SHELL_COMMAND_AS(
    "MemoTrackDelete",
    +[](std::uint32_t atl, std::uint32_t track) {
        Edit("MemoTrackDelete", [&](CAtlEditResponder* r) { CMixDescrNode::TrackDelete(atl, track, r); });
    },
    "atl track  delete a track and what lies below it");
SHELL_COMMAND_AS(
    "MemoTrackMove",
    +[](std::uint32_t atl, std::uint32_t track, std::uint32_t tree, std::uint32_t parent) {
        Edit("MemoTrackMove",
             [&](CAtlEditResponder* r) { CMixDescrNode::TrackMove(atl, track, tree, parent, r); });
    },
    "atl track tree parent  move a track below another parent");
SHELL_COMMAND_AS(
    "MemoTrackCopy",
    +[](std::uint32_t atl, std::uint32_t track, std::uint32_t tree, std::uint32_t parent) {
        Edit("MemoTrackCopy",
             [&](CAtlEditResponder* r) { CMixDescrNode::TrackCopy(atl, track, tree, parent, r); });
    },
    "atl track tree parent  copy a track below another parent");
using U32 = std::uint32_t;
using U8 = std::uint8_t;
using Atl = CAdvancedTimeline;

SHELL_COMMAND_AS(
    "MemoTrackDataRequest",
    +[](U32 atl, U32 track, U8 mode, U32 w1, U32 w2, U32 w3, U32 w4) {
        Edit("MemoTrackDataRequest",
             [&](CAtlEditResponder* r) { Atl::_TrackDataRequest(atl, track, mode, w1, w2, w3, w4, r); });
    },
    "atl track mode w1 w2 w3 w4  request a track's data");
SHELL_COMMAND_AS(
    "MemoTrackObjectDetails",
    +[](U32 atl, U32 track, U32 object) {
        Edit("MemoTrackObjectDetails",
             [&](CAtlEditResponder* r) { Atl::_TrackObjectDetails(atl, track, object, r); });
    },
    "atl track object  request an element's details");
SHELL_COMMAND_AS(
    "MemoTrackInsertLoop",
    +[](U32 atl, U32 track, U32 count, U32 first, U32 last) {
        Edit("MemoTrackInsertLoop",
             [&](CAtlEditResponder* r) { Atl::_TrackInsertLoop(atl, count, track, first, last, r); });
    },
    "atl track count first last  insert a loop from one element to another");
SHELL_COMMAND_AS(
    "MemoTrackInsertObject",
    +[](U32 atl, U32 track, U8 a, U8 b, U32 c) {
        Edit("MemoTrackInsertObject",
             [&](CAtlEditResponder* r) { Atl::_TrackInsertObject(atl, track, a, b, c, r); });
    },
    "atl track a b c  insert an element");
SHELL_COMMAND_AS(
    "MemoTrackInsertKeyframe",
    +[](U32 atl, U32 track, U8 a, U8 b, U32 c, U32 d) {
        Edit("MemoTrackInsertKeyframe",
             [&](CAtlEditResponder* r) { Atl::_TrackInsertKeyframe(atl, track, a, b, c, d, r); });
    },
    "atl track a b c d  insert a keyframe");
SHELL_COMMAND_AS(
    "MemoTrackDeleteObject",
    +[](U32 atl, U32 track, U8 a, U32 b) {
        Edit("MemoTrackDeleteObject",
             [&](CAtlEditResponder* r) { Atl::_TrackDeleteObject(atl, track, a, b, r); });
    },
    "atl track mode object  delete an element");
SHELL_COMMAND_AS(
    "MemoTrackClipRange",
    +[](U32 atl, U32 track, U8 a, U32 b, U32 c, U32 d, U32 e) {
        Edit("MemoTrackClipRange",
             [&](CAtlEditResponder* r) { Atl::_TrackClipRange(atl, track, a, b, c, d, e, r); });
    },
    "atl track mode first last start end  clip a range");
SHELL_COMMAND_AS(
    "MemoTrackInsertClipboard",
    +[](U32 atl, U32 track, U8 a) {
        Edit("MemoTrackInsertClipboard",
             [&](CAtlEditResponder* r) { Atl::_TrackInsertClipboard(atl, track, a, r); });
    },
    "atl track clipboard  insert a clipboard");
SHELL_COMMAND_AS(
    "MemoTrackKeyframeUpdate",
    +[](U32 atl, U32 track, U32 a, U32 b) {
        Edit("MemoTrackKeyframeUpdate",
             [&](CAtlEditResponder* r) { Atl::_TrackKeyframeUpdate(atl, track, a, b, r); });
    },
    "atl track source target  update a keyframe");
SHELL_COMMAND_AS(
    "MemoTrackObjectModify",
    +[](U32 atl, U32 track, U32 a, U32 b) {
        Edit("MemoTrackObjectModify",
             [&](CAtlEditResponder* r) { Atl::_TrackObjectModify(atl, track, a, b, r); });
    },
    "atl track object value  change an element");
SHELL_COMMAND_AS(
    "MemoTrackTransitionModify",
    +[](U32 atl, U32 track, U32 object, U8 a, U8 b, U32 c) {
        Edit("MemoTrackTransitionModify", [&](CAtlEditResponder* r) {
            Atl::_TrackTransitionModify(atl, track, a, b, c, object, object, kAnyId, kAnyId, 0, nullptr, r);
        });
    },
    "atl track object mask type duration  change one transition");
SHELL_COMMAND_AS(
    "MemoTrackTransitionModifyRange",
    +[](U32 atl, U32 track, U8 a, U8 b, U32 c, U32 first, U32 last, U32 d, U32 e) {
        Edit("MemoTrackTransitionModifyRange", [&](CAtlEditResponder* r) {
            Atl::_TrackTransitionModify(atl, track, a, b, c, first, last, d, e, 0, nullptr, r);
        });
    },
    "atl track mask type duration first last start end  change the transitions of a range");
SHELL_COMMAND_AS(
    "MemoTrackKeyframeModify",
    +[](U32 atl, U32 track, U32 object, U8 a, U32 b) {
        Edit("MemoTrackKeyframeModify", [&](CAtlEditResponder* r) {
            Atl::_TrackKeyframeModify(atl, track, a, b, object, object, kAnyId, kAnyId, 0, nullptr, r);
        });
    },
    "atl track object mask hold  change one keyframe");
SHELL_COMMAND_AS(
    "MemoTrackKeyframeModifyRange",
    +[](U32 atl, U32 track, U8 a, U32 b, U32 first, U32 last, U32 c, U32 d) {
        Edit("MemoTrackKeyframeModifyRange", [&](CAtlEditResponder* r) {
            Atl::_TrackKeyframeModify(atl, track, a, b, first, last, c, d, 0, nullptr, r);
        });
    },
    "atl track mask hold first last start end  change the keyframes of a range");
SHELL_COMMAND_AS(
    "MemoAtlCursor",
    +[](U32 atl, U32 track, U32 a, U32 b, U8 c) {
        Edit("MemoAtlCursor", [&](CAtlEditResponder* r) { Atl::_AtlCursor(atl, track, a, b, c, r); });
    },
    "atl track time object video  move a track's cursor");
SHELL_COMMAND_AS(
    "MemoTrackSnapCursor",
    +[](U32 atl, U32 track) {
        Edit("MemoTrackSnapCursor", [&](CAtlEditResponder* r) { Atl::_TrackSnapCursor(atl, track, r); });
    },
    "atl track  snap a track's cursor");
SHELL_COMMAND_AS(
    "MemoAtlEditStart",
    +[](U8 a, U8 b, U8 c, U32 d, const char* name) {
        Edit("MemoAtlEditStart", [&](CAtlEditResponder* r) { Atl::_AtlEditStart(a, b, c, d, name, r); });
    },
    "cd co register tree \"name\"  start editing a register");
SHELL_COMMAND_AS(
    "MemoAtlEditStop",
    +[](U32 atl) { Edit("MemoAtlEditStop", [&](CAtlEditResponder* r) { Atl::_AtlEditStop(atl, r); }); },
    "atl  stop editing");
SHELL_COMMAND_AS(
    "MemoAtlTapeMotion",
    +[](U32 atl, U8 command, std::int16_t value) {
        Edit("MemoAtlTapeMotion", [&](CAtlEditResponder* r) { Atl::_AtlTapeMotion(atl, command, value, r); });
    },
    "atl command value  tape motion of an edit timeline");
SHELL_COMMAND_AS(
    "MemoAtlTapePreset",
    +[](U32 atl, U8 command, U32 value) {
        Edit("MemoAtlTapePreset", [&](CAtlEditResponder* r) { Atl::_AtlTapePreset(atl, command, value, r); });
    },
    "atl command value  tape preset of an edit timeline");

}  // namespace mixer
