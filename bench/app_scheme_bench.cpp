// In-process cost of serving one app-scheme request: the serving algorithm alone (lookup,
// decompression, sniffing, headers) and the whole trip through the task pool.
#include <benchmark/benchmark.h>

#include <future>

#include "shell/scheme/app_scheme.h"
#include "shell/scheme/app_scheme_handler.h"
#include "shell/scheme/live_requests.h"
#include "support/task_pool.h"

namespace vantoro {
namespace {

// Aborts when the URL can't be made into a request, so a typo in a benchmark URL ends the run
// instead of timing something else.
SchemeRequest request_for(const char* url) {
    auto r = make_scheme_request(url, "GET", {{"Accept", "*/*"}});
    if (!r) std::abort();
    return std::move(*r);
}

// The asset table and the request are built once, before the loop, so the measured time holds only
// the serving call and the building of its headers.
void serve_one(benchmark::State& state, const char* url) {
    const AssetTable assets = embedded_assets();
    const SchemeRequest request = request_for(url);
    for (auto _ : state) {
        SchemeResponse response = serve_app_scheme(request, assets, "https://app.vantoro.tech", "vantoro");
        HeaderList headers = delivery_headers(response);
        // Both results are otherwise unused; handing their data to DoNotOptimize keeps the
        // compiler from dropping the work that made them.
        benchmark::DoNotOptimize(response.body.data());
        benchmark::DoNotOptimize(headers.items().data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ServeRoot(benchmark::State& state) { serve_one(state, "vantoro://localhost/"); }
void BM_ServeUnknownPathFallback(benchmark::State& state) {
    serve_one(state, "vantoro://localhost/images/brand-logo.png");
}
void BM_ServeSvgPath(benchmark::State& state) { serve_one(state, "vantoro://localhost/chart.svg"); }

void BM_RootLookupOnly(benchmark::State& state) {
    const AssetTable assets = embedded_assets();
    for (auto _ : state) benchmark::DoNotOptimize(assets.get("/index.html"));
}

// Handler -> pool job -> responder -> liveness-checked delivery, as one request travels.
void BM_ServeThroughTaskPool(benchmark::State& state) {
    // The handler is given this pool's address, so the pool is declared first and, as locals die
    // in reverse order, outlives it.
    TaskPool pool(TaskPool::default_size());
    AppSchemeHandler handler(embedded_assets(), "https://app.vantoro.tech", "vantoro", &pool);
    LiveRequests live;
    struct NullTarget : DeliveryTarget {
        void send_response(std::uint16_t, const HeaderList&) override {}
        void send_data(std::string body) override { benchmark::DoNotOptimize(body.data()); }
        void finish() override {}
        void fail() override {}
    } target;
    for (auto _ : state) {
        // A promise can be fulfilled only once, so each iteration needs a new one.
        std::promise<SchemeResponse> done;
        auto id = live.start(1);
        // The responder refers to done on this stack frame, so the iteration must not end before
        // the answer has come. The request is also built here, inside the timed loop, unlike in
        // serve_one.
        handler.handle(request_for("vantoro://localhost/"),
                       Responder([&](SchemeResponse r) { done.set_value(std::move(r)); }));
        // Blocks until the responder runs, which keeps one request in flight at a time: the figure
        // is a round trip, not the pool's peak throughput.
        SchemeResponse response = done.get_future().get();
        deliver(live, id, scheme_answer(std::move(response)), target);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ServeRoot);
BENCHMARK(BM_ServeUnknownPathFallback);
BENCHMARK(BM_ServeSvgPath);
BENCHMARK(BM_RootLookupOnly);
// This thread sleeps in get() while a request is out, so its CPU time would miss work done on the
// pool; wall time counts it.
BENCHMARK(BM_ServeThroughTaskPool)->UseRealTime();

}  // namespace
}  // namespace vantoro
