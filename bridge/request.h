#pragma once
// A bridge request as both endpoints produce it and dispatch consumes it.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ascii.h"
#include "support/header_list.h"
#include "support/url.h"

namespace vantoro {

// Raw bytes of an application/octet-stream body.
using Bytes = std::vector<std::uint8_t>;
using RequestBody = std::variant<nlohmann::json, Bytes>;

struct BridgeRequest {
    std::string command;
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    Url origin;
    RequestBody body = nlohmann::json::object();
    HeaderList headers;
    std::string invoke_key;
};

// Header names shared with the page scripts.
inline constexpr std::string_view kInvokeKeyHeader = "Vantoro-Invoke-Key";
inline constexpr std::string_view kCallbackHeader = "Vantoro-Callback";
inline constexpr std::string_view kErrorHeader = "Vantoro-Error";
inline constexpr std::string_view kResponseHeader = "Vantoro-Response";
inline constexpr std::string_view kChannelIdHeader = "Vantoro-Channel-Id";

}  // namespace vantoro
