#include "shell/linux/engine_environment.h"

#include <array>

namespace vantoro {
namespace {

// Each makes the engine serve the page's inspector on a TCP port: any local process (and
// any web page able to reach loopback, or anyone on the network when bound wider) could
// then read the page and run script in it, the invoke key included. The shell has no
// inspector (devtools off), so nothing is lost. Switches that only change what whoever
// set the environment can already do (logging, the sandbox, code loaded into the web
// process) stay theirs.
constexpr std::array<const char*, 2> kExposing = {
    "WEBKIT_INSPECTOR_SERVER",       // the engine's own remote-inspector protocol
    "WEBKIT_INSPECTOR_HTTP_SERVER",  // the same, offered to browsers over HTTP
};

}  // namespace

std::span<const char* const> page_exposing_engine_variables() { return kExposing; }

}  // namespace vantoro
