#pragma once
// Shell-to-page events: the listeners pages registered through the bridge, and the
// scripts that register and deliver them.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantoro {

// The page globals both sides of the event path use.
inline constexpr std::string_view kListenersObject = "__internal_unstable_listeners_object_id__";
inline constexpr std::string_view kListenersFunction = "__internal_unstable_listeners_function_id__";

// Stores a listener record in the page's listener registry (what an answered listen does).
std::string render_listen_script(std::string_view event, std::uint32_t listener_id, std::uint32_t handler_id,
                                 const nlohmann::json& target);
// Calls the page's event dispatch function, if present, for these listener ids.
std::string render_event_emit_script(std::string_view event, const nlohmann::json& payload,
                                     const std::vector<std::uint32_t>& listener_ids);

// Listener ids per web view label and event name. Only the event group's listen command
// adds to it, and the permission table refuses that, so it stays empty here.
class EventListeners {
public:
    void add(const std::string& webview_label, const std::string& event, std::uint32_t listener_id);
    void remove(const std::string& webview_label, const std::string& event, std::uint32_t listener_id);

    // The script to evaluate in that web view to deliver the event, or nothing when no
    // listener of the page is registered for it.
    std::optional<std::string> emit_event(std::string_view webview_label, std::string_view event,
                                          const nlohmann::json& payload) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::map<std::string, std::vector<std::uint32_t>, std::less<>>, std::less<>> listeners_;
};

}  // namespace vantoro
