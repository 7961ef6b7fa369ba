#pragma once
// The built-in command groups registered with every dispatcher.
#include "bridge/channels.h"
#include "bridge/dispatch.h"

namespace vantoro {

// A group known by name only: its commands answer through the permission table alone,
// which grants none of them here.
class NamedGroup : public CommandGroup {
public:
    bool handle(std::string_view, BridgeRequest&, BridgeResponder&) override { return false; }
};

// app, event, image, menu, path, resources, webview, window, and the channel group.
void register_builtin_groups(Dispatcher& dispatcher, ChannelStore& channels);

}  // namespace vantoro
