#pragma once
// Applies the shell's renderer choice; must run before GTK opens the display.
#include <string>
#include <utility>
#include <vector>

namespace vantoro::gtk {

// The environment the core picks for this machine, from the facts gathered here.
std::vector<std::pair<std::string, std::string>> renderer_choice();
void apply_renderer_choice();

}  // namespace vantoro::gtk
