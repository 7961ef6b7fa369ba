#pragma once
// The page bridge of one shell: the dispatcher with the built-in command groups, the
// channel store, the event listeners and the page-held objects.
#include <string>

#include "bridge/channels.h"
#include "bridge/dispatch.h"
#include "bridge/events.h"
#include "bridge/page_objects.h"
#include "bridge/permission_table.h"

namespace vantoro {

class Bridge {
public:
    Bridge(std::string invoke_key, const PermissionTable& table, Dispatcher::Log log = {});

    Dispatcher& dispatcher() { return dispatcher_; }
    ChannelStore& channels() { return channels_; }
    EventListeners& events() { return events_; }
    PageObjects& objects() { return objects_; }

private:
    ChannelStore channels_;
    EventListeners events_;
    PageObjects objects_;
    Dispatcher dispatcher_;
};

}  // namespace vantoro
