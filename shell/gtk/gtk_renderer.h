#pragma once
// Applies the shell's renderer choice; must run before GTK opens the display.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantoro::gtk {

// The renderer string of the GL that a surfaceless EGL display gives this process (the
// driver GTK's GL renderer would load); nothing when there is no such display or context.
std::optional<std::string> probe_gl_renderer();

// The environment the core picks for this machine, from the facts gathered here.
std::vector<std::pair<std::string, std::string>> renderer_choice();
void apply_renderer_choice();

}  // namespace vantoro::gtk
