#include "shell/app/renderer_choice.h"

#include "support/ascii.h"

namespace vantoro {
namespace {

// Mesa's reading of a boolean variable.
bool mesa_true(std::string_view value) {
    for (std::string_view yes : {"1", "true", "y", "yes"})
        if (ascii_iequals(value, yes)) return true;
    return false;
}

}  // namespace

bool is_software_gl_renderer(std::string_view renderer) {
    for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (ascii_icontains(renderer, name)) return true;
    return false;
}

bool gl_is_software(const GraphicsFacts& facts) {
    return !facts.gpu_render_node || (facts.libgl_always_software && mesa_true(*facts.libgl_always_software)) ||
           (facts.gallium_driver && is_software_gl_renderer(*facts.gallium_driver));
}

std::vector<std::pair<std::string, std::string>> renderer_environment(const GraphicsFacts& facts) {
    // Hardware GL keeps the toolkit's own default, and the user's choice stands.
    if (!gl_is_software(facts) || facts.gsk_setting) return {};
    // GTK's GL renderer on a software rasteriser costs about half a second of start-up and
    // ~100 MiB in the UI process, and draws the window no faster than cairo does.
    // The engine's paths are left alone: WebKit's accelerated compositing stays on, since
    // without it CSS 3D transforms are drawn flattened (tests/engine/renderer_engine_test.cpp),
    // and on X11 the shared-memory path is that same non-composited mode.
    return {{kGskRendererVariable, "cairo"}};
}

}  // namespace vantoro
