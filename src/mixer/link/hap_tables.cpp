/*
 * Keeps what the link must remember between a message and its answer. A session number is reserved
 * and a request stored before the request is sent; pieces of a long answer are stored as they
 * arrive. When the answer comes, its id, without the reply bit, takes out both the request and the
 * pieces. These classes take no lock, so the order of calls is up to the link.
 */
#include "mixer/link/hap_tables.h"

#include <algorithm>

#include "platform/io/console.h"

namespace mixer {

std::uint8_t SessionReferences::InsertReference(std::uint16_t application, std::string_view configurationName,
                                                ByteSpan ports)
{
    // With 1 and 3 taken the answer is 2; with all 19 taken it is kNoSession.
    for (std::uint8_t session = 1; session <= kHighestReference; ++session) {
        if (!m_entries[session]) {
            m_entries[session] =
                Entry{application, std::string(configurationName), {ports.begin(), ports.end()}, {}};
            return session;
        }
    }
    return kNoSession;
}

SessionReferences::Entry* SessionReferences::SearchForReference(std::uint8_t session)
{
    // The range test comes first because a number from the framework can be up to 255, while the
    // table has 20 places. 0 gives null, as its place is never filled.
    return session <= kHighestReference && m_entries[session] ? &*m_entries[session] : nullptr;
}

bool SessionReferences::DeleteReference(std::uint8_t session)
{
    if (SearchForReference(session) == nullptr) {
        return false;
    }
    m_entries[session].reset();
    return true;
}

void SessionReferences::ForgetOwner(const HapClient* owner)
{
    for (std::optional<Entry>& entry : m_entries) {
        if (entry && entry->route.owner == owner) {
            entry->route = {};
        }
    }
}

void SessionReferences::Show() const
{
    os::printf("\nsession appl callback  name                           ports");
    for (int session = 1; session <= kHighestReference; ++session) {
        const std::optional<Entry>& entry = m_entries[static_cast<std::size_t>(session)];
        if (!entry) {
            os::printf("\n%7d %4s %8s  none", session, "-", "-");
            continue;
        }
        os::printf("\n%7d %4d %#8x  %-30s", session, entry->application, entry->route.callbackType,
                   entry->configurationName.c_str());
        for (const std::uint8_t port : entry->ports) {
            os::printf(" %d", port);
        }
    }
    os::printf("\n");
}

void PendingRequests::SetMsgID(const Request& request)
{
    if (m_requests.size() < kCapacity) {
        m_requests.push_back(request);
    }
}

std::optional<PendingRequests::Request> PendingRequests::GetPosMsgID(std::uint32_t id)
{
    const auto found = std::ranges::find(m_requests, WithoutReplyBit(id), &Request::id);
    if (found == m_requests.end()) {
        return std::nullopt;
    }
    // Copied before the erase, which ends the iterator's life. A second answer with the same id
    // then finds nothing.
    const Request request = *found;
    m_requests.erase(found);
    return request;
}

void PendingRequests::Cancel(const HapRoute& route)
{
    // Requests are matched by owner and callback type, so two waiting requests with the same route
    // both go.
    std::erase_if(m_requests, [&route](const Request& request) { return request.route == route; });
}

void PendingRequests::ForgetOwner(const HapClient* owner)
{
    std::erase_if(m_requests, [owner](const Request& request) { return request.route.owner == owner; });
}

void SegmentRing::SetMsgBlock(const wire::HapView& segment)
{
    if (m_segments.size() == kSlots) {
        m_segments.pop_front();
    }
    m_segments.push_back({WithoutReplyBit(segment.header.id),
                          segment.header.segment,
                          {segment.params.begin(), segment.params.end()}});
}

std::vector<std::uint8_t> SegmentRing::GetMsgBlock(const wire::HapView& answer)
{
    const std::uint32_t id = WithoutReplyBit(answer.header.id);
    std::vector<std::uint8_t> block(answer.params.begin(), answer.params.end());
    // With pieces 2 and 4 stored, the block is the answer plus piece 2; the loop stops at 3, and
    // the erase below discards 4 as well.
    for (int number = kFirstExtraSegment;; ++number) {
        const auto next = std::ranges::find_if(m_segments, [id, number](const Segment& segment) {
            return segment.id == id && segment.number == number;
        });
        if (next == m_segments.end()) {
            break;
        }
        block.insert(block.end(), next->data.begin(), next->data.end());
    }
    std::erase_if(m_segments, [id](const Segment& segment) { return segment.id == id; });
    return block;
}

}  // namespace mixer
