#import "shell/cocoa/cocoa_page_scripts.h"

#include "shell/page_scripts.h"

namespace vantoro::cocoa {

std::vector<std::string> bridge_startup_scripts(const Shell& shell, const std::string& window_label,
                                                const std::string& webview_label) {
    return page_startup_scripts(shell, window_label, webview_label);
}

}  // namespace vantoro::cocoa
