#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/gtk/gtk_renderer.h"
#include "tests/engine/harness.h"

namespace vantoro::test {
namespace {

// A WebGL canvas cleared to green at (0,0)-(100,100); two blue 100 px squares with 3D
// transforms: at x = 200 one turned away from the viewer with its back face hidden, at
// x = 400 one turned about its vertical axis in perspective, whose far edge stops short
// of x = 490 (drawn flattened, it reaches past it).
const char* kPage = R"html(<!doctype html><html><body style="margin:0;background:#fff">
<canvas id="gl" width="100" height="100" style="position:absolute;left:0;top:0"></canvas>
<div style="position:absolute;left:200px;top:0;width:100px;height:100px;background:#00f;transform:rotateX(180deg);backface-visibility:hidden"></div>
<div style="position:absolute;left:400px;top:0;width:100px;height:100px;background:#00f;transform:perspective(100px) rotateY(45deg)"></div>
<script>
  const gl = document.getElementById('gl').getContext('webgl', {preserveDrawingBuffer: true});
  if (gl) { gl.clearColor(0, 1, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT); }
</script></body></html>)html";

struct Pixel {
    int r = -1, g = -1, b = -1;
    bool operator==(const Pixel&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "rgb(" << p.r << ", " << p.g << ", " << p.b << ")";
}

// What the window's own renderer draws for the web view: its render node rendered to a
// texture by the window's renderer (GL or cairo), so composited layers count too. Empty
// while the web view has drawn nothing.
std::vector<Pixel> drawn_pixels(Engine& e, const std::vector<std::pair<int, int>>& at) {
    GtkWidget* view = GTK_WIDGET(e.webview());
    GdkPaintable* paintable = gtk_widget_paintable_new(view);
    const int w = gtk_widget_get_width(view), h = gtk_widget_get_height(view);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, GDK_SNAPSHOT(snapshot), w, h);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    g_object_unref(paintable);
    if (!node) return {};
    std::vector<Pixel> out(at.size());
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(e.window()));
    const graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, float(w), float(h));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &viewport);
    gsk_render_node_unref(node);
    std::vector<guchar> pixels(std::size_t(w) * h * 4);
    gdk_texture_download(texture, pixels.data(), std::size_t(w) * 4);  // B8G8R8A8 premultiplied
    g_object_unref(texture);
    for (std::size_t i = 0; i < at.size(); ++i) {
        const guchar* p = &pixels[(std::size_t(at[i].second) * w + at[i].first) * 4];
        out[i] = {p[2], p[1], p[0]};
    }
    return out;
}

// WebGL draws in every configuration; CSS 3D transforms only where WebKit composites. Where
// GL can only be software the shell turns compositing off and draws them flattened
// (shell/linux/renderer_choice.cpp), unless the user chose the engine's path.
TEST(Renderer, webgl_renders_everywhere_and_3d_transforms_wherever_the_engine_composites) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> env;
        bool composited;
    };
    const bool shell_composites = !gtk::renderer_choice().compositing_off;
    const Case cases[] = {
        {"the shell's own choice", {}, shell_composites},
        {"GL renderer", {{"GSK_RENDERER", "gl"}}, shell_composites},
        {"the user's own engine switch", {{"WEBKIT_FORCE_COMPOSITING_MODE", "1"}}, true},
        {"compositing off", {{"GSK_RENDERER", "cairo"}, {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}}, false},
        // On X11 the shared-memory path is the non-composited mode.
        {"shared-memory path", {{"GSK_RENDERER", "cairo"}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}, false},
    };
    const Pixel white{255, 255, 255}, green{0, 255, 0}, blue{0, 0, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        server.html("/", kPage);
        EngineRun run = run_engine({.start_url = server.url("/"), .env = c.env}, [&](Engine& e) {
            const auto policy = webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(e.webview()));
            EXPECT_EQ(policy == WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS, c.composited);
            EXPECT_EQ(e.js("const g = document.getElementById('gl').getContext('webgl');"
                           "if (!g) return 'no webgl';"
                           "const p = new Uint8Array(4); g.readPixels(50, 50, 1, 1, g.RGBA, g.UNSIGNED_BYTE, p);"
                           "return Array.from(p)"),
                      nlohmann::json::array({0, 255, 0, 255}));
            // The frame that shows the page arrives when the engine sends it, later on a busy
            // machine: read after 0.3 s, and again every 0.1 s for a while until the expected
            // pixels are there, then check what was drawn.
            const std::vector<Pixel> expected = {green, c.composited ? white : blue, blue, c.composited ? white : blue};
            std::vector<Pixel> drawn;
            e.spin(0.3);
            for (int tries = 0; tries < 50; ++tries) {
                drawn = drawn_pixels(e, {{50, 50}, {250, 50}, {440, 50}, {490, 50}});
                if (drawn == expected) break;
                e.spin(0.1);
            }
            ASSERT_EQ(drawn.size(), expected.size()) << "the web view drew nothing";
            EXPECT_EQ(drawn[0], green) << "WebGL canvas";
            EXPECT_EQ(drawn[1], c.composited ? white : blue) << "back face hidden";
            EXPECT_EQ(drawn[2], blue) << "near part of the square in perspective";
            EXPECT_EQ(drawn[3], c.composited ? white : blue) << "past its far edge";
        });
        EXPECT_EQ(run.exit_code, 0);
    }
}

}  // namespace
}  // namespace vantoro::test
