#pragma once
// A fixed set of worker threads that run jobs in arrival order; joins on destruction.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vantoro {

class TaskPool {
public:
    explicit TaskPool(std::size_t threads);
    ~TaskPool();  // runs the jobs already queued, then joins (unless stopped before)
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // After a stop, jobs are dropped unrun.
    void spawn(std::function<void()> job);
    std::size_t size() const { return workers_.size(); }

    // For the end of the process: drops the jobs not yet started, waits at most `bound`
    // for the running ones, joins the workers that finished and leaves the rest behind
    // (a worker can be caught in a platform call that waits for a loop that no longer
    // runs). Returns how many were left behind; they stay sound after the pool is gone.
    std::size_t stop_within(std::chrono::milliseconds bound);

    // How many CPUs this process may run on, at least 2.
    static std::size_t default_size();

private:
    // Shared with the workers, so one left behind by a stop outlives the pool soundly.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;      // jobs or stopping
        std::condition_variable finished;  // a worker returned
        std::deque<std::function<void()>> jobs;
        bool stopping = false;
        bool dropping = false;  // stopped at the end of the process: queued jobs are not run
        std::vector<bool> done;
    };
    static void run(const std::shared_ptr<State>& state, std::size_t index);

    std::shared_ptr<State> state_;
    std::vector<std::thread> workers_;
};

// The process-wide pool for asynchronous work, created on first use.
TaskPool& async_task_pool();
// The process-wide pool if something has used it, else null (nothing to stop).
TaskPool* async_task_pool_if_created();

}  // namespace vantoro
