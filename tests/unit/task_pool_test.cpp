#include "support/task_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vantoro {
namespace {

TEST(TaskPool, runs_jobs_in_arrival_order_and_drains_before_joining) {
    std::vector<int> order;
    {
        TaskPool pool(1);
        for (int i = 0; i < 50; ++i) pool.spawn([&order, i] { order.push_back(i); });
        pool.spawn([] { throw 1; });  // a throwing job does not stop the worker
        pool.spawn([&order] { order.push_back(50); });
    }
    ASSERT_EQ(order.size(), 51u);
    for (int i = 0; i <= 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_GE(TaskPool::default_size(), 2u);
}

#if defined(__linux__)
// Sized by the CPUs the process may use, as taskset or a container leaves them.
TEST(TaskPool, default_size_follows_the_cpus_the_process_may_run_on) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE && cpus.size() < 3; ++c)
        if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
    for (std::size_t k = 1; k <= cpus.size(); ++k) {
        cpu_set_t some;
        CPU_ZERO(&some);
        for (std::size_t i = 0; i < k; ++i) CPU_SET(cpus[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(TaskPool::default_size(), std::max<std::size_t>(k, 2)) << k << " CPUs allowed";
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
}
#endif

TEST(TaskPool, runs_jobs_concurrently) {
    TaskPool pool(4);
    std::atomic<int> inside{0};
    std::promise<void> all_in;
    std::mutex m;
    std::condition_variable cv;
    bool go = false;
    for (int i = 0; i < 4; ++i)
        pool.spawn([&] {
            if (++inside == 4) all_in.set_value();
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return go; });
        });
    // Four jobs are inside at once, or this never returns (ctest's timeout catches it).
    all_in.get_future().wait();
    {
        std::lock_guard lock(m);
        go = true;
    }
    cv.notify_all();
}

TEST(TaskPool, stopping_joins_idle_workers_at_once) {
    TaskPool pool(3);
    std::atomic<int> ran{0};
    pool.spawn([&] { ++ran; });
    // No worker is busy for long, so none is left behind, however large the bound.
    EXPECT_EQ(pool.stop_within(std::chrono::seconds(60)), 0u);
    EXPECT_LE(ran.load(), 1);
}

}  // namespace
}  // namespace vantoro
