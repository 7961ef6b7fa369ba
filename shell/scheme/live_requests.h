#pragma once
// Which scheme requests may still be answered, and the delivery that checks it.
// A request is live from its start notice until it is finished, stopped, or its web view
// goes away; an answer for anything else is dropped without a trace.
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "shell/scheme/scheme_answer.h"

namespace vantoro {

class LiveRequests {
public:
    using Id = std::uint64_t;
    using ViewId = std::uintptr_t;

    LiveRequests();
    ~LiveRequests();
    LiveRequests(const LiveRequests&) = delete;
    LiveRequests& operator=(const LiveRequests&) = delete;

    Id start(ViewId view);
    void stop(Id id);
    void finish(Id id);
    void view_gone(ViewId view);  // every request of that view stops
    bool is_live(Id id) const;
    std::size_t live_count() const;

    // The process is ending: in every table of the process every web view is gone, and
    // requests that start later are never live.
    static void every_view_gone();

private:
    mutable std::mutex mutex_;
    std::unordered_map<Id, ViewId> live_;
    Id next_ = 1;
    bool ended_ = false;
};

// The platform calls that answer one request: response, data and finish in this order,
// or the one network failure.
class DeliveryTarget {
public:
    virtual ~DeliveryTarget() = default;
    virtual void send_response(std::uint16_t status, const HeaderList& headers) = 0;
    virtual void send_data(std::string body) = 0;
    virtual void finish() = 0;
    virtual void fail() = 0;
};

enum class Delivery { Delivered, Dropped };

// Answers a live request: liveness is checked before each platform call, and the last
// one ends the request's live state.
Delivery deliver(LiveRequests& live, LiveRequests::Id id, SchemeAnswer answer, DeliveryTarget& target);

}  // namespace vantoro
