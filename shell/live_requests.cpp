/*
 * Keeps a table of request ids with the web view each belongs to, and sends a response only while
 * its id is still in that table. Removing an id is therefore what cancels its answer. The lock is
 * released after each check, so deliver holds none while it calls the target.
 */
#include "shell/live_requests.h"

namespace vantoro {

LiveRequests::Id LiveRequests::start(ViewId view) {
    std::lock_guard lock(mutex_);
    Id id = next_++;
    live_.emplace(id, view);
    return id;
}

void LiveRequests::stop(Id id) {
    std::lock_guard lock(mutex_);
    live_.erase(id);
}

// Takes no lock here, because stop locks the same non-recursive mutex.
void LiveRequests::finish(Id id) { stop(id); }

void LiveRequests::view_gone(ViewId view) {
    std::lock_guard lock(mutex_);
    // With entries 1:A, 2:B and 3:A, losing view A leaves only request 2.
    std::erase_if(live_, [view](const auto& entry) { return entry.second == view; });
}

bool LiveRequests::is_live(Id id) const {
    std::lock_guard lock(mutex_);
    return live_.contains(id);
}

std::size_t LiveRequests::live_count() const {
    std::lock_guard lock(mutex_);
    return live_.size();
}

Delivery deliver(LiveRequests& live, LiveRequests::Id id, const SchemeResponse& response,
                 DeliveryTarget& target) {
    if (!live.is_live(id)) return Delivery::Dropped;
    return deliver(live, id, response, delivery_headers(response), target);
}

Delivery deliver(LiveRequests& live, LiveRequests::Id id, const SchemeResponse& response,
                 const HeaderList& headers, DeliveryTarget& target) {
    if (!live.is_live(id)) return Delivery::Dropped;
    target.send_response(response.status, headers);
    // A stop can arrive during the previous call, so the id is looked up again.
    if (!live.is_live(id)) return Delivery::Dropped;
    target.send_data(response.body);
    if (!live.is_live(id)) return Delivery::Dropped;
    target.finish();
    live.finish(id);
    return Delivery::Delivered;
}

}  // namespace vantoro
