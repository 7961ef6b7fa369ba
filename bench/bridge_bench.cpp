// In-process cost of one refused bridge call on each endpoint, through the web view's
// controller as the shell runs it (over a double of the platform): from what the engine
// hands over (the scheme request with the headers a page's fetch carries, or the posted
// string) to the answer the back end gives back to the engine.
#include <benchmark/benchmark.h>

#include "bridge/bridge.h"
#include "bridge/ipc_request.h"
#include "bridge/message_endpoint.h"
#include "tests/support/webview_double.h"

namespace vantoro {
namespace {

const std::string kKey = "Ab3$kL9!qZ0pR7^mW2xY";
// Pairing const char* names with std::string values lets kKey sit in the same list as the
// literals.
IpcRequest page_fetch() {
    IpcRequest r;
    r.method = "POST";
    r.path = "/bench_echo";
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, std::string>>{
             {"Accept", "*/*"},
             {"Content-Type", "application/json"},
             {"Origin", "http://127.0.0.1:40123"},
             {"Referer", "http://127.0.0.1:40123/throughput?prog=vantoro&path=scheme"},
             {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 "
                            "Safari/605.1.15"},
             {"Vantoro-Callback", "3735928559"},
             {"Vantoro-Error", "1234567890"},
             {"Vantoro-Invoke-Key", kKey}})
        r.headers.add(name, value);
    r.body = R"({"n":1})";
    return r;
}

void BM_IpcRefusal(benchmark::State& state) {
    PermissionTable table;
    Bridge bridge(kKey, table);
    doubles::BridgeView view(bridge);
    const IpcRequest request = page_fetch();
    // As a back end reads a small body: at once, where the request arrives.
    const auto read_body = [&request](IpcBody& body) { body.add(request.body); };
    for (auto _ : state) {
        view.controller.ipc_request(request, true, read_body,
                                    [](SchemeAnswer answer) { benchmark::DoNotOptimize(answer.body.data()); });
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PostedRefusal(benchmark::State& state) {
    PermissionTable table;
    Bridge bridge(kKey, table);
    const std::string text = R"({"cmd":"bench_echo","callback":3735928559,"error":1234567890,)"
                             R"("payload":{"n":1},"options":{},"invokeKey":")" +
                             kKey + "\"}";
    doubles::BridgeView view(bridge);
    view.controller.document_committed("http://127.0.0.1:40123/throughput?prog=vantoro&path=message");
    for (auto _ : state) {
        view.controller.message_posted(
            PostingFrame::Main, "http://127.0.0.1:40123/throughput?prog=vantoro&path=message",
            view.controller.document(), text.size(), [&text] { return parse_posted_call(text); });
        view.loop.turn();  // the answers of this turn go to the page as one evaluation
        if (!view.port.evaluated.empty()) benchmark::DoNotOptimize(view.port.evaluated.back().data());
        view.port.evaluated.clear();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_IpcRefusal);
BENCHMARK(BM_PostedRefusal);

}  // namespace
}  // namespace vantoro
