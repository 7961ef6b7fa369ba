/*
 * Copies the shell's transport script, pattern and prototype setting, plus the two labels, into
 * the inputs from which the bridge renders a page's start-up scripts.
 */
#include "shell/page_scripts.h"

#include "bridge/scripts.h"

namespace vantoro {

std::vector<std::string> page_startup_scripts(const Shell& shell, std::string_view window_label,
                                              std::string_view webview_label) {
    StartupScriptInputs inputs;
    inputs.transport_script = shell.transport_script;
    inputs.window_label = window_label;
    inputs.webview_label = webview_label;
    // An empty pattern leaves the field at its default instead of overwriting it.
    if (!shell.context.pattern.empty()) inputs.pattern = shell.context.pattern;
    inputs.freeze_prototype = shell.context.config.app.security.freeze_prototype;
    return render_startup_scripts(inputs);
}

}  // namespace vantoro
