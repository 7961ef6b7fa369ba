#pragma once
// The start-up sequence and its fatal paths. Seams let tests make each step fail for real.
#include <cstddef>
#include <functional>
#include <atomic>
#include <string>
#include <string_view>

#include "shell/app/context.h"
#include "shell/app/platform.h"
#include "shell/app/shell.h"
#include "support/result.h"

namespace vantoro {

class PageObjects;

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// A native back end as start-up sees it: construct the shell, then run the event loop.
class Backend {
public:
    virtual ~Backend() = default;
    virtual Platform& platform() = 0;
    // Event loop, command groups, menu. An error ends start-up ("error while running").
    virtual Result<void> construct(Shell& shell) = 0;
    // Runs until the loop ends; returns the exit status, or the error that stopped it
    // while running (the ready event failing to create a window).
    virtual Result<int> run(Shell& shell) = 0;
    // Removes what killed runs left in the download folder. Runs on a thread of its own
    // beside start-up and the loop, and ends soon once `stop` is set.
    virtual void remove_left_downloads(const std::atomic<bool>& stop) = 0;
};

struct StartupSeams {
    // getentropy(2): fills at most 256 bytes, 0 on success, -1 with errno on failure.
    std::function<int(void*, std::size_t)> entropy;
    // Runs work on a new thread with the given stack size and waits for it; an error
    // when the thread cannot be started (the system's message).
    std::function<Result<void>(std::function<void()> work, std::size_t stack_size)> run_on_thread;
    // Builds the application context (on the context thread).
    std::function<Result<Context>()> build_context;
};

StartupSeams default_seams();

// The lifecycle observer that releases the objects pages hold when the process exits.
Lifecycle::Observer page_objects_release(PageObjects& objects);

// Runs the start-up thread with a real pthread and the requested stack.
Result<void> run_on_new_thread(std::function<void()> work, std::size_t stack_size);

// One report on standard error, then exit status 101.
[[noreturn]] void fatal(std::string_view report);

// The whole process after main: returns the exit status of a normal end; a fatal
// failure does not return.
int run_main(Backend& backend, const StartupSeams& seams);

}  // namespace vantoro
