/*
 * Keeps one pending time window per subscription and turns it into one track-data request. Edits
 * reach the registry's Send, whose Mark climbs from the edited node and widens the window of each
 * matching subscription. SendSubscriptions later asks for the pending windows and resets them, so
 * several edits between two sends cost a subscriber one request. Subscriptions are matched by ids
 * and responder, except in Forget, which goes by the timeline pointer.
 */
#include "mixer/recall/mix_description/tree/track_data_subscription.h"

#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/editor/atl_edit_responder.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/recall/sequences/tracks/track_data_response.h"

#include <algorithm>

namespace mixer {
namespace {

// Has to equal the size of m_subscriber, since Subscribe is handed that buffer with this length.
constexpr int kAddressLength = 4;
// The plain track-data request: no change of subscription.
constexpr std::uint8_t kPlainRequest = 0;

}  // namespace

CTrackDataSubscription::CTrackDataSubscription(std::uint32_t atlId, std::uint32_t trackId,
                                               CAdvancedTimeline* timeline, const CMixDescrPtr& cursor,
                                               CAtlEditResponder* responder)
    : m_atlId(atlId), m_trackId(trackId), m_timeline(timeline), m_cursor(cursor), m_responder(responder)
{
    // The result decides whether the registry keeps the object: one that is not subscribed is
    // dropped before it enters the list.
    m_subscribed = CAtlEditResponder::Subscribe(responder, m_subscriber.data(), kAddressLength);
}

void CTrackDataSubscription::Send()
{
    Widen(0, kTrackEnd);
}

void CTrackDataSubscription::Send(const CTrackDataResponse& response)
{
    Widen(response.Start(), response.End());
}

void CTrackDataSubscription::Widen(std::uint32_t s, std::uint32_t e)
{
    // All in unsigned 32 bits: a window of a later change keeps the width of the pending one behind it.
    std::uint32_t width = m_end - m_start;
    // An idle end means that the change has no window, so what is pending stays as it is.
    if (s == kIdle || e == kIdle) {
        return;
    }
    if (m_start == kIdle && m_end == kIdle) {
        m_start = s;
        m_end = e;
        return;
    }
    // A change wholly after the pending window only stretches it: 10..20 with 30..40 gives 10 + 0
    // + 40 - 10, so 10..40.
    if (s > m_end) {
        width = 0;
        s = m_start;
    }
    // A change wholly before adds its own width to the old end: 30..40 with 10..20 gives 10 + 10 +
    // 40 - 10, so 10..50.
    if (e < m_start) {
        width = e - s;
        e = m_end;
    }
    if (s < m_start) {
        m_start = s;
    }
    // Overlapping windows add their widths: 10..20 with 15..25 gives 10 + 10 + 25 - 15, so 10..30.
    // kTrackEnd is a marker, not a time, and stays out of the sum.
    if (e != kTrackEnd) {
        e = m_start + width + e - s;
    }
    if (e > m_end) {
        m_end = e;
    }
}

void CTrackDataSubscriptionRegistry::Subscribe(std::uint32_t atlId, std::uint32_t trackId,
                                               CAdvancedTimeline* timeline, const CMixDescrPtr& cursor,
                                               CAtlEditResponder* responder)
{
    auto subscription = std::make_unique<CTrackDataSubscription>(atlId, trackId, timeline, cursor, responder);
    if (subscription->Subscribed()) {
        m_subscriptions.push_back(std::move(subscription));
    }
}

bool CTrackDataSubscriptionRegistry::Unsubscribe(std::uint32_t atlId, std::uint32_t trackId,
                                                 CAdvancedTimeline* /*timeline*/,
                                                 const CMixDescrPtr& /*cursor*/, CAtlEditResponder* responder)
{
    // Subscribe does not look for duplicates, so a track subscribed twice needs two calls to be
    // rid of both.
    const auto found =
        std::find_if(m_subscriptions.begin(), m_subscriptions.end(), [&](const auto& subscription) {
            return subscription->AtlId() == atlId && subscription->TrackId() == trackId &&
                   subscription->Responder() == responder;
        });
    if (found != m_subscriptions.end()) {
        m_subscriptions.erase(found);
    }
    return true;
}

bool CTrackDataSubscriptionRegistry::Unsubscribe(std::uint32_t atlId, CAdvancedTimeline* /*timeline*/,
                                                 CAtlEditResponder* responder)
{
    std::erase_if(m_subscriptions, [&](const auto& subscription) {
        return subscription->AtlId() == atlId && subscription->Responder() == responder;
    });
    return true;
}

void CTrackDataSubscriptionRegistry::Unsubscribe(const CAtlEditResponder* responder)
{
    std::erase_if(m_subscriptions,
                  [responder](const auto& subscription) { return subscription->Responder() == responder; });
}

void CTrackDataSubscriptionRegistry::Forget(const CAdvancedTimeline* timeline)
{
    std::erase_if(m_subscriptions,
                  [timeline](const auto& subscription) { return subscription->Timeline() == timeline; });
}

void CTrackDataSubscriptionRegistry::Mark(std::uint32_t atlId, const CMixDescrPtr& cursor,
                                          const CTrackDataResponse* response)
{
    CMixDescrPtr up(cursor);
    while (const CMixDescrNode* node = *up) {
        if (node->Subscriptions(true, false) != 0) {
            for (const auto& subscription : m_subscriptions) {
                if (subscription->AtlId() != atlId || subscription->TrackId() != node->TrackId()) {
                    continue;
                }
                response == nullptr ? subscription->Send() : subscription->Send(*response);
            }
        }
        // The climb goes on only while the node counts subscriptions above it, which spares
        // unsubscribed trees the walk to the root.
        if (node->Subscriptions(false, true) == 0) {
            return;
        }
        up.Up();
    }
}

void CTrackDataSubscriptionRegistry::Send(std::uint32_t atlId, const CMixDescrPtr& cursor)
{
    Mark(atlId, cursor, nullptr);
}

void CTrackDataSubscriptionRegistry::Send(std::uint32_t atlId, const CMixDescrPtr& cursor,
                                          const CTrackDataResponse& response)
{
    Mark(atlId, cursor, &response);
}

void CTrackDataSubscriptionRegistry::SendSubscriptions()
{
    // Nothing called in this loop may add or remove subscriptions, as that would invalidate the
    // iteration.
    for (const auto& subscription : m_subscriptions) {
        if (subscription->Start() == CTrackDataSubscription::kIdle) {
            continue;
        }
        CAtlEditResponder* responder = subscription->Responder();
        if (CAtlEditResponder::Feedback(responder, subscription->Subscriber(), kAddressLength)) {
            // The request takes kIdle as the end of a whole-track window, so the internal marker
            // is translated here.
            const std::uint32_t end = subscription->End() == CTrackDataSubscription::kTrackEnd
                                          ? CTrackDataSubscription::kIdle
                                          : subscription->End();
            CAdvancedTimeline::_TrackDataRequest(
                subscription->AtlId(), subscription->TrackId(), kPlainRequest, CTrackDataSubscription::kIdle,
                CTrackDataSubscription::kIdle, subscription->Start(), end, responder);
            CAtlEditResponder::Feedback(responder, nullptr, 0);
        }
        // Reset even when Feedback refuses the address: that window is dropped, not retried at the
        // next send.
        subscription->Idle();
    }
}

}  // namespace mixer
