// Translates the main run loop's activities into batches of native events, and posts into a run-loop source.
#include "shell/cocoa/cocoa_run_loop.h"

#include <climits>
#include <deque>
#include <mutex>

namespace vantoro::cocoa {

struct RunLoopHooks::Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> work;
    CFRunLoopRef loop = nullptr;        // null once the hooks are gone
    CFRunLoopSourceRef source = nullptr;

    // Runs on the main thread when the source fires: everything posted so far, in order.
    static void perform(void* info) {
        auto* q = static_cast<Queue*>(info);
        for (;;) {
            std::function<void()> next;
            {
                std::lock_guard<std::mutex> lock(q->mutex);
                if (q->work.empty() || !q->loop) return;
                next = std::move(q->work.front());
                q->work.pop_front();
            }
            next();
        }
    }
};

RunLoopHooks::RunLoopHooks(std::function<void()> batch_begins, std::function<void()> batch_ends)
    : batch_begins_(std::move(batch_begins)), batch_ends_(std::move(batch_ends)), queue_(std::make_shared<Queue>()) {
    main_ = CFRunLoopGetMain();
    CFRunLoopObserverContext context{0, this, nullptr, nullptr, nullptr};
    begin_observer_ = CFRunLoopObserverCreate(kCFAllocatorDefault, kCFRunLoopAfterWaiting, true, LONG_MIN,
                                              &RunLoopHooks::on_activity, &context);
    end_observer_ = CFRunLoopObserverCreate(kCFAllocatorDefault, kCFRunLoopBeforeWaiting | kCFRunLoopExit, true,
                                            LONG_MAX, &RunLoopHooks::on_activity, &context);
    CFRunLoopAddObserver(main_, begin_observer_, kCFRunLoopCommonModes);
    CFRunLoopAddObserver(main_, end_observer_, kCFRunLoopCommonModes);

    CFRunLoopSourceContext source_context{};
    source_context.info = queue_.get();
    source_context.perform = &Queue::perform;
    queue_->source = CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &source_context);
    queue_->loop = main_;
    CFRunLoopAddSource(main_, queue_->source, kCFRunLoopCommonModes);
}

RunLoopHooks::~RunLoopHooks() {
    CFRunLoopRemoveObserver(main_, begin_observer_, kCFRunLoopCommonModes);
    CFRunLoopRemoveObserver(main_, end_observer_, kCFRunLoopCommonModes);
    CFRelease(begin_observer_);
    CFRelease(end_observer_);
    CFRunLoopSourceRef source = nullptr;
    {
        std::lock_guard<std::mutex> lock(queue_->mutex);
        queue_->loop = nullptr;
        queue_->work.clear();
        source = queue_->source;
        queue_->source = nullptr;
    }
    CFRunLoopSourceInvalidate(source);
    CFRelease(source);
}

void RunLoopHooks::on_activity(CFRunLoopObserverRef, CFRunLoopActivity activity, void* info) {
    auto* self = static_cast<RunLoopHooks*>(info);
    if (activity == kCFRunLoopAfterWaiting) {
        if (self->batch_begins_) self->batch_begins_();
    } else if (self->batch_ends_) {
        self->batch_ends_();
    }
}

Poster RunLoopHooks::poster() const {
    std::weak_ptr<Queue> weak = queue_;
    return [weak](std::function<void()> work) {
        std::shared_ptr<Queue> q = weak.lock();
        if (!q) return;
        std::lock_guard<std::mutex> lock(q->mutex);
        if (!q->loop) return;
        q->work.push_back(std::move(work));
        CFRunLoopSourceSignal(q->source);
        CFRunLoopWakeUp(q->loop);
    };
}

}  // namespace vantoro::cocoa
