#pragma once
// A fixed set of worker threads that run jobs in arrival order; joins on destruction.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vantoro {

class TaskPool {
public:
    explicit TaskPool(std::size_t threads);
    ~TaskPool();  // runs the jobs already queued, then joins
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void spawn(std::function<void()> job);
    std::size_t size() const { return workers_.size(); }

    // The machine's thread count, at least 2.
    static std::size_t default_size();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// The process-wide pool for asynchronous work, created on first use.
TaskPool& async_task_pool();

}  // namespace vantoro
