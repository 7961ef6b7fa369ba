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
#include "support/url.h"

namespace vantoro {

// Request headers in arrival order; names compare without regard to ASCII case.
class BridgeHeaders {
public:
    void add(std::string name, std::string value) { items_.emplace_back(std::move(name), std::move(value)); }
    // Replaces every header of that name with one.
    void set(std::string_view name, std::string value);
    const std::string* find(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

// Raw bytes of an application/octet-stream body.
using Bytes = std::vector<std::uint8_t>;
using RequestBody = std::variant<nlohmann::json, Bytes>;

struct BridgeRequest {
    std::string command;
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    Url origin;
    RequestBody body = nlohmann::json::object();
    BridgeHeaders headers;
    std::string invoke_key;
};

// Header names shared with the page scripts.
inline constexpr std::string_view kInvokeKeyHeader = "Vantoro-Invoke-Key";
inline constexpr std::string_view kCallbackHeader = "Vantoro-Callback";
inline constexpr std::string_view kErrorHeader = "Vantoro-Error";
inline constexpr std::string_view kResponseHeader = "Vantoro-Response";
inline constexpr std::string_view kChannelIdHeader = "Vantoro-Channel-Id";

}  // namespace vantoro
