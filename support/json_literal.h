#pragma once
// JSON values as script text for pages.
#include <string>

#include <nlohmann/json.hpp>

namespace vantoro {

// Compact JSON; invalid UTF-8 in a string becomes U+FFFD rather than an exception, since
// the text may come from a hostile page.
std::string json_literal(const nlohmann::json& value);

}  // namespace vantoro
