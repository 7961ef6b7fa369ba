#pragma once
// The bridge's start-up scripts for a web view.
#include <string>
#include <vector>

#include "shell/shell.h"

namespace vantoro::cocoa {

// Every start-up script of the bridge for a web view, in the order pages run them.
std::vector<std::string> bridge_startup_scripts(const Shell& shell, const std::string& window_label,
                                                const std::string& webview_label);

}  // namespace vantoro::cocoa
