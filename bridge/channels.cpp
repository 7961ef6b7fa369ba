/*
 * Keeps a first-in, first-out queue per channel behind one mutex and lets a page collect from it.
 * A fetch reads the channel id from a header, takes the oldest entry and answers with it, or with
 * a refusal if there is none; an entry is handed out once.
 */
#include "bridge/channels.h"

namespace vantoro {

std::optional<std::uint32_t> parse_u32(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Checked after each digit, so value never nears the 64-bit limit: 4294967295 passes,
        // 4294967296 is rejected at its last digit.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

void ChannelStore::queue(std::uint32_t channel, BridgeResponse data) {
    std::lock_guard lock(mutex_);
    queued_[channel].push_back(std::move(data));
}

std::optional<BridgeResponse> ChannelStore::take(std::uint32_t channel) {
    std::lock_guard lock(mutex_);
    auto it = queued_.find(channel);
    if (it == queued_.end() || it->second.empty()) return std::nullopt;
    BridgeResponse data = std::move(it->second.front());
    it->second.pop_front();
    // Drops drained channels so the map doesn't grow with every id ever used.
    if (it->second.empty()) queued_.erase(it);
    return data;
}

bool ChannelGroup::handle(std::string_view command, BridgeRequest& request, BridgeResponder& responder) {
    // False leaves the responder untouched, and the dispatcher then answers "not found" itself.
    if (command != "fetch") return false;
    const std::string* header = request.headers.find(kChannelIdHeader);
    const std::optional<std::uint32_t> id = header ? parse_u32(*header) : std::nullopt;
    if (!id) {
        responder.respond(BridgeResponse::refusal("missing channel id header"));
        return true;
    }
    std::optional<BridgeResponse> data = store_.take(*id);
    responder.respond(data ? std::move(*data) : BridgeResponse::refusal("data not found"));
    return true;
}

}  // namespace vantoro
