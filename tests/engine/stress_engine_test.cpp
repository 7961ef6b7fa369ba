// Load in a real engine: many app-scheme fetches with aborts and navigation, many bridge
// calls, wrong keys, huge and malformed bodies, web-process crashes and downloads, while
// a 10 ms timer measures how late the shell's main loop runs. Every case is bounded in
// count and time; counts are in one place below.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/gtk/gtk_app_scheme.h"
#include "tests/engine/harness.h"

namespace vantoro::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Sized so the whole suite takes a few minutes on two cores.
constexpr int kSchemeFetches = 10000;
constexpr int kSchemeRounds = 20;
constexpr int kSequentialInvokes = 20000;
constexpr int kParallelInvokes = 80000;  // in batches of 64
constexpr int kWrongKeyRequests = 1000;
constexpr int kTerminations = 50;
constexpr int kSameNameDownloads = 200;

const char* kRefusal = "Command my_command not allowed by ACL";

EngineOptions at(const std::string& url, std::vector<std::pair<std::string, std::string>> env = {}) {
    EngineOptions options;
    options.start_url = url;
    options.env = std::move(env);
    options.timeout_seconds = 240;
    return options;
}

// Lateness of a repeating 10 ms timer on the shell's main loop.
class LatencyProbe {
public:
    LatencyProbe() {
        last_ = g_get_monotonic_time();
        source_ = g_timeout_add(10, &LatencyProbe::tick, this);
    }
    ~LatencyProbe() { g_source_remove(source_); }
    // Lateness in milliseconds at the 99th percentile.
    double p99() const {
        if (late_ms_.empty()) return 0;
        std::vector<double> sorted = late_ms_;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    }
    std::size_t samples() const { return late_ms_.size(); }
    // Prints the worst lateness since the previous step, to show which step stalled.
    void step(const char* name) {
        double worst = 0;
        for (std::size_t i = step_start_; i < late_ms_.size(); ++i) worst = std::max(worst, late_ms_[i]);
        std::printf("  %-40s worst lateness %.1f ms\n", name, worst);
        step_start_ = late_ms_.size();
    }

private:
    static gboolean tick(gpointer self) {
        auto* probe = static_cast<LatencyProbe*>(self);
        const gint64 now = g_get_monotonic_time();
        probe->late_ms_.push_back(std::max(0.0, double(now - probe->last_) / 1000.0 - 10.0));
        probe->last_ = now;
        return G_SOURCE_CONTINUE;
    }
    guint source_ = 0;
    gint64 last_ = 0;
    std::vector<double> late_ms_;
    std::size_t step_start_ = 0;
};

void expect_responsive(const LatencyProbe& probe) {
    EXPECT_GT(probe.samples(), 10u);
    EXPECT_LT(probe.p99(), 20.0) << "p99 lateness of a 10 ms timer, over " << probe.samples() << " ticks";
    std::printf("main-loop lateness p99 %.2f ms over %zu ticks\n", probe.p99(), probe.samples());
}

