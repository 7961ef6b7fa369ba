#pragma once
// How much of a page's request the bridge reads and parses. A page can send anything; the
// caps sit far above any call the page scripts make (a few hundred bytes, nesting a few
// levels) and far below what hurts: a 10 MiB body of "[" once cost a gigabyte to parse.
#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace vantoro {

// An ipc body or a posted message is refused once it passes this many bytes. 2 MiB
// parses, at worst (an array of one-digit numbers), into some 30 MiB; the bridge's own
// calls are four orders of magnitude smaller.
inline constexpr std::size_t kMaxRequestBytes = 2 * 1024 * 1024;
// Arrays and objects nested deeper than this are refused before parsing: every level
// costs a heap node, and printing or copying a value recurses once per level.
inline constexpr std::size_t kMaxJsonDepth = 128;

bool request_size_fits(std::size_t bytes);

// Whether the arrays and objects in text nest at most max_depth deep. Exact for valid
// JSON; for text that is not, it never counts less than a parser would have built
// before failing.
bool json_depth_within(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

// JSON text parsed under the depth cap; the caller has checked the size. The error is
// the parser's message, or one saying the nesting is too deep.
Result<nlohmann::json> parse_bounded_json(std::string_view text);

}  // namespace vantoro
