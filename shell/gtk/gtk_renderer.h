#pragma once
// Applies the shell's compositing-path choice; must run before the web engine starts.
namespace vantoro::gtk {

void apply_renderer_choice();

}  // namespace vantoro::gtk
