#pragma once
// Delayed work on the main run loop, for the core's DelayPort.
#import <Foundation/Foundation.h>

#include <map>

#include "shell/webview/delay_port.h"

namespace vantoro::cocoa {

class CocoaDelayPort final : public DelayPort {
public:
    CocoaDelayPort() = default;
    ~CocoaDelayPort() override;  // cancels what has not run
    CocoaDelayPort(const CocoaDelayPort&) = delete;
    CocoaDelayPort& operator=(const CocoaDelayPort&) = delete;

    TaskId post_after(std::chrono::milliseconds delay, std::function<void()> task) override;
    void cancel(TaskId id) override;

private:
    TaskId last_ = 0;
    std::map<TaskId, NSTimer*> timers_;  // not yet fired
};

}  // namespace vantoro::cocoa
