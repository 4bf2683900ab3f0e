// Panels that show the elements of an advanced timeline's track subscribe to its data once and are sent the
// changed part after every edit. A subscription remembers the timeline, the track and the responder that
// serves the subscriber, and collects the time window changed since the last send; the registry holds them
// all in the order they came. Edits mark (Send), the edit-list editor's task sends what is marked once it has
// served its requests. No lock: the editor serves one request at a time under the video lock.
#pragma once

#include "mixer/base/containers/static_node.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace mixer {

class CAdvancedTimeline;
class CAtlEditResponder;
class CTrackDataResponse;

class CTrackDataSubscription : public CStaticNode
{
public:
    // Nothing is pending at either end; a whole-track mark ends at kTrackEnd.
    static constexpr std::uint32_t kIdle = 0xFFFFFFFF;
    static constexpr std::uint32_t kTrackEnd = 0xFFFFFFFE;

    CTrackDataSubscription(std::uint32_t atlId, std::uint32_t trackId, CAdvancedTimeline* timeline,
                           const CMixDescrPtr& cursor, CAtlEditResponder* responder);

    // The whole track changed.
    void Send();
    // The response's window changed: the pending window grows to cover it.
    void Send(const CTrackDataResponse& response);
    // The same with the window given.
    void Widen(std::uint32_t start, std::uint32_t end);

    std::uint32_t AtlId() const { return m_atlId; }
    std::uint32_t TrackId() const { return m_trackId; }
    CAdvancedTimeline* Timeline() const { return m_timeline; }
    CAtlEditResponder* Responder() const { return m_responder; }
    bool Subscribed() const { return m_subscribed; }
    std::uint32_t Start() const { return m_start; }
    std::uint32_t End() const { return m_end; }
    std::uint8_t* Subscriber() { return m_subscriber.data(); }
    void Idle() { m_start = m_end = kIdle; }

private:
    std::uint32_t m_atlId = 0;
    std::uint32_t m_trackId = 0;
    CAdvancedTimeline* m_timeline = nullptr;
    CMixDescrPtr m_cursor;
    CAtlEditResponder* m_responder = nullptr;
    std::array<std::uint8_t, 4> m_subscriber{};
    bool m_subscribed = false;
    std::uint32_t m_start = kIdle;
    std::uint32_t m_end = kIdle;
};

class CTrackDataSubscriptionRegistry
{
public:
    // A responder that gives no subscriber address makes no subscription.
    void Subscribe(std::uint32_t atlId, std::uint32_t trackId, CAdvancedTimeline* timeline,
                   const CMixDescrPtr& cursor, CAtlEditResponder* responder);
    // The first subscription of that track and responder; true whether there was one or not.
    bool Unsubscribe(std::uint32_t atlId, std::uint32_t trackId, CAdvancedTimeline* timeline,
                     const CMixDescrPtr& cursor, CAtlEditResponder* responder);
    // Every subscription of the responder to that timeline.
    bool Unsubscribe(std::uint32_t atlId, CAdvancedTimeline* timeline, CAtlEditResponder* responder);
    // Every subscription that the responder serves, when it goes away.
    void Unsubscribe(const CAtlEditResponder* responder);
    // Every subscription to the timeline, when it goes away: nothing could mark them any more, and a panel
    // that subscribes to each new timeline would otherwise leave one more behind each time.
    void Forget(const CAdvancedTimeline* timeline);
    // Marks whole tracks for the subscriptions of the node at `cursor` and of its subscribed ancestors.
    void Send(std::uint32_t atlId, const CMixDescrPtr& cursor);
    // The same with the window of the change.
    void Send(std::uint32_t atlId, const CMixDescrPtr& cursor, const CTrackDataResponse& response);
    // Sends every pending window to its subscriber; afterwards nothing is pending.
    void SendSubscriptions();

    const std::vector<std::unique_ptr<CTrackDataSubscription>>& Subscriptions() const
    {
        return m_subscriptions;
    }

private:
    void Mark(std::uint32_t atlId, const CMixDescrPtr& cursor, const CTrackDataResponse* response);

    std::vector<std::unique_ptr<CTrackDataSubscription>> m_subscriptions;
};

}  // namespace mixer
