#pragma once
// What the app scheme's GTK side did, for engine tests, and a way to hold its jobs back.
#include <chrono>
#include <cstdint>

namespace vantoro::gtk {

struct AppSchemeCounters {
    std::uint64_t starts = 0;     // start notices
    std::uint64_t stops = 0;      // stop notices for requests still live
    std::uint64_t responses = 0;  // platform calls, one kind each
    std::uint64_t data = 0;
    std::uint64_t finishes = 0;
    std::uint64_t dropped = 0;    // answers that found their request no longer live
};

AppSchemeCounters app_scheme_counters();

// Each serving job waits this long on its worker before serving (tests only).
void set_app_scheme_job_delay_for_testing(std::chrono::milliseconds delay);

}  // namespace vantoro::gtk
