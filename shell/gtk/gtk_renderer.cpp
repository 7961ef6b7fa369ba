// Translates the core's renderer choice into the environment and WebKitSettings.
#include "shell/gtk/gtk_renderer.h"

#include <glib.h>

#include "shell/linux/engine_environment.h"

namespace vantoro::gtk {
namespace {

bool has_render_node() {
    GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
    if (!dir) return false;
    bool found = false;
    // Kernel render nodes are named like renderD128, so that entry counts while card0, a display
    // node, does not. With no /dev/dri directory the answer is already false.
    while (const gchar* name = g_dir_read_name(dir))
        if (g_str_has_prefix(name, "renderD")) found = true;
    g_dir_close(dir);
    return found;
}

}  // namespace

RendererChoice renderer_choice() {
    GraphicsFacts facts;
    facts.gpu_render_node = has_render_node();
    // g_getenv returns null only for an unset variable, so one set to an empty string is still
    // recorded. An unset one leaves the fact at its default.
    if (const gchar* own = g_getenv(kGskRendererVariable)) facts.gsk_setting = own;
    if (const gchar* own = g_getenv("LIBGL_ALWAYS_SOFTWARE")) facts.libgl_always_software = own;
    if (const gchar* own = g_getenv("GALLIUM_DRIVER")) facts.gallium_driver = own;
    for (const char* name : engine_rendering_variables())
        if (g_getenv(name)) facts.engine_setting = true;
    return choose_renderer(facts);
}

RendererChoice apply_renderer_choice() {
    // The facts are read before the environment changes; a later call would take the values set
    // below for the user's own.
    RendererChoice choice = renderer_choice();
    for (const auto& [name, value] : choice.environment) g_setenv(name.c_str(), value.c_str(), TRUE);
    // Runs after the loop above, so a name in both lists ends up unset.
    for (const char* name : page_exposing_engine_variables()) g_unsetenv(name);
    return choice;
}

void apply_renderer_choice(const RendererChoice& choice, WebKitSettings* settings) {
    if (choice.compositing_off)
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace vantoro::gtk
