/*
 * Builds the JavaScript that handles zoom input inside a page, and supplies it only for windows
 * that enable zoom hotkeys. The script keeps the current level in its own closure, starting at 1.
 * Key presses and wheel turns both go through one function that clamps the level and sends it over
 * the bridge.
 */
#include "shell/window/zoom_script.h"

#include <nlohmann/json.hpp>

namespace vantoro {

std::string render_zoom_script(std::string_view key_modifier) {
    // Dumping as JSON yields a quoted, escaped literal, so the test in the script reads
    // e["ctrlKey"].
    const std::string modifier = nlohmann::json(std::string(key_modifier)).dump();
    const std::string step = nlohmann::json(kZoomStep).dump();
    const std::string lo = nlohmann::json(kZoomMin).dump();
    const std::string hi = nlohmann::json(kZoomMax).dump();
    // The wheel listener checks ctrlKey whatever the modifier is, and passive: false is what lets
    // preventDefault take effect. A step up from 9.9 gives 10.1, which is clamped to 10.
    return "(function () {\n"
           "  var level = 1;\n"
           "  function apply(next) {\n"
           "    level = Math.min(" + hi + ", Math.max(" + lo + ", next));\n"
           "    var p = window.__VANTORO_BRIDGE__.invoke('plugin:webview|set_webview_zoom', { value: level });\n"
           "    if (p && p.catch) p.catch(function () {});\n"
           "  }\n"
           "  window.addEventListener('keydown', function (e) {\n"
           "    if (!e[" + modifier + "]) return;\n"
           "    if (e.key === '-') apply(level - " + step + ");\n"
           "    else if (e.key === '=' || e.key === '+') apply(level + " + step + ");\n"
           "    else if (e.key === '0') apply(1);\n"
           "  });\n"
           "  window.addEventListener('wheel', function (e) {\n"
           "    if (!e.ctrlKey) return;\n"
           "    e.preventDefault();\n"
           "    apply(e.deltaY < 0 ? level + " + step + " : level - " + step + ");\n"
           "  }, { passive: false });\n"
           "})();\n";
}

std::optional<std::string> zoom_script(const WindowDefinition& window) {
    if (!window.zoom_hotkeys_enabled) return std::nullopt;
#if defined(__APPLE__)
    return render_zoom_script("metaKey");
#else
    return render_zoom_script("ctrlKey");
#endif
}

}  // namespace vantoro
