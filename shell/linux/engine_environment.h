#pragma once
// Engine switches read from the environment that would offer the page to someone other
// than its user. The shell removes them before the engine starts.
#include <span>

namespace vantoro {

std::span<const char* const> page_exposing_engine_variables();

}  // namespace vantoro
