#pragma once
// What the core asks of a platform to run work later on the main loop.
#include <chrono>
#include <cstdint>
#include <functional>

namespace vantoro {

class DelayPort {
public:
    using TaskId = std::uint64_t;  // never 0

    virtual ~DelayPort() = default;
    // Runs `task` once on the main loop after `delay`.
    virtual TaskId post_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    // A task that has run or was cancelled is ignored.
    virtual void cancel(TaskId id) = 0;
};

}  // namespace vantoro
