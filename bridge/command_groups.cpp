#include "bridge/command_groups.h"

namespace vantoro {

void register_builtin_groups(Dispatcher& dispatcher, ChannelStore& channels) {
    // The catalogue also lists "tray"; no group stands behind it at run time.
    for (const char* name : {"app", "event", "image", "menu", "path", "resources", "webview", "window"})
        dispatcher.register_group(name, std::make_shared<NamedGroup>());
    dispatcher.register_group("channel", std::make_shared<ChannelGroup>(channels));
}

}  // namespace vantoro
