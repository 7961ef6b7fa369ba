#include "shell/gtk/gtk_renderer.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <glib.h>

#include <optional>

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

std::optional<std::string> probe_gl_renderer() {
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) return std::nullopt;
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return std::nullopt;
    std::optional<std::string> renderer;
    if (eglBindAPI(EGL_OPENGL_ES_API)) {
        const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (context != EGL_NO_CONTEXT) {
            if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
                if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) renderer = name;
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
        }
    }
    eglTerminate(display);
    return renderer;
}

std::vector<std::pair<std::string, std::string>> renderer_choice() {
    GraphicsFacts facts;
    facts.gpu_render_node = has_render_node();
    if (const gchar* own = g_getenv(kGskRendererVariable)) facts.gsk_setting = own;
    if (wants_gl_renderer_probe(facts)) facts.gl_renderer = probe_gl_renderer();
    return renderer_environment(facts);
}

void apply_renderer_choice() {
    for (const auto& [name, value] : renderer_choice()) g_setenv(name.c_str(), value.c_str(), TRUE);
}

}  // namespace vantoro::gtk
