#include "support/task_pool.h"

#include <algorithm>
#include <atomic>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vantoro {

TaskPool::TaskPool(std::size_t threads) : state_(std::make_shared<State>()) {
    const std::size_t n = std::max<std::size_t>(threads, 1);
    state_->done.assign(n, false);
    workers_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) workers_.emplace_back([state = state_, i] { run(state, i); });
}

TaskPool::~TaskPool() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
}

void TaskPool::spawn(std::function<void()> job) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->dropping) return;
        state_->jobs.push_back(std::move(job));
    }
    state_->wake.notify_one();
}

std::size_t TaskPool::stop_within(std::chrono::milliseconds bound) {
    std::deque<std::function<void()>> dropped;
    std::vector<bool> done;
    {
        std::unique_lock lock(state_->mutex);
        state_->stopping = true;
        state_->dropping = true;
        dropped.swap(state_->jobs);
        state_->wake.notify_all();
        state_->finished.wait_for(lock, bound, [this] {
            return std::all_of(state_->done.begin(), state_->done.end(), [](bool d) { return d; });
        });
        done = state_->done;
    }
    std::size_t left = 0;
    for (std::size_t i = 0; i < workers_.size(); ++i) {
        if (!workers_[i].joinable()) continue;
        if (done[i]) {
            workers_[i].join();
        } else {
            workers_[i].detach();
            ++left;
        }
    }
    return left;  // the dropped jobs are destroyed here, outside the lock
}

void TaskPool::run(const std::shared_ptr<State>& state, std::size_t index) {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
            if (state->jobs.empty()) {  // stopping and drained
                state->done[index] = true;
                state->finished.notify_all();
                return;
            }
            job = std::move(state->jobs.front());
            state->jobs.pop_front();
        }
        // A job answers its own errors; one that still throws must not take the worker with it.
        try {
            job();
        } catch (...) {
        }
    }
}

std::size_t TaskPool::default_size() {
    std::size_t cpus = std::thread::hardware_concurrency();
#if defined(__linux__)
    // A container or taskset can leave the process fewer CPUs than the machine has; more
    // workers than those only crowd out the main thread that delivers their answers.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cpus = static_cast<std::size_t>(CPU_COUNT(&allowed));
#endif
    return std::max<std::size_t>(cpus, 2);
}

namespace {
std::atomic<TaskPool*> g_async_pool{nullptr};
}

TaskPool& async_task_pool() {
    static TaskPool pool(TaskPool::default_size());
    g_async_pool.store(&pool, std::memory_order_release);
    return pool;
}

TaskPool* async_task_pool_if_created() { return g_async_pool.load(std::memory_order_acquire); }

}  // namespace vantoro
