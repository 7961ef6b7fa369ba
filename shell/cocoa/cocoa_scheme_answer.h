#pragma once
// The tasks of one URL scheme that a WKWebView still holds, and the one way they are
// answered: status and headers into a response, bytes into data, then finish.
#import <WebKit/WebKit.h>

#include <memory>
#include <mutex>
#include <unordered_map>

#include "shell/scheme/live_requests.h"

namespace vantoro::cocoa {

// Shared with the answers in flight, so one arriving after its handler is gone finds
// sound state.
class SchemeTasks : public std::enable_shared_from_this<SchemeTasks> {
public:
    // Start and stop notices arrive on the main thread.
    LiveRequests::Id start(id<WKURLSchemeTask> task, WKWebView* webView);
    void stop(id<WKURLSchemeTask> task);
    // Every task of that web view stops; later answers are dropped.
    void view_gone(WKWebView* webView);

    // Answers the task on the thread that calls it, checking before each call that the
    // task is still live. A stop can still land between a check and its call, as the task
    // hands the call over to the main thread; WebKit then raises, and that answer is
    // dropped as well.
    SchemeResponder responder(LiveRequests::Id token, id<WKURLSchemeTask> task);

private:
    void answer(LiveRequests::Id token, id<WKURLSchemeTask> task, NSURL* url, SchemeAnswer answer);

    LiveRequests live_;
    std::mutex mutex_;  // guards tasks_
    std::unordered_map<const void*, LiveRequests::Id> tasks_;
};

}  // namespace vantoro::cocoa