// Resident memory of the shell process, in KiB, after the allocator returned what it can.
long resident_kib() {
    malloc_trim(0);
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

std::string settle(const std::string& promise) {
    return "return await (" + promise + ").then((v) => ({ ok: v }), (e) => ({ err: e }));";
}

void hand_back(const std::string& path, const std::string& value) { std::ofstream(path) << value; }
std::string take_back(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t count_of(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// Starts `count` app-scheme fetches, every other one aborted after a random 0-4 ms.
std::string scheme_fetches(int count) {
    return "window.settled = 0; window.failures = [];"
           "for (let i = 0; i < " + std::to_string(count) + "; i++) {"
           "  const c = new AbortController();"
           "  const path = ['', 'index.html', 'nosuch.js', 'a/b/'][i % 4];"
           "  fetch('vantoro://localhost/' + path, { signal: c.signal })"
           "    .then((r) => r.arrayBuffer().then(() => { if (r.status !== 200) failures.push(r.status); }))"
           "    .catch((e) => { if (e.name !== 'AbortError') failures.push(e.name); })"
           "    .finally(() => { settled++; });"
           "  if (i % 2) setTimeout(() => c.abort(), Math.random() * 4);"
           "}";
}

TEST(Stress, app_scheme_fetches_half_aborted_while_navigating) {
    HttpServer server;
    server.html("/", "<!doctype html><title>a</title>");
    server.html("/away", "<!doctype html><title>away</title>");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        LatencyProbe probe;
        // Each job waits on its worker, so aborts and navigation find requests in flight.
        gtk::set_app_scheme_job_delay_for_testing(std::chrono::milliseconds(2));
        const int per_round = kSchemeFetches / kSchemeRounds;
        long before = 0;
        for (int round = 0; round < kSchemeRounds; ++round) {
            if (round == 1) before = resident_kib();  // after the first round has warmed caches
            e.js(scheme_fetches(per_round));
            if (round % 2) {
                // Leave while fetches are in flight, then come back.
                e.spin(0.005 * (round % 5));
                const int loads = e.loads_finished();
                webkit_web_view_load_uri(e.webview(), server.url("/away").c_str());
                ASSERT_TRUE(e.wait_loads(loads + 1, 20));
                webkit_web_view_go_back(e.webview());
                ASSERT_TRUE(e.wait_loads(loads + 2, 20));
            } else {
                EXPECT_EQ(e.js("while (settled < " + std::to_string(per_round) +
                               ") await new Promise((r) => setTimeout(r, 5)); return failures", 60),
                          json::array());
            }
        }
        // Every request that started was either answered to its end or stopped.
        ASSERT_TRUE(e.wait_until([] {
            const gtk::AppSchemeCounters c = gtk::app_scheme_counters();
            return c.finishes + c.stops >= c.starts;
        }, 20));
        e.spin(0.5);
        const gtk::AppSchemeCounters c = gtk::app_scheme_counters();
        EXPECT_GE(c.starts, std::uint64_t(kSchemeFetches / 2));
        EXPECT_EQ(c.finishes + c.stops, c.starts);
        EXPECT_EQ(c.responses, c.finishes);
        gtk::set_app_scheme_job_delay_for_testing(std::chrono::milliseconds(0));
        EXPECT_EQ(e.js("return (await fetch('vantoro://localhost/')).status"), 200);
        const long after = resident_kib();
        EXPECT_LT(double(after), double(before) * 1.10) << "resident KiB before " << before << ", after " << after;
        std::printf("app scheme: %llu starts, %llu stops, %llu dropped; RSS %ld -> %ld KiB\n",
                    (unsigned long long)c.starts, (unsigned long long)c.stops, (unsigned long long)c.dropped,
                    before, after);
        expect_responsive(probe);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.body_failed);
}

TEST(Stress, bridge_invokes_sequential_and_64_in_flight_are_all_refused) {
    HttpServer server;
    server.html("/", "<!doctype html><title>bridge</title>");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        LatencyProbe probe;
        const json wrong = e.js(
            "const B = window.__VANTORO_BRIDGE__; let wrong = 0;"
            "const check = (p) => p.then(() => { wrong++; }, (err) => { if (err !== " + json(kRefusal).dump() +
            ") wrong++; });"
            "for (let i = 0; i < " + std::to_string(kSequentialInvokes) + "; i++) await check(B.invoke('my_command', { i }));"
            "for (let i = 0; i < " + std::to_string(kParallelInvokes) + "; i += 64) {"
            "  const batch = [];"
            "  for (let k = 0; k < 64; k++) batch.push(check(B.invoke('my_command', { i: i + k })));"
            "  await Promise.all(batch);"
            "}"
            "return [wrong, B.callbacks.size];",
            240);
        EXPECT_EQ(wrong, json::array({0, 0})) << "[calls not refused with the right text, callbacks left]";
        expect_responsive(probe);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.body_failed);
}

TEST(Stress, wrong_invoke_keys_get_no_answer_and_one_line_each) {
    HttpServer server;
    server.html("/", "<!doctype html><title>keys</title>");
    const std::string key_file = make_temp_dir() + "/key";
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        LatencyProbe probe;
        hand_back(key_file, e.shell().invoke_key);
        EXPECT_EQ(e.js("const calls = [];"
                       "for (let i = 0; i < " + std::to_string(kWrongKeyRequests) + "; i++) {"
                       "  const key = 'wrong-key-' + String(i).padStart(10, '0');"
                       "  calls.push(fetch('ipc://localhost/my_command', { method: 'POST', body: '{}', headers: {"
                       "    'Content-Type': 'application/json', 'Vantoro-Callback': '1', 'Vantoro-Error': '2',"
                       "    'Vantoro-Invoke-Key': key } }).then(() => 'answered', () => 'failed'));"
                       "}"
                       "const outcome = await Promise.race([Promise.all(calls),"
                       "  new Promise((r) => setTimeout(() => r('no answer'), 3000))]);"
                       "return outcome",
                       30),
                  "no answer");
        // The right key is answered at once afterwards.
        const gint64 start = g_get_monotonic_time();
        EXPECT_EQ(e.js(settle("window.__VANTORO_BRIDGE__.invoke('my_command')")), json({{"err", kRefusal}}));
        EXPECT_LT(g_get_monotonic_time() - start, 1000000);
        expect_responsive(probe);
    });
    EXPECT_EQ(run.exit_code, 0);
    const std::string key = take_back(key_file);
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(count_of(run.stderr_text, "wrong invoke key"), std::size_t(kWrongKeyRequests));
    EXPECT_EQ(run.stderr_text.find(key), std::string::npos);
    EXPECT_EQ(run.stderr_text.find("wrong-key-"), std::string::npos);
}

