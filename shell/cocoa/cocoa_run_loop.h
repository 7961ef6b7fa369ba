#pragma once
// The main run loop's batch observers and the wake-up source that runs work posted from
// other threads on the main thread, in arrival order.
#import <CoreFoundation/CoreFoundation.h>

#include <functional>
#include <memory>

namespace vantoro::cocoa {

// Hands work to the main thread from any thread; work posted after the loop hooks are
// gone is dropped.
using Poster = std::function<void(std::function<void()> work)>;

class RunLoopHooks {
public:
    // batch_begins runs after the loop wakes, before all other observers; batch_ends
    // before it sleeps or exits, after all other observers.
    RunLoopHooks(std::function<void()> batch_begins, std::function<void()> batch_ends);
    ~RunLoopHooks();
    RunLoopHooks(const RunLoopHooks&) = delete;
    RunLoopHooks& operator=(const RunLoopHooks&) = delete;

    Poster poster() const;

    struct Queue;

private:
    static void on_activity(CFRunLoopObserverRef observer, CFRunLoopActivity activity, void* info);

    std::function<void()> batch_begins_;
    std::function<void()> batch_ends_;
    CFRunLoopRef main_ = nullptr;
    CFRunLoopObserverRef begin_observer_ = nullptr;
    CFRunLoopObserverRef end_observer_ = nullptr;
    std::shared_ptr<Queue> queue_;
};

}  // namespace vantoro::cocoa
