/*
 * Keeps the ids of requests that may still be answered and checks them around platform calls. Each
 * table registers itself in a process-wide set, so one call can empty them all at shutdown.
 * Delivery holds no lock while it calls the target.
 */
#include "shell/scheme/live_requests.h"

#include <unordered_set>

namespace vantoro {

namespace {
// Every table of the process. Never destroyed: tables may outlive static destruction.
struct Tables {
    std::mutex mutex;
    std::unordered_set<LiveRequests*> all;
};
Tables& tables() {
    static Tables* t = new Tables;
    return *t;
}
}  // namespace

LiveRequests::LiveRequests() {
    std::lock_guard lock(tables().mutex);
    tables().all.insert(this);
}

// Waits while every_view_gone runs, so that loop never locks a table whose members are already
// destroyed.
LiveRequests::~LiveRequests() {
    std::lock_guard lock(tables().mutex);
    tables().all.erase(this);
}

// Lock order is the set's mutex, then a table's; taking them the other way round could deadlock.
void LiveRequests::every_view_gone() {
    std::lock_guard lock(tables().mutex);
    for (LiveRequests* table : tables().all) {
        std::lock_guard table_lock(table->mutex_);
        table->live_.clear();
        table->ended_ = true;
    }
}

LiveRequests::Id LiveRequests::start(ViewId view) {
    std::lock_guard lock(mutex_);
    Id id = next_++;
    // After the end the caller still gets a fresh id, but is_live is false for it.
    if (!ended_) live_.emplace(id, view);
    return id;
}

void LiveRequests::stop(Id id) {
    std::lock_guard lock(mutex_);
    live_.erase(id);
}

void LiveRequests::finish(Id id) { stop(id); }

void LiveRequests::view_gone(ViewId view) {
    std::lock_guard lock(mutex_);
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

Delivery deliver(LiveRequests& live, LiveRequests::Id id, SchemeAnswer answer, DeliveryTarget& target) {
    if (!live.is_live(id)) return Delivery::Dropped;
    if (answer.network_failure) {
        target.fail();
        live.finish(id);
        return Delivery::Delivered;
    }
    target.send_response(answer.status, answer.headers);
    // The platform call may have stopped the request; Dropped can therefore follow a response
    // already sent.
    if (!live.is_live(id)) return Delivery::Dropped;
    target.send_data(std::move(answer.body));
    if (!live.is_live(id)) return Delivery::Dropped;
    target.finish();
    live.finish(id);
    return Delivery::Delivered;
}

}  // namespace vantoro
