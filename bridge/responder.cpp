/*
 * Carries one answer back through a stored callback: an atomic flag lets the first respond()
 * through and turns later calls away.
 */
#include "bridge/responder.h"

#include "support/json_literal.h"

namespace vantoro {

BridgeResponse BridgeResponse::error(const nlohmann::json& value) {
    return {Kind::Error, json_literal(value)};
}

BridgeResponse BridgeResponse::refusal(std::string_view message) { return error(nlohmann::json(std::string(message))); }

BridgeResponder::BridgeResponder(Send send) : state_(std::make_unique<State>()) { state_->send = std::move(send); }

void BridgeResponder::respond(BridgeResponse response) {
    if (!state_ || state_->used.exchange(true)) return;
    // Release the sender with the call so nothing it captured outlives the answer.
    Send send = std::move(state_->send);
    // A moved-from std::function is left in an unspecified state, so this reset is what guarantees
    // the captures are gone.
    state_->send = nullptr;
    if (send) send(std::move(response));
}

bool BridgeResponder::answered() const { return state_ && state_->used.load(); }

}  // namespace vantoro
