#import "shell/cocoa/cocoa_page_scripts.h"

#include "bridge/scripts.h"

namespace vantoro::cocoa {

std::vector<std::string> bridge_startup_scripts(const Shell& shell, const std::string& window_label,
                                                const std::string& webview_label) {
    StartupScriptInputs inputs;
    inputs.transport_script = shell.transport_script;
    inputs.window_label = window_label;
    inputs.webview_label = webview_label;
    inputs.pattern = shell.context.pattern.empty() ? std::string_view("brownfield")
                                                   : std::string_view(shell.context.pattern);
    inputs.freeze_prototype = shell.context.config.app.security.freeze_prototype;
    return render_startup_scripts(inputs);
}

}  // namespace vantoro::cocoa
