/*
 * Builds the dispatcher for pages at kAppScheme on localhost, then registers the built-in groups,
 * which share channels_.
 */
#include "bridge/bridge.h"

#include "bridge/command_groups.h"
#include "bridge/page_names.h"

namespace vantoro {

Bridge::Bridge(std::string invoke_key, const PermissionTable& table, Dispatcher::Log log)
    : dispatcher_(std::move(invoke_key), table, kAppScheme, "localhost", std::move(log)) {
    register_builtin_groups(dispatcher_, channels_);
}

}  // namespace vantoro
