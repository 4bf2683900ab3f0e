// The bookkeeping of the framework link: the session numbers in use, the requests that wait for an answer,
// and the pieces of answers that come in segments. None of it makes a platform call, so no task sees it
// half-done.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mixer/link/hap_client.h"
#include "wire/host_message.h"

namespace mixer {

class SessionReferences
{
public:
    static constexpr std::uint8_t kHighestReference = 19;

    struct Entry
    {
        std::uint16_t application = 0;
        std::string configurationName;
        std::vector<std::uint8_t> ports;
        HapRoute route;  // of the session's data
    };

    // The lowest free number, or kNoSession.
    std::uint8_t InsertReference(std::uint16_t application, std::string_view configurationName,
                                 ByteSpan ports);
    Entry* SearchForReference(std::uint8_t session);

    // False when the number was not in use.
    bool DeleteReference(std::uint8_t session);

    void ForgetOwner(const HapClient* owner);
    void Show() const;

private:
    std::array<std::optional<Entry>, kHighestReference + 1> m_entries;  // by session number; 0 is never used
};

class PendingRequests
{
public:
    static constexpr std::size_t kCapacity = 49;

    struct Request
    {
        std::uint32_t id = 0;
        wire::HapCode code = wire::HapCode::None;
        std::uint8_t session = kNoSession;  // the one that the request is about
        HapRoute route;
    };

    // With the table full the request is not kept, and its answer will be dropped.
    void SetMsgID(const Request& request);

    // Takes the request that an answer with this id is for out of the table.
    std::optional<Request> GetPosMsgID(std::uint32_t id);

    void Cancel(const HapRoute& route);
    void ForgetOwner(const HapClient* owner);

private:
    std::vector<Request> m_requests;
};

// The framework sends the pieces of a long answer highest first, and the answer itself last.
class SegmentRing
{
public:
    static constexpr std::uint8_t kFirstExtraSegment = 2;
    static constexpr std::size_t kSlots = 20;

    // Overwrites the oldest piece when every slot is taken.
    void SetMsgBlock(const wire::HapView& segment);

    // The answer's own parameters and the stored pieces behind them, up to the first one that is missing.
    std::vector<std::uint8_t> GetMsgBlock(const wire::HapView& answer);

private:
    struct Segment
    {
        std::uint32_t id = 0;
        std::uint8_t number = 0;
        std::vector<std::uint8_t> data;
    };

    std::deque<Segment> m_segments;
};

// Ids are compared, and sent by the application, without the bit that marks an answer.
constexpr std::uint32_t WithoutReplyBit(std::uint32_t id)
{
    return id & ~wire::kHapIdReply;
}

}  // namespace mixer
