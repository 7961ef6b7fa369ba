// Translates the core's start-up scripts into WKUserScripts.
#import "shell/cocoa/cocoa_page_scripts.h"

#include "shell/cocoa/cocoa_strings.h"

namespace vantoro::cocoa {

void install_page_scripts(WKUserContentController* content, const std::vector<std::string>& scripts) {
    for (const std::string& source : scripts) {
        WKUserScript* script = [[WKUserScript alloc] initWithSource:ns_string(source)
                                                      injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                                                   forMainFrameOnly:YES];
        [content addUserScript:script];
    }
}

}  // namespace vantoro::cocoa