TEST(Stress, huge_deep_and_malformed_bodies_get_clean_errors) {
    HttpServer server;
    server.html("/", "<!doctype html><title>bodies</title>");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        LatencyProbe probe;
        const std::string key = json(e.shell().invoke_key).dump();
        const std::string raw =
            "const raw = (body, headers) => fetch('ipc://localhost/my_command', { method: 'POST', body,"
            "  headers: Object.assign({ 'Content-Type': 'application/json', 'Vantoro-Callback': '1',"
            "    'Vantoro-Error': '2', 'Vantoro-Invoke-Key': " + key + " }, headers) })"
            "  .then(async (r) => [r.status, (await r.text()).slice(0, 80)], (e) => 'failed: ' + e);";
        // 64 MiB of JSON: parsed and refused like any call.
        EXPECT_EQ(e.js(raw + "return await raw(JSON.stringify({ s: 'x'.repeat(64 << 20) }))", 60),
                  json::array({200, json(kRefusal).dump()}));
        probe.step("64 MiB JSON body");
        // 100,000-deep nesting: parsed without recursion, refused.
        EXPECT_EQ(e.js(raw + "return await raw('['.repeat(100000) + ']'.repeat(100000))", 60),
                  json::array({200, json(kRefusal).dump()}));
        probe.step("100,000-deep JSON body");
        // Malformed JSON of 64 MiB: a parse error answer.
        const json bad = e.js(raw + "return await raw('{\"s\": \"' + 'x'.repeat(64 << 20))", 60);
        ASSERT_TRUE(bad.is_array()) << bad;
        EXPECT_EQ(bad[0], 500);
        probe.step("64 MiB malformed JSON body");
        // Bytes 0x80-0xFF in every header (not UTF-8 on the wire).
        EXPECT_EQ(e.js(raw + "return await raw('{}', { 'Content-Type': '\\xff\\xfe', 'Vantoro-Callback': '\\xc3',"
                             " 'Vantoro-Error': '\\x80', 'X-Other': '\\xff' })"),
                  json::array({500, "the callback header value must be a string"}));
        EXPECT_EQ(e.js(raw + "return await raw('{}', { 'Vantoro-Invoke-Key': '\\xff\\xff' })"),
                  json::array({500, "the invoke key header value must be a string"}));
        probe.step("malformed UTF-8 headers");
        // A 64 MiB posted message that is not JSON: the console error, in the page.
        EXPECT_EQ(e.js("const seen = []; const original = console.error;"
                       "console.error = (m) => seen.push(String(m).slice(0, 40));"
                       "window.ipc.postMessage('{' + 'x'.repeat(64 << 20));"
                       "while (!seen.length) await new Promise((r) => setTimeout(r, 10));"
                       "console.error = original; return seen.length",
                       60),
                  1);
        probe.step("64 MiB malformed posted message");
        // A 64 MiB posted message that is a call: refused through its error callback.
        EXPECT_EQ(e.js("const B = window.__VANTORO_BRIDGE__;"
                       "const got = new Promise((resolve) => {"
                       "  const ok = B.transformCallback(() => resolve('success'), true);"
                       "  const err = B.transformCallback((v) => resolve(v), true);"
                       "  window.ipc.postMessage(JSON.stringify({ cmd: 'my_command', callback: ok, error: err,"
                       "    payload: { s: 'y'.repeat(64 << 20) }, invokeKey: " + key + " }));"
                       "});"
                       "return await got",
                       60),
                  kRefusal);
        probe.step("64 MiB posted call");
        // Still serving.
        EXPECT_EQ(e.js(settle("window.__VANTORO_BRIDGE__.invoke('my_command')")), json({{"err", kRefusal}}));
        EXPECT_EQ(e.js("return (await fetch('vantoro://localhost/')).status"), 200);
        expect_responsive(probe);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.body_failed);
}

