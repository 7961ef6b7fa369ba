#pragma once
// The GTK side of the page bridge, for the other GTK concerns.
#include <string_view>

#include <nlohmann/json.hpp>

namespace vantoro::gtk {

// Delivers a shell event (drag and drop, theme) to the listeners the page in that web
// view registered through the bridge. With none registered nothing is evaluated.
// Main thread only.
void emit_event(std::string_view webview_label, std::string_view event, const nlohmann::json& payload);

}  // namespace vantoro::gtk
