#pragma once
// The events the shell itself emits to a window's pages (file drags, appearance changes),
// and the way back ends hand them to the bridge's event channel.
#include <string>

#include <nlohmann/json.hpp>

namespace vantoro {

// An event the shell emits to a window label, with its JSON payload.
struct ShellEvent {
    std::string name;
    nlohmann::json payload;
    bool operator==(const ShellEvent&) const = default;
};

class ShellEventSink {
public:
    virtual ~ShellEventSink() = default;
    virtual void emit_to(const std::string& label, const ShellEvent& event) = 0;
};

}  // namespace vantoro