TEST(Stress, web_process_terminations_reload_each_time_and_memory_stays_flat) {
    HttpServer server;
    server.html("/", "<!doctype html><title>crash</title>");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        LatencyProbe probe;
        long before = 0;
        for (int i = 0; i < kTerminations; ++i) {
            if (i == 5) before = resident_kib();
            e.js("window.marker = 1");
            const int loads = e.loads_finished();
            webkit_web_view_terminate_web_process(e.webview());
            ASSERT_TRUE(e.wait_loads(loads + 1, 20)) << "termination " << i;
            EXPECT_EQ(e.js("return window.marker ?? null"), nullptr) << "not a fresh page after termination " << i;
        }
        const long after = resident_kib();
        EXPECT_LT(double(after), double(before) * 1.10) << "resident KiB before " << before << ", after " << after;
        std::printf("terminations: RSS %ld -> %ld KiB\n", before, after);
        expect_responsive(probe);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.body_failed);
}

TEST(Stress, downloads_of_one_name_and_hostile_names_stay_distinct_inside_downloads) {
    HttpServer server;
    server.html("/", "<!doctype html><title>downloads</title>");
    server.route("/same", [](const HttpRequest& r) {
        return HttpResponse{200,
                            {{"Content-Type", "application/octet-stream"},
                             {"Content-Disposition", "attachment; filename=\"report.pdf\""}},
                            "body " + r.target};
    });
    const std::vector<std::string> hostile = {"../../escaped.txt", "/etc/passwd", "..", ".", "a\\..\\..\\b.txt",
                                              "%2e%2e%2fup.txt", "x/../../y.txt", "  ", "con.txt\x01"};
    server.route("/hostile", [&](const HttpRequest& r) {
        const std::size_t i = std::stoul(r.target.substr(r.target.find('=') + 1));
        return HttpResponse{200,
                            {{"Content-Type", "application/octet-stream"},
                             {"Content-Disposition", "attachment; filename=\"" + hostile[i] + "\""}},
                            "hostile " + std::to_string(i)};
    });
    const std::string home = make_temp_dir();
    const fs::path downloads = fs::path(home) / "Downloads";
    const std::size_t total = kSameNameDownloads + hostile.size();
    const auto files = [&] {
        std::size_t n = 0;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(downloads, ec))
            if (entry.is_regular_file()) ++n;
        return n;
    };
    EngineRun run = run_engine(at(server.url("/"), {{"HOME", home}}), [&](Engine& e) {
        LatencyProbe probe;
        // One link at a time: links clicked in one go replace each other's navigation
        // before any becomes a download.
        const auto click = [&](const std::string& href, std::size_t expected) {
            e.js("const a = document.createElement('a'); a.href = " + json(href).dump() +
                 "; a.download = ''; document.body.append(a); a.click(); a.remove();");
            EXPECT_TRUE(e.wait_until([&] { return files() >= expected; }, 15)) << href;
        };
        for (int i = 0; i < kSameNameDownloads; ++i) click("/same?n=" + std::to_string(i), std::size_t(i + 1));
        for (std::size_t i = 0; i < hostile.size(); ++i)
            click("/hostile?i=" + std::to_string(i), kSameNameDownloads + i + 1);
        EXPECT_TRUE(e.wait_until([&] { return files() >= total; }, 60)) << files() << " of " << total;
        e.spin(1.0);  // let the last ones finish writing
        expect_responsive(probe);
    });
    EXPECT_EQ(run.exit_code, 0);
    // Every file distinct, complete and directly inside Downloads; none written elsewhere.
    std::set<std::string> bodies;
    std::size_t in_downloads = 0;
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        if (entry.path().parent_path() != downloads) {
            for (const char* escaped : {"escaped.txt", "passwd", "up.txt", "y.txt", "b.txt", "report.pdf"})
                EXPECT_EQ(name.find(escaped), std::string::npos) << entry.path();
            continue;
        }
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        bodies.insert(text.str());
        ++in_downloads;
    }
    EXPECT_EQ(in_downloads, total);
    EXPECT_EQ(bodies.size(), total) << "a download was overwritten or cut short";
    EXPECT_FALSE(fs::exists(fs::path(home).parent_path() / "escaped.txt"));
}

}  // namespace
}  // namespace vantoro::test
