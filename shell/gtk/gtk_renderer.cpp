#include "shell/gtk/gtk_renderer.h"

#include <glib.h>

#include "shell/engine_environment.h"
#include "shell/renderer_choice.h"

namespace vantoro::gtk {
namespace {

bool has_render_node() {
    GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
    if (!dir) return false;
    bool found = false;
    while (const gchar* name = g_dir_read_name(dir))
        if (g_str_has_prefix(name, "renderD")) found = true;
    g_dir_close(dir);
    return found;
}

}  // namespace

void apply_renderer_choice() {
    GraphicsFacts facts;
    facts.gpu_render_node = has_render_node();
    if (const gchar* own = g_getenv(kDmabufRendererVariable)) facts.dmabuf_setting = own;
    for (const auto& [name, value] : renderer_environment(facts)) g_setenv(name.c_str(), value.c_str(), TRUE);
    for (const char* name : page_exposing_engine_variables()) g_unsetenv(name);
}

}  // namespace vantoro::gtk
