#pragma once
// Which app-scheme requests may still be answered, and the delivery that checks it.
// A request is live from its start notice until it is finished, stopped, or its web view
// goes away; an answer for anything else is dropped without a trace.
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <unordered_map>
#include <utility>

#include "shell/app_scheme.h"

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

// The three platform calls that answer one request, in this order.
class DeliveryTarget {
public:
    virtual ~DeliveryTarget() = default;
    virtual void send_response(std::uint16_t status, const HeaderList& headers) = 0;
    virtual void send_data(std::span<const std::uint8_t> body) = 0;
    virtual void finish() = 0;
};

enum class Delivery { Delivered, Dropped };

// Answers a live request: liveness is checked before each of the three calls, and
// finishing ends the request's live state.
Delivery deliver(LiveRequests& live, LiveRequests::Id id, const SchemeResponse& response,
                 DeliveryTarget& target);
// The same with a header dictionary given as is (the 404 of an unrepresentable request has none).
Delivery deliver(LiveRequests& live, LiveRequests::Id id, const SchemeResponse& response,
                 const HeaderList& headers, DeliveryTarget& target);

// A one-shot callable that takes the finished response; callable from any thread.
// Calling it consumes it; a second call (or a call on a moved-from one) does nothing.
class Responder {
public:
    Responder() = default;
    explicit Responder(std::function<void(SchemeResponse)> fn) : fn_(std::move(fn)) {}
    Responder(Responder&& other) noexcept : fn_(std::exchange(other.fn_, nullptr)) {}
    Responder& operator=(Responder&& other) noexcept {
        fn_ = std::exchange(other.fn_, nullptr);
        return *this;
    }
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    void operator()(SchemeResponse response) && {
        if (auto fn = std::exchange(fn_, nullptr)) fn(std::move(response));
    }

private:
    std::function<void(SchemeResponse)> fn_;
};

}  // namespace vantoro
