// How the tree and timeline operations of the edit-list editor answer: one record per kind of answer, handed
// to a responder. The editor's responder sends each record to the panel whose request it serves; the memory
// shell's prints it. Operations call the static forms, which drop every answer for a null responder, so an
// internal call passes null to stay silent. The records are built on the caller's stack; no lock.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace mixer {

class CTrackDataResponse;

// The error codes of the editor's error answer.
namespace AtlErrorCode {
constexpr std::uint32_t NoTimeline = 1;
constexpr std::uint32_t EditStartFailed = 2;
constexpr std::uint32_t EditStopRefused = 3;
constexpr std::uint32_t NoTrack = 4;
constexpr std::uint32_t NoParent = 5;
constexpr std::uint32_t NoChildren = 6;
constexpr std::uint32_t NoTrackData = 7;
constexpr std::uint32_t AddRefused = 8;  // also a subtree that would hold a reference to itself
constexpr std::uint32_t RemoveRefused = 9;
constexpr std::uint32_t WrongTransitionType = 10;
constexpr std::uint32_t UnknownTapeMotion = 11;
constexpr std::uint32_t UnknownTapePreset = 12;
}  // namespace AtlErrorCode

// One node of a tree as the editor reports it.
struct CTrackResponse
{
    static constexpr std::size_t kMaxName = 255;
    // From the track id to the end of the name, without the name.
    static constexpr std::size_t kFixedTrackData = 14;

    CTrackResponse(std::uint32_t tree, std::uint32_t track, std::uint32_t parent, std::uint16_t children,
                   std::uint8_t type, std::uint16_t trackOptions)
        : treeId(tree), trackId(track), parentId(parent), childCount(children), trackType(type),
          options(trackOptions)
    {
    }

    void SetName(std::string_view text);
    std::string_view Name() const { return {name.data(), nameLength}; }
    std::size_t SizeofTrackData() const { return kFixedTrackData + nameLength; }

    std::uint32_t treeId = 0;
    std::uint32_t trackId = 0;
    std::uint32_t parentId = 0;  // 0xFFFFFFFF for a root
    std::uint16_t childCount = 0;
    std::uint8_t trackType = 0;
    std::uint16_t options = 0;
    std::uint8_t nameLength = 0;
    std::array<char, kMaxName> name{};
};

struct CAtlError
{
    CAtlError(std::uint32_t first, std::uint32_t second, std::uint32_t third, std::uint32_t errorCode)
        : a(first), b(second), c(third), code(errorCode)
    {
    }

    std::uint32_t a = 0;  // the timeline or tree
    std::uint32_t b = 0;
    std::uint32_t c = 0;
    std::uint32_t code = 0;
};

struct CTrackDataResponseMsg
{
    CTrackDataResponseMsg(std::uint32_t atl, const CTrackDataResponse& data) : atlId(atl), response(data) {}

    std::uint32_t atlId = 0;
    const CTrackDataResponse& response;
};

// A track's cursor after an edit.
struct CAtlCursor
{
    CAtlCursor(std::uint32_t atl, std::uint32_t track, std::uint32_t object, std::uint32_t start,
               std::uint32_t cursor)
        : atlId(atl), trackId(track), objectId(object), objectStartTime(start), cursorTime(cursor)
    {
    }

    std::uint32_t atlId = 0;
    std::uint32_t trackId = 0;
    std::uint32_t objectId = 0;         // 0xFFFFFFFF when the cursor stands on no element
    std::uint32_t objectStartTime = 0;  // frames
    std::uint32_t cursorTime = 0;       // frames
};

// A new edit timeline and the memory register it edits.
struct CAtlEditResponse
{
    CAtlEditResponse(std::uint32_t atl, std::uint8_t memoCd, std::uint8_t memoCo, std::uint8_t memoReg)
        : atlId(atl), cd(memoCd), co(memoCo), reg(memoReg)
    {
    }

    std::uint32_t atlId = 0;
    std::uint8_t cd = 0;
    std::uint8_t co = 0;
    std::uint8_t reg = 0;
};

class CAtlEditResponder
{
public:
    // The subscriptions it served go with it: nothing is sent through a responder that is gone.
    virtual ~CAtlEditResponder();

    static void TrackResponse(CAtlEditResponder* responder, const CTrackResponse& answer)
    {
        if (responder != nullptr) {
            responder->_TrackResponse(answer);
        }
    }
    static void AtlError(CAtlEditResponder* responder, const CAtlError& answer)
    {
        if (responder != nullptr) {
            responder->_AtlError(answer);
        }
    }
    static void TrackDataResponse(CAtlEditResponder* responder, const CTrackDataResponseMsg& answer)
    {
        if (responder != nullptr) {
            responder->_TrackDataResponse(answer);
        }
    }
    static void TrackObjectDetailsResponse(CAtlEditResponder* responder, const CTrackDataResponseMsg& answer)
    {
        if (responder != nullptr) {
            responder->_TrackObjectDetailsResponse(answer);
        }
    }
    static void AtlCursor(CAtlEditResponder* responder, const CAtlCursor& answer)
    {
        if (responder != nullptr) {
            responder->_AtlCursor(answer);
        }
    }
    static void AtlEditResponse(CAtlEditResponder* responder, const CAtlEditResponse& answer)
    {
        if (responder != nullptr) {
            responder->_AtlEditResponse(answer);
        }
    }
    // Writes the requester's address, for a new subscription.
    static bool Subscribe(CAtlEditResponder* responder, std::uint8_t* address, int length)
    {
        return responder != nullptr && responder->_Subscribe(address, length);
    }
    // With an address: track data goes there until a call with null.
    static bool Feedback(CAtlEditResponder* responder, std::uint8_t* address, int length)
    {
        return responder != nullptr && responder->_Feedback(address, length);
    }

protected:
    virtual void _TrackResponse(const CTrackResponse& answer) = 0;
    virtual void _AtlError(const CAtlError& answer) = 0;
    virtual void _TrackDataResponse(const CTrackDataResponseMsg& answer) = 0;
    virtual void _TrackObjectDetailsResponse(const CTrackDataResponseMsg& answer) = 0;
    virtual void _AtlCursor(const CAtlCursor& answer) = 0;
    virtual void _AtlEditResponse(const CAtlEditResponse& answer) = 0;
    virtual bool _Subscribe(std::uint8_t* address, int length) = 0;
    virtual bool _Feedback(std::uint8_t* address, int length) = 0;
};

}  // namespace mixer
