#pragma once
// Data queued for page channels, and the channel-fetch command that hands it out.
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "bridge/dispatch.h"

namespace vantoro {

class ChannelStore {
public:
    void queue(std::uint32_t channel, BridgeResponse data);
    // The oldest queued data of the channel, removed from the store.
    std::optional<BridgeResponse> take(std::uint32_t channel);

private:
    std::mutex mutex_;
    std::map<std::uint32_t, std::deque<BridgeResponse>> queued_;
};

// The "channel" command group: its one command, "fetch", bypasses the permission table.
class ChannelGroup : public CommandGroup {
public:
    explicit ChannelGroup(ChannelStore& store) : store_(store) {}
    bool handle(std::string_view command, BridgeRequest& request, BridgeResponder& responder) override;

private:
    ChannelStore& store_;
};

// A decimal unsigned 32-bit number, digits only.
std::optional<std::uint32_t> parse_u32(std::string_view text);

}  // namespace vantoro
