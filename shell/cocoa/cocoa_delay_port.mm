// Translates the core's delayed work into NSTimers on the main run loop.
#import "shell/cocoa/cocoa_delay_port.h"

#include <memory>
#include <utility>

namespace vantoro::cocoa {

CocoaDelayPort::~CocoaDelayPort() {
    for (auto& entry : timers_) [entry.second invalidate];
}

DelayPort::TaskId CocoaDelayPort::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
    const TaskId id = ++last_;
    auto work = std::make_shared<std::function<void()>>(std::move(task));
    std::map<TaskId, NSTimer*>* timers = &timers_;
    // An invalidated timer never fires, so the block never outlives the port.
    NSTimer* timer = [NSTimer scheduledTimerWithTimeInterval:NSTimeInterval(delay.count()) / 1000.0
                                                     repeats:NO
                                                       block:^(NSTimer*) {
                                                         // Forgotten first: the work may post again, or free the port.
                                                         timers->erase(id);
                                                         (*work)();
                                                       }];
    timers_[id] = timer;
    return id;
}

void CocoaDelayPort::cancel(TaskId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    [it->second invalidate];
    timers_.erase(it);
}

}  // namespace vantoro::cocoa
