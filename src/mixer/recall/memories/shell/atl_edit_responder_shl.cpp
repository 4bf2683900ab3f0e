#include "mixer/recall/memories/shell/atl_edit_responder_shl.h"

#include "mixer/recall/sequences/tracks/track_data_response.h"
#include "platform/io/console.h"

#include <algorithm>
#include <string>

namespace mixer {
namespace {

// What a track answer shows of the name.
constexpr std::size_t kShownName = 11;

// One text per error code; the values are the timeline, the track or command, and a further value.
struct ErrorText
{
    std::uint32_t code;
    const char* format;
    int values;  // 1: the timeline; 2: and the track; 3: the timeline and the further value
};

constexpr ErrorText kErrorTexts[] = {
    {AtlErrorCode::NoTimeline, "%s:\n  AtlError: atl %08x not found.\n", 1},
    {AtlErrorCode::EditStartFailed, "%s:\n  AtlError: atl %08x could not create.\n", 1},
    {AtlErrorCode::EditStopRefused, "%s:\n  AtlError: atl %08x could not delete.\n", 1},
    {AtlErrorCode::NoTrack, "%s:\n  AtlError: atl %08x track %08x not found.\n", 2},
    {AtlErrorCode::NoParent, "%s:\n  AtlError: atl %08x track %08x has no parent.\n", 2},
    {AtlErrorCode::NoChildren, "%s:\n  AtlError: atl %08x track %08x has no children.\n", 2},
    {AtlErrorCode::NoTrackData, "%s:\n  AtlError: atl %08x track %08x has no data.\n", 2},
    {AtlErrorCode::AddRefused, "%s:\n  AtlError: atl %08x track %08x couldn't add subtree.\n", 2},
    {AtlErrorCode::RemoveRefused, "%s:\n  AtlError: atl %08x track %08x couldn't remove subtree.\n", 2},
    {AtlErrorCode::WrongTransitionType, "%s:\n  AtlError: atl %08x wrong transition type %02x.\n", 3},
    {AtlErrorCode::UnknownTapeMotion, "%s:\n  AtlError: atl %08x unknown tape motion command %d.\n", 2},
    {AtlErrorCode::UnknownTapePreset, "%s:\n  AtlError: atl %08x unknown tape preset command %d.\n", 2},
};

}  // namespace

void CAtlEditResponderShl::_TrackResponse(const CTrackResponse& answer)
{
    const std::string name(answer.Name().substr(0, kShownName));
    os::printf("%s:\n  TrackResponse: %s\n  Id %08x Parent %08x Type %02x Children %03d Options %04x\n",
               m_command, name.c_str(), answer.trackId, answer.parentId, answer.trackType, answer.childCount,
               answer.options);
}

void CAtlEditResponderShl::_AtlError(const CAtlError& answer)
{
    const auto* text = std::find_if(std::begin(kErrorTexts), std::end(kErrorTexts),
                                    [&](const ErrorText& entry) { return entry.code == answer.code; });
    if (text == std::end(kErrorTexts)) {
        return;
    }
    const std::uint32_t second = text->values == 3 ? answer.c : answer.b;
    // A format of one value leaves the second unread.
    os::printf(text->format, m_command, answer.a, second);
}

void CAtlEditResponderShl::_TrackDataResponse(const CTrackDataResponseMsg& answer)
{
    if (answer.response.Start() == CTrackDataResponse::kNone) {
        return;
    }
    os::printf("%s:\n  TrackDataResponse: ", m_command);
    answer.response.Print();
}

void CAtlEditResponderShl::_TrackObjectDetailsResponse(const CTrackDataResponseMsg& answer)
{
    if (answer.response.Start() != CTrackDataResponse::kNone) {
        os::printf("%s:\n  TrackObjectDetailsResponse: \n", m_command);
    }
}

void CAtlEditResponderShl::_AtlCursor(const CAtlCursor& answer)
{
    os::printf("%s:\n  AtlCursorResponse:   Id %08x Track %08x Object %08x Start %08x Pos %08x\n", m_command,
               answer.atlId, answer.trackId, answer.objectId, answer.objectStartTime, answer.cursorTime);
}

void CAtlEditResponderShl::_AtlEditResponse(const CAtlEditResponse& answer)
{
    os::printf("%s:\n  AtlEditStart: atl %08x.\n", m_command, answer.atlId);
}

}  // namespace mixer
