#include "support/task_pool.h"

#include <algorithm>

namespace vantoro {

TaskPool::TaskPool(std::size_t threads) {
    workers_.reserve(std::max<std::size_t>(threads, 1));
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) workers_.emplace_back([this] { run(); });
}

TaskPool::~TaskPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void TaskPool::spawn(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void TaskPool::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping and drained
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // A job answers its own errors; one that still throws must not take the worker with it.
        try {
            job();
        } catch (...) {
        }
    }
}

std::size_t TaskPool::default_size() {
    return std::max<std::size_t>(std::thread::hardware_concurrency(), 2);
}

TaskPool& async_task_pool() {
    static TaskPool pool(TaskPool::default_size());
    return pool;
}

}  // namespace vantoro
