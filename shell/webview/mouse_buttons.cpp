/*
 * Maps platform button numbers to DOM ones and builds the script text that replays one press or
 * release in the page. The values spliced into that text are numbers, booleans or fixed words, so
 * none of them needs escaping.
 */
#include "shell/webview/mouse_buttons.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace vantoro {
namespace {

// JSON has no NaN or infinity and would print null, so a non-finite coordinate becomes 0.0.
std::string num(double v) { return nlohmann::json(std::isfinite(v) ? v : 0.0).dump(); }
std::string flag(bool v) { return v ? "true" : "false"; }

}  // namespace

// back is compared first and wins if both numbers are equal.
std::optional<int> extra_button_for(unsigned platform_button, unsigned back, unsigned forward) {
    if (platform_button == back) return kBackButton;
    if (platform_button == forward) return kForwardButton;
    return std::nullopt;
}

std::string extra_button_script(const ExtraButtonEvent& e) {
    const std::string type = e.pressed ? "mousedown" : "mouseup";
    // elementFromPoint yields null outside the viewport, hence the fallbacks to the root element
    // and then the document.
    std::string s =
        "(function () {\n"
        "  var x = " + num(e.x) + ", y = " + num(e.y) + ";\n"
        "  var target = document.elementFromPoint(x, y) || document.documentElement || document;\n"
        "  var ev = new MouseEvent('" + type + "', {\n"
        "    bubbles: true, cancelable: true, composed: true, view: window,\n"
        "    button: " + std::to_string(e.button) + ", buttons: " + std::to_string(e.buttons) +
        ", detail: " + std::to_string(e.detail) + ",\n"
        "    ctrlKey: " + flag(e.ctrl) + ", metaKey: " + flag(e.meta) + ", shiftKey: " + flag(e.shift) +
        ", altKey: " + flag(e.alt) + ",\n"
        "    clientX: x, clientY: y, screenX: " + num(e.screen_x) + ", screenY: " + num(e.screen_y) + "\n"
        "  });\n"
        // The engine derives these from the client position and scrolling; the shell
        // reports the pointer's place in the view for all of them.
        "  ['x', 'layerX', 'pageX'].forEach(function (k) { Object.defineProperty(ev, k, { value: x }); });\n"
        "  ['y', 'layerY', 'pageY'].forEach(function (k) { Object.defineProperty(ev, k, { value: y }); });\n"
        "  var proceed = target.dispatchEvent(ev);\n";
    // dispatchEvent returns false once a listener calls preventDefault; a press never moves
    // through history, whatever it returned.
    if (!e.pressed && (e.button == kBackButton || e.button == kForwardButton)) {
        s += std::string("  if (proceed) history.") + (e.button == kBackButton ? "back" : "forward") + "();\n";
    }
    s += "})();\n";
    return s;
}

}  // namespace vantoro
