#pragma once
// Which GTK renderer the shell asks for, decided from facts the back end gathers before
// the toolkit starts.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantoro {

inline constexpr const char* kGskRendererVariable = "GSK_RENDERER";

struct GraphicsFacts {
    // A GPU render node exists; without one, GL can only be a software rasteriser.
    bool gpu_render_node = false;
    // The GL renderer string, when it was probed (see wants_gl_renderer_probe).
    std::optional<std::string> gl_renderer;
    // The user's own setting of kGskRendererVariable, when there is one.
    std::optional<std::string> gsk_setting;
};

// True for the renderer strings of Mesa's software rasterisers (llvmpipe, softpipe, swrast).
bool is_software_gl_renderer(std::string_view renderer);

// Whether the GL renderer string would change the answer: only where a render node exists
// (without one the answer is known) and the user has not picked a GTK renderer.
bool wants_gl_renderer_probe(const GraphicsFacts& facts);

// Environment variables to set before the toolkit starts, as (name, value).
std::vector<std::pair<std::string, std::string>> renderer_environment(const GraphicsFacts& facts);

}  // namespace vantoro
