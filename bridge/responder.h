#pragma once
// The answer to a bridge request, and the one-shot channel that carries it back.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vantoro {

struct BridgeResponse {
    enum class Kind { Json, Bytes, Error };
    Kind kind = Kind::Json;
    std::string body;  // JSON text (Json, Error) or raw bytes (Bytes)

    static BridgeResponse json(std::string text) { return {Kind::Json, std::move(text)}; }
    static BridgeResponse bytes(std::string data) { return {Kind::Bytes, std::move(data)}; }
    static BridgeResponse error(const nlohmann::json& value);
    // An error whose value is the message as a JSON string, as every refusal is.
    static BridgeResponse refusal(std::string_view message);

    bool ok() const { return kind != Kind::Error; }
};

// One-shot and movable to any thread: the first respond() sends, later ones do nothing,
// and destroying it unanswered sends nothing at all.
class BridgeResponder {
public:
    using Send = std::function<void(BridgeResponse)>;

    BridgeResponder() = default;
    explicit BridgeResponder(Send send);
    BridgeResponder(BridgeResponder&&) noexcept = default;
    BridgeResponder& operator=(BridgeResponder&&) noexcept = default;
    BridgeResponder(const BridgeResponder&) = delete;
    BridgeResponder& operator=(const BridgeResponder&) = delete;

    void respond(BridgeResponse response);
    bool answered() const;

private:
    struct State {
        std::atomic<bool> used{false};
        Send send;
    };
    std::unique_ptr<State> state_;
};

}  // namespace vantoro
