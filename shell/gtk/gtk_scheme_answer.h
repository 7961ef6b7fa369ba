#pragma once
// The requests of one URI scheme that WebKitGTK still holds, and the one way they are
// answered: bytes into a stream, the stream into a response. Main thread only, but for
// the responders it hands out.
#include <webkit/webkit.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "shell/scheme/live_requests.h"

namespace vantoro::gtk {

// What one scheme's requests did, for engine tests.
struct SchemeCounters {
    std::atomic<std::uint64_t> starts{0}, stops{0}, responses{0}, data{0}, finishes{0}, dropped{0};
};

// WebKitGTK has no stop callback: WebKit holds the one reference to a request until it is
// finished or stopped (load cancelled, web view gone), so the request being finalized
// while still live is the stop notice.
class SchemeRequests : public std::enable_shared_from_this<SchemeRequests> {
public:
    // `counters` may be null; it must outlive this record.
    explicit SchemeRequests(SchemeCounters* counters = nullptr);
    ~SchemeRequests();
    SchemeRequests(const SchemeRequests&) = delete;
    SchemeRequests& operator=(const SchemeRequests&) = delete;

    // The request's token: live until answered, stopped or its web view goes.
    LiveRequests::Id start(WebKitURISchemeRequest* request);
    // Answers the token from any thread: at once on the main context, from elsewhere
    // through it (the first answer of a burst wakes it once).
    SchemeResponder responder(LiveRequests::Id id);
    // Main thread.
    void answer(LiveRequests::Id id, SchemeAnswer answer);

private:
    struct Pending {
        SchemeRequests* owner;
        LiveRequests::Id id;
        WebKitURISchemeRequest* request;  // valid while this entry exists (weak reference)
    };
    static void on_request_gone(gpointer data, GObject*);
    static void on_view_gone(gpointer data, GObject* view);
    void deliver_posted();
    void post(LiveRequests::Id id, SchemeAnswer answer);
    void count(std::atomic<std::uint64_t> SchemeCounters::*field) {
        if (counters_) ++(counters_->*field);
    }

    SchemeCounters* counters_;
    LiveRequests live_;
    std::unordered_map<LiveRequests::Id, std::unique_ptr<Pending>> pending_;
    std::unordered_set<WebKitWebView*> views_;
    std::mutex posted_mutex_;
    std::vector<std::pair<LiveRequests::Id, SchemeAnswer>> posted_;
};

}  // namespace vantoro::gtk
