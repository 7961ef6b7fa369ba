/*
 * Gathers what the bridge needs from the shell and the two labels, has it render the start-up
 * scripts, and adds the window's own zoom script.
 */
#include "shell/webview/page_scripts.h"

#include "bridge/scripts.h"

namespace vantoro {

std::vector<std::string> page_startup_scripts(const Shell& shell, std::string_view window_label,
                                              std::string_view webview_label) {
    StartupScriptInputs inputs;
    inputs.transport_script = shell.transport_script;
    inputs.window_label = window_label;
    inputs.webview_label = webview_label;
    // Left unassigned when empty, so the default held by the inputs applies.
    if (!shell.context.pattern.empty()) inputs.pattern = shell.context.pattern;
    inputs.freeze_prototype = shell.context.config.app.security.freeze_prototype;
    return render_startup_scripts(inputs);
}

std::vector<std::string> page_startup_scripts(const Shell& shell, const WindowPlan& plan) {
    std::vector<std::string> scripts = page_startup_scripts(shell, plan.label, plan.webview_label);
    // Appended last, so it runs after the bridge's scripts.
    if (plan.zoom_script) scripts.push_back(*plan.zoom_script);
    return scripts;
}

}  // namespace vantoro
