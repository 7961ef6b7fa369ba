/*
 * Builds the scripts that register and fire page event listeners, and keeps the listener ids per
 * web view label and event name. The render functions are pure string builders, while add, remove
 * and emit_event share the id map under one mutex. Delivery looks up the ids for one web view and
 * event, renders a script around them and returns it for the caller to evaluate.
 */
#include "bridge/events.h"

#include <algorithm>

#include "support/json_literal.h"

namespace vantoro {

// The registry and the per-event maps have no prototype, so an event called "toString" starts out
// undefined instead of finding an inherited function. Only the listener record is configurable,
// which lets page code delete or redefine it later.
std::string render_listen_script(std::string_view event, std::uint32_t listener_id, std::uint32_t handler_id,
                                 const nlohmann::json& target) {
    const std::string registry = json_literal(std::string(kListenersObject));
    const std::string name = json_literal(std::string(event));
    const std::string record = json_literal({{"target", target}, {"handlerId", handler_id}});
    return "(function () {\n"
           "  const registry = " + registry + ";\n"
           "  if (window[registry] === undefined) Object.defineProperty(window, registry, { value: Object.create(null) });\n"
           "  const listeners = window[registry];\n"
           "  if (listeners[" + name + "] === undefined) Object.defineProperty(listeners, " + name + ", { value: Object.create(null) });\n"
           "  Object.defineProperty(listeners[" + name + "], " + std::to_string(listener_id) + ", { value: " + record + ", configurable: true });\n"
           "})();";
}

std::string render_event_emit_script(std::string_view event, const nlohmann::json& payload,
                                     const std::vector<std::uint32_t>& listener_ids) {
    const std::string function = json_literal(std::string(kListenersFunction));
    const std::string record = json_literal({{"event", std::string(event)}, {"payload", payload}});
    const std::string ids = json_literal(listener_ids);
    return "(function () {\n"
           "  const dispatch = window[" + function + "];\n"
           "  if (typeof dispatch === 'function') dispatch(" + record + ", " + ids + ");\n"
           "})();";
}

void EventListeners::add(const std::string& webview_label, const std::string& event, std::uint32_t listener_id) {
    std::lock_guard lock(mutex_);
    // The same id added twice is stored twice, and one remove drops both copies.
    listeners_[webview_label][event].push_back(listener_id);
}

void EventListeners::remove(const std::string& webview_label, const std::string& event, std::uint32_t listener_id) {
    std::lock_guard lock(mutex_);
    auto webview = listeners_.find(webview_label);
    if (webview == listeners_.end()) return;
    auto ids = webview->second.find(event);
    if (ids == webview->second.end()) return;
    std::erase(ids->second, listener_id);
    // Empty levels are pruned from the inside out, so a web view without listeners leaves no entry
    // behind.
    if (ids->second.empty()) webview->second.erase(ids);
    if (webview->second.empty()) listeners_.erase(webview);
}

std::optional<std::string> EventListeners::emit_event(std::string_view webview_label, std::string_view event,
                                                      const nlohmann::json& payload) const {
    std::vector<std::uint32_t> ids;
    {
        std::lock_guard lock(mutex_);
        auto webview = listeners_.find(webview_label);
        if (webview == listeners_.end()) return std::nullopt;
        auto found = webview->second.find(event);
        if (found == webview->second.end() || found->second.empty()) return std::nullopt;
        // Copied so that rendering a large payload runs without the lock.
        ids = found->second;
    }
    return render_event_emit_script(event, payload, ids);
}

}  // namespace vantoro
