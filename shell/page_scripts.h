#pragma once
// The bridge's start-up scripts for one web view, as every back end installs them.
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace vantoro {

// In the order the page must run them; the context's pattern, "brownfield" when unset.
std::vector<std::string> page_startup_scripts(const Shell& shell, std::string_view window_label,
                                              std::string_view webview_label);

}  // namespace vantoro
