#pragma once
// The start-up scripts, added to a web view's content controller for the top frame.
#import <WebKit/WebKit.h>

#include <string>
#include <vector>

namespace vantoro::cocoa {

void install_page_scripts(WKUserContentController* content, const std::vector<std::string>& scripts);

}  // namespace vantoro::cocoa
