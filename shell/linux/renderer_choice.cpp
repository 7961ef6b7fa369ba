#include "shell/linux/renderer_choice.h"

#include <array>

#include "support/ascii.h"

namespace vantoro {
namespace {

constexpr std::array<const char*, 3> kEngineRendering = {
    "WEBKIT_DISABLE_COMPOSITING_MODE",
    "WEBKIT_FORCE_COMPOSITING_MODE",
    "WEBKIT_DISABLE_DMABUF_RENDERER",
};

// Mesa's reading of a boolean variable.
bool mesa_true(std::string_view value) {
    for (std::string_view yes : {"1", "true", "y", "yes"})
        if (ascii_iequals(value, yes)) return true;
    return false;
}

}  // namespace

std::span<const char* const> engine_rendering_variables() { return kEngineRendering; }

bool is_software_gl_renderer(std::string_view renderer) {
    for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (ascii_icontains(renderer, name)) return true;
    return false;
}

bool gl_is_software(const GraphicsFacts& facts) {
    return !facts.gpu_render_node || (facts.libgl_always_software && mesa_true(*facts.libgl_always_software)) ||
           (facts.gallium_driver && is_software_gl_renderer(*facts.gallium_driver));
}

RendererChoice choose_renderer(const GraphicsFacts& facts) {
    // Hardware GL keeps the toolkit's and the engine's defaults.
    if (!gl_is_software(facts)) return {};
    RendererChoice choice;
    // GTK's GL renderer on a software rasteriser costs about half a second of start-up and
    // ~100 MiB in the UI process, and draws the window no faster than cairo does.
    if (!facts.gsk_setting) choice.environment.emplace_back(kGskRendererVariable, "cairo");
    // The engine's accelerated compositing on a software rasteriser draws a live page at
    // a half to a fifth of its non-composited rate (bench/RESULTS.md). The price: CSS 3D
    // transforms are drawn flattened; WebGL still renders (tests/engine/renderer_engine_test.cpp).
    // The acceleration policy is the engine's public switch for that mode on every display
    // server; its shared-memory path beside it draws as fast and, measured here, starts
    // 2-10 % sooner and keeps ~2 MiB less than the policy alone.
    if (!facts.engine_setting) {
        choice.environment.emplace_back("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
        choice.compositing_off = true;
    }
    return choice;
}

}  // namespace vantoro
