// Translates one SchemeAnswer into a WKURLSchemeTask's response, data and finish, only while it is live.
#import "shell/cocoa/cocoa_scheme_answer.h"

#include <string>

#include "shell/cocoa/cocoa_strings.h"

namespace vantoro::cocoa {
namespace {

// The calls that answer one task, made on the calling thread.
class TaskTarget final : public DeliveryTarget {
public:
    TaskTarget(id<WKURLSchemeTask> task, NSURL* url, bool& failed) : task_(task), url_(url), failed_(failed) {}

    void send_response(std::uint16_t status, const HeaderList& headers) override {
        NSMutableDictionary<NSString*, NSString*>* fields = [NSMutableDictionary dictionary];
        for (const auto& [name, value] : headers) fields[ns_string(name)] = ns_string(value);
        NSHTTPURLResponse* response = [[NSHTTPURLResponse alloc] initWithURL:url_
                                                                  statusCode:status
                                                                 HTTPVersion:ns_string(kHttpVersion)
                                                                headerFields:fields];
        if (!response) {  // a URL or header no response can carry: the page sees the task fail
            fail();
            failed_ = true;
            return;
        }
        call(^{
          [task_ didReceiveResponse:response];
        });
    }
    void send_data(std::string body) override {
        NSData* data = [NSData dataWithBytes:body.data() length:body.size()];
        call(^{
          [task_ didReceiveData:data];
        });
    }
    void finish() override {
        call(^{
          [task_ didFinish];
        });
    }
    void fail() override {
        // What the page sees when nothing answers at all.
        NSError* error = [NSError errorWithDomain:NSURLErrorDomain code:NSURLErrorCannotConnectToHost userInfo:nil];
        call(^{
          [task_ didFailWithError:error];
        });
    }

private:
    void call(void (^body)(void)) {
        if (failed_) return;
        @try {
            body();
        } @catch (NSException* stopped) {
            (void)stopped;
            failed_ = true;
        }
    }

    id<WKURLSchemeTask> task_;
    NSURL* url_;  // read on the main thread at the start notice
    bool& failed_;
};

}  // namespace

LiveRequests::Id SchemeTasks::start(id<WKURLSchemeTask> task, WKWebView* webView) {
    const LiveRequests::Id token = live_.start(reinterpret_cast<LiveRequests::ViewId>((__bridge const void*)webView));
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_[(__bridge const void*)task] = token;
    return token;
}

void SchemeTasks::stop(id<WKURLSchemeTask> task) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tasks_.find((__bridge const void*)task);
    if (it == tasks_.end()) return;
    live_.stop(it->second);
    tasks_.erase(it);
}

void SchemeTasks::view_gone(WKWebView* webView) {
    live_.view_gone(reinterpret_cast<LiveRequests::ViewId>((__bridge const void*)webView));
}

SchemeResponder SchemeTasks::responder(LiveRequests::Id token, id<WKURLSchemeTask> task) {
    NSURL* url = [[task request] URL];
    return SchemeResponder([tasks = shared_from_this(), token, task, url](SchemeAnswer answer) {
        tasks->answer(token, task, url, std::move(answer));
    });
}

void SchemeTasks::answer(LiveRequests::Id token, id<WKURLSchemeTask> task, NSURL* url, SchemeAnswer answer) {
    bool failed = false;
    TaskTarget target(task, url, failed);
    deliver(live_, token, std::move(answer), target);
    if (failed) live_.stop(token);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tasks_.find((__bridge const void*)task);
    if (it != tasks_.end() && it->second == token) tasks_.erase(it);
}

}  // namespace vantoro::cocoa
