#include "shell/renderer_choice.h"

namespace vantoro {

std::vector<std::pair<std::string, std::string>> renderer_environment(const GraphicsFacts& facts) {
    // The user's choice stands, and hardware GL keeps the engine's own default.
    if (facts.dmabuf_setting || facts.gpu_render_node) return {};
    // With software GL the DMA-BUF path copies every frame through the rasteriser and
    // holds busy pages to a few frames a second; the shared-memory path keeps up.
    return {{kDmabufRendererVariable, "1"}};
}

}  // namespace vantoro
