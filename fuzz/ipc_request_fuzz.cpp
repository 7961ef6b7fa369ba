// The ipc scheme endpoint over any request, as the shell runs it (the web view's controller
// over a double of the platform): with the shell's empty permission table no command is
// ever granted, a wrong key gets only the network failure, every request gets exactly one
// answer, and no answer carries the key.
#include <optional>
#include <string>

#include "bridge/bridge.h"
#include "bridge/ipc_request.h"
#include "fuzz/fuzz_check.h"
#include "support/percent_encoding.h"
#include "tests/support/webview_double.h"

using namespace vantoro;

namespace {

const std::string kKey = "K3y#of-the!shell:0123";

struct Endpoint {
    PermissionTable table;
    int log_lines = 0;
    Bridge bridge{kKey, table, [this](std::string_view line) {
                      FUZZ_CHECK(line.find(kKey) == std::string_view::npos);
                      ++log_lines;
                  }};
    doubles::BridgeView view{bridge};
    Dispatcher& dispatcher = bridge.dispatcher();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size < 2) return 0;
    static Endpoint endpoint;
    const unsigned flags = data[0];
    fuzz::Fields fields{fuzz::as_text(data + 1, size - 1)};

    IpcRequest request;
    request.method = (flags & 3) == 0 ? std::string(fields.next()) : (flags & 3) == 1 ? "OPTIONS" : "POST";
    request.path = std::string(fields.next());
    request.body = fuzz::expand(fields.next());
    // The key header: the shell's, a near miss, or whatever the input holds.
    switch ((flags >> 2) & 3) {
        case 0: request.headers.add(std::string(kInvokeKeyHeader), kKey); break;
        case 1: request.headers.add(std::string(kInvokeKeyHeader), kKey.substr(0, kKey.size() - 1) + "4"); break;
        default: break;
    }
    if (flags & 16) request.headers.add("Origin", (flags & 32) ? "vantoro://localhost" : "https://evil.example");
    if (flags & 64) {
        request.headers.add(std::string(kCallbackHeader), "1");
        request.headers.add(std::string(kErrorHeader), "2");
    }
    while (!fields.rest.empty()) {
        std::string name(fields.next());
        request.headers.add(std::move(name), std::string(fields.next()));
    }
    const std::string* presented = request.headers.find(kInvokeKeyHeader);
    const bool right_key = presented && *presented == kKey;
    // Where the key could be echoed from if the page sent it itself.
    const bool key_in_input = fuzz::as_text(data, size).find(kKey) != std::string_view::npos ||
                              percent_decode(request.path).find(kKey) != std::string::npos;
    const int lines_before = endpoint.log_lines;
    // Exactly one answer: the engine never holds a request, nor gets two answers to one.
    const std::optional<SchemeAnswer> answer = endpoint.view.ipc(request, !(flags & 128));
    FUZZ_CHECK(answer.has_value());

    if (answer->network_failure) {
        // Nothing at all reaches the page.
        FUZZ_CHECK(answer->status == 0 && answer->headers.items().empty() && answer->body.empty());
    } else {
        FUZZ_CHECK(answer->status == 200 || answer->status == 405 || answer->status == 500);
        if (!key_in_input) {
            FUZZ_CHECK(answer->body.find(kKey) == std::string::npos);
            for (const auto& [name, value] : answer->headers.items())
                FUZZ_CHECK(value.find(kKey) == std::string::npos);
        }
        // Nothing is granted, so a dispatched call is always answered as refused.
        if (const std::string* kind = answer->headers.find(kResponseHeader)) FUZZ_CHECK(*kind == "error");
    }
    if (request.method == "POST" && !(flags & 128)) {
        Result<IpcCallHead> head = parse_ipc_head(request);
        if (!head) {
            FUZZ_CHECK(!answer->network_failure && answer->status == 500 && answer->body == head.error().message);
            FUZZ_CHECK(endpoint.log_lines == lines_before);
            return 0;
        }
        // A wrong key is refused on its headers alone, whatever the body holds.
        FUZZ_CHECK(answer->network_failure == !right_key);
        FUZZ_CHECK(endpoint.log_lines - lines_before == (right_key ? 0 : 1));
        if (!right_key) return 0;
        // The cap comes before the body is parsed at all.
        if (!request_size_fits(request.body.size())) {
            FUZZ_CHECK(answer->status == 500 && answer->body == ipc_body_too_large().body);
            return 0;
        }
        Result<BridgeRequest> parsed = parse_ipc_body(std::move(*head), request.body);
        if (parsed) {
            FUZZ_CHECK(answer->status == 200);
            const nlohmann::json text = nlohmann::json::parse(answer->body, nullptr, false);
            FUZZ_CHECK(text.is_string());
            const std::string message = text.get<std::string>();
            const SplitCommand split = split_command(parsed->command);
            const bool local = endpoint.dispatcher.is_local(parsed->origin);
            if (parsed->command == "plugin:channel|fetch")
                FUZZ_CHECK(message == "missing channel id header" || message == "data not found");
            else if (local && !split.group)
                FUZZ_CHECK(message == "Command " + parsed->command + " not found");
            else
                FUZZ_CHECK(message == "Command " + parsed->command + " not allowed by ACL");
            if (const nlohmann::json* body = std::get_if<nlohmann::json>(&parsed->body))
                FUZZ_CHECK(json_depth_within(body->dump()));
        } else {
            FUZZ_CHECK(answer->status == 500 && answer->body == parsed.error().message);
        }
    }
    return 0;
}
