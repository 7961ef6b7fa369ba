#pragma once
// The constructed shell as every back end sees it: the read-only context, the per-process
// invoke key and rendered transport script, the lifecycle that decides the exit, and the
// page bridge.
#include <string>

#include "bridge/page_names.h"
#include "shell/app/context.h"
#include "shell/app/lifecycle.h"

namespace vantoro {

class Bridge;

struct Shell {
    const Context& context;
    std::string invoke_key;        // never logged
    std::string transport_script;  // rendered once at start-up with the key
    Lifecycle* lifecycle = nullptr;
    Bridge* bridge = nullptr;  // dispatcher and built-in command groups, shared by web views
};

}  // namespace vantoro
