#pragma once
// Which of the web engine's compositing paths the shell asks for, decided from facts the
// back end gathers before the engine starts.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantoro {

inline constexpr const char* kDmabufRendererVariable = "WEBKIT_DISABLE_DMABUF_RENDERER";

struct GraphicsFacts {
    // A GPU render node exists; without one, GL can only be a software rasteriser.
    bool gpu_render_node = false;
    // The user's own setting of kDmabufRendererVariable, when there is one.
    std::optional<std::string> dmabuf_setting;
};

// Environment variables to set before the engine starts, as (name, value).
std::vector<std::pair<std::string, std::string>> renderer_environment(const GraphicsFacts& facts);

}  // namespace vantoro
