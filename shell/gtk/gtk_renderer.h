#pragma once
// Applies the shell's renderer choice: the environment before GTK opens the display, the
// engine's part to every web view's settings.
#include <webkit/webkit.h>

#include "shell/linux/renderer_choice.h"

namespace vantoro::gtk {

// The choice the core makes for this machine, from the facts gathered here.
RendererChoice renderer_choice();
// Sets the choice's environment; the web views then take the returned choice.
RendererChoice apply_renderer_choice();
void apply_renderer_choice(const RendererChoice& choice, WebKitSettings* settings);

}  // namespace vantoro::gtk
