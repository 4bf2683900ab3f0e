/*
 * Copies a node's name into its fixed answer record and ends a dying responder's subscriptions.
 */
#include "mixer/recall/edit_lists/editor/atl_edit_responder.h"

#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/mix_description/tree/track_data_subscription.h"

#include <algorithm>

namespace mixer {

CAtlEditResponder::~CAtlEditResponder()
{
    CAdvancedTimeline::SubscriptionRegistry()->Unsubscribe(this);
}

void CTrackResponse::SetName(std::string_view text)
{
    // Text over 255 characters is cut, so the length fits its byte.
    const std::size_t length = std::min(text.size(), kMaxName);
    std::copy_n(text.begin(), length, name.begin());
    nameLength = static_cast<std::uint8_t>(length);
}

}  // namespace mixer
