#pragma once
// How the shell asks GTK and the engine to draw, decided from facts the back end gathers
// before the toolkit starts.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantoro {

inline constexpr const char* kGskRendererVariable = "GSK_RENDERER";

// The engine's own switches for how it draws; a user who set any of them has chosen.
std::span<const char* const> engine_rendering_variables();

struct GraphicsFacts {
    // A GPU render node exists; without one, GL can only be a software rasteriser.
    bool gpu_render_node = false;
    // The user's own setting of kGskRendererVariable, when there is one.
    std::optional<std::string> gsk_setting;
    // Mesa's own switches for a software rasteriser, as the user set them: probing the GL
    // renderer instead would cost 70-100 ms of start-up (EGL and llvmpipe, measured here).
    std::optional<std::string> libgl_always_software;  // LIBGL_ALWAYS_SOFTWARE
    std::optional<std::string> gallium_driver;         // GALLIUM_DRIVER
    // The user set one of engine_rendering_variables(), whatever its value.
    bool engine_setting = false;
};

struct RendererChoice {
    // Environment variables to set before the toolkit starts, as (name, value).
    std::vector<std::pair<std::string, std::string>> environment;
    // The engine draws without accelerated compositing.
    bool compositing_off = false;
    bool operator==(const RendererChoice&) const = default;
};

// True for the names of Mesa's software rasterisers (llvmpipe, softpipe, swrast), also as
// part of a GL renderer string such as "llvmpipe (LLVM 15.0.6, 256 bits)".
bool is_software_gl_renderer(std::string_view renderer);

// GL can only be software: no render node, or Mesa told to use a software rasteriser.
bool gl_is_software(const GraphicsFacts& facts);

RendererChoice choose_renderer(const GraphicsFacts& facts);

}  // namespace vantoro
