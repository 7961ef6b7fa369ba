#pragma once
// The bridge's start-up scripts for one web view, as every back end installs them.
#include <string>
#include <string_view>
#include <vector>

#include "shell/app/shell.h"
#include "shell/window/window_geometry.h"

namespace vantoro {

// In the order the page must run them; the context's pattern, "brownfield" when unset.
std::vector<std::string> page_startup_scripts(const Shell& shell, std::string_view window_label,
                                              std::string_view webview_label);
// Everything a window's web view runs at document start in its top frame: the bridge's
// scripts, then the plan's zoom script if it has one.
std::vector<std::string> page_startup_scripts(const Shell& shell, const WindowPlan& plan);

}  // namespace vantoro
