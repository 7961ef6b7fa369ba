// Load in a real engine: many app-scheme fetches with aborts and navigation, many bridge
// calls, wrong keys, huge and malformed bodies, web-process crashes and downloads, while
// a 10 ms timer measures how late the shell's main loop runs. Every case is bounded in
// count and time; counts are in one place below.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/gtk/gtk_app_scheme.h"
#include "shell/gtk/gtk_webview.h"
#include "tests/engine/harness.h"

namespace vantoro::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Timing and memory targets are asserted only in a strict run (scripts/stress); the
// default run (scripts/test, CI) measures and prints them and checks everything else.
bool strict() {
    const char* value = std::getenv("VANTORO_STRESS_STRICT");
    return value && std::string(value) == "1";
}
int count(int strict_count, int default_count) { return strict() ? strict_count : default_count; }

// The default run makes a tenth of the bridge calls (the one long case) so the label
// finishes in well under a minute on two cores; everything else is the same.
const int kSchemeFetches = 10000;
const int kSchemeRounds = 20;
const int kSequentialInvokes = count(20000, 2000);
const int kParallelInvokes = count(80000, 8000);  // in batches of 64
const int kWrongKeyRequests = 1000;
const int kTerminations = 50;
const int kSameNameDownloads = 200;
const int kClickedDownloads = 5;     // of the 200, through a link with the download attribute
const int kDownloadsInFlight = 8;

// Strict lateness bound: p99 under load <= factor x p99 idle + floor. Under load the shell
// competes with its own web and network processes, which idle it does not: the floor is
// what that cost the cases at load averages 3-12 (up to 24 ms, 9-15 ms when quiet), the
// idle term what the machine adds beyond it.
constexpr double kLatencyIdleFactor = 3;
constexpr double kLatencyFloorMs = 30;
const double kIdleSeconds = strict() ? 1.0 : 0.5;  // before the load and again after it
constexpr double kLeakGrowth = 1.50;  // always a failure, strict or not

const char* kRefusal = "Command my_command not allowed by ACL";

EngineOptions at(const std::string& url, std::vector<std::pair<std::string, std::string>> env = {}) {
    EngineOptions options;
    options.start_url = url;
    options.env = std::move(env);
    options.timeout_seconds = 240;
    return options;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lateness of a repeating 10 ms timer on the shell's main loop. Each tick counts toward a
// phase: the case's load, the shell idle (measured before and after the load, so the
// machine's own delays in this run are known), or the engine alone carrying bytes that
// the shell refuses untouched (what a bare engine would cost for the same step).
class LatencyProbe {
public:
    enum Phase { kLoad, kIdle, kEngineOnly, kSettling /* not reported */, kPhases };

    LatencyProbe() {
        last_ = g_get_monotonic_time();
        source_ = g_timeout_add(10, &LatencyProbe::tick, this);
    }
    ~LatencyProbe() { g_source_remove(source_); }
    // Ticks until the next call count toward `phase`.
    void phase(Phase phase) {
        phase_ = phase;
        step_start_ = late_ms_[phase_].size();
    }
    // Lateness in milliseconds at the 99th percentile, and the worst, of one phase.
    double p99(Phase phase = kLoad) const {
        std::vector<double> sorted = late_ms_[phase];
        if (sorted.empty()) return 0;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    }
    double max(Phase phase = kLoad) const {
        const std::vector<double>& late = late_ms_[phase];
        return late.empty() ? 0 : *std::max_element(late.begin(), late.end());
    }
    std::size_t samples(Phase phase = kLoad) const { return late_ms_[phase].size(); }
    // Prints the worst lateness since the previous step, to show which step stalled.
    void step(const char* name) {
        double worst = 0;
        const std::vector<double>& late = late_ms_[phase_];
        for (std::size_t i = step_start_; i < late.size(); ++i) worst = std::max(worst, late[i]);
        std::printf("  %-48s worst lateness %.1f ms\n", name, worst);
        step_start_ = late.size();
    }

private:
    static gboolean tick(gpointer self) {
        auto* probe = static_cast<LatencyProbe*>(self);
        const gint64 now = g_get_monotonic_time();
        probe->late_ms_[probe->phase_].push_back(std::max(0.0, double(now - probe->last_) / 1000.0 - 10.0));
        probe->last_ = now;
        return G_SOURCE_CONTINUE;
    }
    guint source_ = 0;
    gint64 last_ = 0;
    Phase phase_ = kLoad;
    std::array<std::vector<double>, kPhases> late_ms_;
    std::size_t step_start_ = 0;
};

// Resident memory of the shell process, in KiB, after the allocator returned what it can.
long resident_kib() {
    malloc_trim(0);
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Each case leaves one line in $VANTORO_STRESS_REPORT (scripts/stress prints them as a
// table): counts, lateness and memory measured in the shell, its time and its result.
class Stress : public ::testing::Test {
protected:
    void SetUp() override {
        notes_ = make_temp_dir() + "/notes";
        started_ = std::chrono::steady_clock::now();
    }
    void TearDown() override {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        std::map<std::string, std::string> notes;
        std::istringstream lines(read_file(notes_));
        for (std::string line; std::getline(lines, line);) {
            const auto tab = line.find('\t');
            if (tab != std::string::npos) notes[line.substr(0, tab)] = line.substr(tab + 1);
        }
        const char* report = std::getenv("VANTORO_STRESS_REPORT");
        if (!report || !*report) return;
        const auto note = [&](const char* key) { return notes.count(key) ? notes[key] : std::string("-"); };
        char time[32];
        std::snprintf(time, sizeof time, "%.1f s", seconds);
        std::ofstream(report, std::ios::app)
            << ::testing::UnitTest::GetInstance()->current_test_info()->name() << '\t' << counts_ << '\t'
            << note("p99") << '\t' << note("idle") << '\t' << note("max") << '\t' << note("memory") << '\t' << time << '\t'
            << (HasFailure() ? "FAILED" : "passed") << '\n';
    }
    // Called in the shell process: hands a measurement back to TearDown.
    void note(const std::string& key, const std::string& value) const {
        std::ofstream(notes_, std::ios::app) << key << '\t' << value << '\n';
    }
    void counts(const std::string& text) {
        counts_ = text;
        std::printf("counts: %s (%s run)\n", text.c_str(), strict() ? "strict" : "default");
    }

    // Lateness is always measured and printed; the bound holds only in a strict run. It is
    // relative to the same timer idle in the same shell (before the load and after it), so
    // a busy machine's own delays raise it and a quiet one's lower it; a shell that holds
    // its loop past it in more than one tick in a hundred still fails it.
    void report_latency(Engine& e, LatencyProbe& probe) const {
        idle(e, probe);
        const double idle_p99 = probe.p99(LatencyProbe::kIdle);
        const double bound = kLatencyIdleFactor * idle_p99 + kLatencyFloorMs;
        char p99[32], max[32];
        std::snprintf(p99, sizeof p99, "%.1f ms", probe.p99());
        std::snprintf(max, sizeof max, "%.1f ms", probe.max());
        note("p99", p99);
        note("max", max);
        char idle_text[64];
        std::snprintf(idle_text, sizeof idle_text, "%.1f ms (bound %.1f ms)", idle_p99, bound);
        note("idle", idle_text);
        std::printf("main-loop lateness p99 %s, max %s over %zu ticks; idle p99 %s over %zu ticks\n", p99, max,
                    probe.samples(), idle_text, probe.samples(LatencyProbe::kIdle));
        if (probe.samples(LatencyProbe::kEngineOnly))
            std::printf("the engine alone: p99 %.1f ms, max %.1f ms over %zu ticks\n", probe.p99(LatencyProbe::kEngineOnly),
                        probe.max(LatencyProbe::kEngineOnly), probe.samples(LatencyProbe::kEngineOnly));
        // A few ticks prove the loop ran; the quickest cases end within 100 ms.
        EXPECT_GE(probe.samples(), 3u);
        if (strict()) {
            EXPECT_LE(probe.p99(), bound) << "p99 lateness of a 10 ms timer, over " << probe.samples()
                                          << " ticks, against " << kLatencyIdleFactor << " x the idle p99 + "
                                          << kLatencyFloorMs << " ms";
        }
    }
    // The shell left alone for a while: what this machine does to an idle loop's timer now.
    // The first moments are not counted: a page load's or a load step's last frames and
    // answers are still arriving then.
    static void idle(Engine& e, LatencyProbe& probe) {
        probe.phase(LatencyProbe::kSettling);
        e.spin(0.25);
        probe.phase(LatencyProbe::kIdle);
        e.spin(kIdleSeconds);
        probe.phase(LatencyProbe::kLoad);
    }
    // Growth within `bound` is a memory target (strict only); past kLeakGrowth it is a leak.
    void report_memory(long before, long after, double bound) const {
        char memory[96];
        std::snprintf(memory, sizeof memory, "%.1f -> %.1f MiB (%+.1f %%)", before / 1024.0, after / 1024.0,
                      before ? 100.0 * (double(after) / double(before) - 1) : 0.0);
        note("memory", memory);
        std::printf("resident memory %s\n", memory);
        ASSERT_GT(before, 0);
        EXPECT_LT(double(after), double(before) * kLeakGrowth) << "leak: " << memory;
        if (strict()) {
            EXPECT_LE(double(after), double(before) * bound) << memory;
        }
    }

    std::string notes_;
    std::string counts_;
    std::chrono::steady_clock::time_point started_;
};

std::string thousands(long n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string settle(const std::string& promise) {
    return "return await (" + promise + ").then((v) => ({ ok: v }), (e) => ({ err: e }));";
}

void hand_back(const std::string& path, const std::string& value) { std::ofstream(path) << value; }
std::string take_back(const std::string& path) { return read_file(path); }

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

TEST_F(Stress, app_scheme_fetches_half_aborted_while_navigating) {
    HttpServer server;
    server.html("/", "<!doctype html><title>a</title>");
    server.html("/away", "<!doctype html><title>away</title>");
    counts(thousands(kSchemeFetches) + " fetches in " + std::to_string(kSchemeRounds) + " rounds");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        LatencyProbe probe;
        idle(e, probe);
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
        std::printf("app scheme: %llu starts, %llu stops, %llu dropped\n", (unsigned long long)c.starts,
                    (unsigned long long)c.stops, (unsigned long long)c.dropped);
        report_memory(before, resident_kib(), 1.10);
        report_latency(e, probe);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.body_failed);
}

TEST_F(Stress, bridge_invokes_sequential_and_64_in_flight_are_all_refused) {
    HttpServer server;
    server.html("/", "<!doctype html><title>bridge</title>");
    counts(thousands(kSequentialInvokes) + " sequential + " + thousands(kParallelInvokes) + " in batches of 64");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        LatencyProbe probe;
        idle(e, probe);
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
        report_latency(e, probe);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.body_failed);
}

TEST_F(Stress, wrong_invoke_keys_fail_as_no_endpoint_and_are_reported_throttled) {
    HttpServer server;
    server.html("/", "<!doctype html><title>keys</title>");
    const std::string key_file = make_temp_dir() + "/key";
    counts(thousands(kWrongKeyRequests) + " requests");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        LatencyProbe probe;
        idle(e, probe);
        hand_back(key_file, e.shell().invoke_key);
        EXPECT_EQ(e.js("const calls = [];"
                       "for (let i = 0; i < " + std::to_string(kWrongKeyRequests) + "; i++) {"
                       "  const key = 'wrong-key-' + String(i).padStart(10, '0');"
                       "  calls.push(fetch('ipc://localhost/my_command', { method: 'POST', body: '{}', headers: {"
                       "    'Content-Type': 'application/json', 'Vantoro-Callback': '1', 'Vantoro-Error': '2',"
                       "    'Vantoro-Invoke-Key': key } }).then(() => 'answered', () => 'failed'));"
                       "}"
                       "const outcome = await Promise.race([Promise.all(calls),"
                       "  new Promise((r) => setTimeout(() => r('not all settled'), 20000))]);"
                       "return Array.isArray(outcome) ? [...new Set(outcome)] : outcome",
                       30),
                  json::array({"failed"}));
        // The right key is answered at once afterwards.
        const gint64 start = g_get_monotonic_time();
        EXPECT_EQ(e.js(settle("window.__VANTORO_BRIDGE__.invoke('my_command')")), json({{"err", kRefusal}}));
        const double answer_ms = double(g_get_monotonic_time() - start) / 1000.0;
        std::printf("the right key was answered in %.1f ms\n", answer_ms);
        if (strict()) {
            EXPECT_LT(answer_ms, 1000.0);
        }
        report_latency(e, probe);
    });
    EXPECT_EQ(run.exit_code, 0);
    const std::string key = take_back(key_file);
    ASSERT_FALSE(key.empty());
    // The first at once, then at most one summary a second.
    const std::size_t lines = count_of(run.stderr_text, "wrong invoke key");
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, 40u);
    EXPECT_EQ(run.stderr_text.find(key), std::string::npos);
    EXPECT_EQ(run.stderr_text.find("wrong-key-"), std::string::npos);
}

TEST_F(Stress, huge_deep_and_malformed_bodies_get_clean_errors) {
    HttpServer server;
    server.html("/", "<!doctype html><title>bodies</title>");
    counts("1 each");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        LatencyProbe probe;
        idle(e, probe);
        const std::string key = json(e.shell().invoke_key).dump();
        const std::string raw =
            "const raw = (body, headers) => fetch('ipc://localhost/my_command', { method: 'POST', body,"
            "  headers: Object.assign({ 'Content-Type': 'application/json', 'Vantoro-Callback': '1',"
            "    'Vantoro-Error': '2', 'Vantoro-Invoke-Key': " + key + " }, headers) })"
            "  .then(async (r) => [r.status, (await r.text()).slice(0, 80)], (e) => 'failed: ' + e);";
        const json too_large = json::array({500, "the request body is larger than 2097152 bytes"});
        // The engine alone: the same 64 MiB carried into the shell's process, with a wrong
        // key (refused before a byte is read) and posted inside an array (refused as not a
        // string before it is touched). First, so that the engine's growing its memory for
        // the first 64 MiB body counts as the engine's.
        probe.phase(LatencyProbe::kEngineOnly);
        EXPECT_EQ(e.js(raw + "const r = await raw(JSON.stringify({ s: 'x'.repeat(64 << 20) }),"
                             "  { 'Vantoro-Invoke-Key': 'wrong' });"
                             "return typeof r === 'string' && r.startsWith('failed: ')", 60),
                  true);
        probe.step("64 MiB JSON body, the engine alone");
        e.js("window.ipc.postMessage(['{' + 'x'.repeat(64 << 20)]);"
             "window.ipc.postMessage([JSON.stringify({ cmd: 'my_command', payload: { s: 'y'.repeat(64 << 20) } })]);"
             "await new Promise((r) => setTimeout(r, 2000))",
             60);
        probe.step("64 MiB posted messages, the engine alone");
        probe.phase(LatencyProbe::kLoad);
        // 64 MiB of JSON: past the cap, refused without being read further.
        EXPECT_EQ(e.js(raw + "return await raw(JSON.stringify({ s: 'x'.repeat(64 << 20) }))", 60), too_large);
        probe.step("64 MiB JSON body");
        // 100,000-deep nesting: refused before parsing.
        EXPECT_EQ(e.js(raw + "return await raw('['.repeat(100000) + ']'.repeat(100000))", 60),
                  json::array({500, "JSON nested deeper than 128 levels"}));
        probe.step("100,000-deep JSON body");
        // Malformed JSON of 64 MiB: past the cap as well.
        EXPECT_EQ(e.js(raw + "return await raw('{\"s\": \"' + 'x'.repeat(64 << 20))", 60), too_large);
        // 2 MiB of JSON: parsed and refused like any call.
        EXPECT_EQ(e.js(raw + "return await raw(JSON.stringify({ s: 'x'.repeat((2 << 20) - 16) }))", 60),
                  json::array({200, json(kRefusal).dump()}));
        probe.step("64 MiB malformed and 2 MiB JSON bodies");
        // Bytes 0x80-0xFF in every header (not UTF-8 on the wire).
        EXPECT_EQ(e.js(raw + "return await raw('{}', { 'Content-Type': '\\xff\\xfe', 'Vantoro-Callback': '\\xc3',"
                             " 'Vantoro-Error': '\\x80', 'X-Other': '\\xff' })"),
                  json::array({500, "the callback header value must be a string"}));
        EXPECT_EQ(e.js(raw + "return await raw('{}', { 'Vantoro-Invoke-Key': '\\xff\\xff' })"),
                  json::array({500, "the invoke key header value must be a string"}));
        probe.step("malformed UTF-8 headers");
        // 64 MiB posted messages, one not JSON and one a call: past the cap, ignored (the
        // engine does not say which frame posted, so nothing is reported in the page).
        EXPECT_EQ(e.js("const B = window.__VANTORO_BRIDGE__;"
                       "const seen = []; const original = console.error;"
                       "console.error = (m) => seen.push(String(m).slice(0, 40));"
                       "let answered = false;"
                       "const ok = B.transformCallback(() => { answered = true; }, true);"
                       "window.ipc.postMessage('{' + 'x'.repeat(64 << 20));"
                       "window.ipc.postMessage(JSON.stringify({ cmd: 'my_command', callback: ok, error: ok,"
                       "  payload: { s: 'y'.repeat(64 << 20) }, invokeKey: " + key + " }));"
                       "await new Promise((r) => setTimeout(r, 2000));"
                       "console.error = original; return [seen.length, answered]",
                       60),
                  json::array({0, false}));
        probe.step("64 MiB posted messages");
        // A 2 MiB posted call: refused through its error callback.
        EXPECT_EQ(e.js("const B = window.__VANTORO_BRIDGE__;"
                       "const got = new Promise((resolve) => {"
                       "  const ok = B.transformCallback(() => resolve('success'), true);"
                       "  const err = B.transformCallback((v) => resolve(v), true);"
                       "  window.ipc.postMessage(JSON.stringify({ cmd: 'my_command', callback: ok, error: err,"
                       "    payload: { s: 'y'.repeat((2 << 20) - 200) }, invokeKey: " + key + " }));"
                       "});"
                       "return await got",
                       60),
                  kRefusal);
        probe.step("2 MiB posted call");
        // Still serving.
        EXPECT_EQ(e.js(settle("window.__VANTORO_BRIDGE__.invoke('my_command')")), json({{"err", kRefusal}}));
        EXPECT_EQ(e.js("return (await fetch('vantoro://localhost/')).status"), 200);
        report_latency(e, probe);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.body_failed);
}

TEST_F(Stress, web_process_terminations_reload_each_time_and_memory_stays_flat) {
    HttpServer server;
    server.html("/", "<!doctype html><title>crash</title>");
    counts(std::to_string(kTerminations) + " in a row");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        LatencyProbe probe;
        idle(e, probe);
        // Each termination comes a calm minute after the last, as the back-off's clock sees
        // it, so every one reloads at once.
        static CrashClock::time_point now = CrashClock::now();
        gtk::controller_of(e.webview())->set_clock([] { return now; });
        long before = 0;
        for (int i = 0; i < kTerminations; ++i) {
            if (i == 5) before = resident_kib();
            e.js("window.marker = 1");
            const int loads = e.loads_finished();
            now += CrashReloadSchedule::kCalm;
            webkit_web_view_terminate_web_process(e.webview());
            ASSERT_TRUE(e.wait_loads(loads + 1, 20)) << "termination " << i;
            EXPECT_EQ(e.js("return window.marker ?? null"), nullptr) << "not a fresh page after termination " << i;
        }
        // Flat: within the few per cent the allocator and the engine's caches move anyway.
        report_memory(before, resident_kib(), 1.05);
        report_latency(e, probe);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.body_failed);
}

// Downloads the page did not start, as the network session reports them.
struct DownloadTally {
    int started = 0;
    int finished = 0;  // failed ones included
    std::vector<std::string> failures;

    static void on_started(WebKitNetworkSession*, WebKitDownload* download, gpointer self) {
        auto* tally = static_cast<DownloadTally*>(self);
        ++tally->started;
        g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload* d, GError* error, gpointer t) {
                             const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(d));
                             static_cast<DownloadTally*>(t)->failures.push_back(std::string(uri ? uri : "?") + ": " +
                                                                                 error->message);
                         }),
                         tally);
        g_signal_connect(download, "finished",
                         G_CALLBACK(+[](WebKitDownload*, gpointer t) { ++static_cast<DownloadTally*>(t)->finished; }),
                         tally);
    }
};

TEST_F(Stress, downloads_of_one_name_and_hostile_names_stay_distinct_inside_downloads) {
    HttpServer server;
    server.html("/", "<!doctype html><title>downloads</title>");
    // Each body names its request, so an overwritten or mixed-up file shows.
    server.route("/same", [](const HttpRequest& r) {
        return HttpResponse{200,
                            {{"Content-Type", "application/octet-stream"},
                             {"Content-Disposition", "attachment; filename=\"report.pdf\""}},
                            "same " + r.target};
    });
    const std::vector<std::string> hostile = {"../../escaped.txt", "/etc/passwd", "..", ".", "a\\..\\..\\b.txt",
                                              "%2e%2e%2fup.txt", "x/../../y.txt", "  ", "con.txt\x01"};
    server.route("/hostile", [&](const HttpRequest& r) {
        const std::size_t i = std::stoul(r.target.substr(r.target.find('=') + 1));
        return HttpResponse{200,
                            {{"Content-Type", "application/octet-stream"},
                             {"Content-Disposition", "attachment; filename=\"" + hostile[i] + "\""}},
                            "hostile " + r.target};
    });
    std::set<std::string> expected;
    for (int i = 0; i < kSameNameDownloads; ++i) expected.insert("same /same?n=" + std::to_string(i));
    for (std::size_t i = 0; i < hostile.size(); ++i) expected.insert("hostile /hostile?i=" + std::to_string(i));
    const int total = int(expected.size());
    counts(std::to_string(kSameNameDownloads) + " of one name (" + std::to_string(kClickedDownloads) +
           " clicked) + " + std::to_string(hostile.size()) + " hostile");

    const std::string home = make_temp_dir();
    const fs::path downloads = fs::path(home) / "Downloads";
    EngineRun run = run_engine(at(server.url("/"), {{"HOME", home}}), [&](Engine& e) {
        LatencyProbe probe;
        idle(e, probe);
        DownloadTally tally;
        WebKitNetworkSession* session = webkit_web_view_get_network_session(e.webview());
        const gulong handler =
            g_signal_connect(session, "download-started", G_CALLBACK(&DownloadTally::on_started), &tally);
        // A few through the page: links with the download attribute, one at a time,
        // each waited for to its end before the next.
        for (int i = 0; i < kClickedDownloads; ++i) {
            e.js("const a = document.createElement('a'); a.href = '/same?n=" + std::to_string(i) +
                 "'; a.download = ''; document.body.append(a); a.click(); a.remove();");
            ASSERT_TRUE(e.wait_until([&] { return tally.finished > i; }, 30)) << "click " << i << " downloaded nothing";
        }
        // The rest straight into the session's download path (the same start notice and
        // naming as a page's), several at a time.
        std::vector<std::string> uris;
        for (int i = kClickedDownloads; i < kSameNameDownloads; ++i) uris.push_back(server.url("/same?n=" + std::to_string(i)));
        for (std::size_t i = 0; i < hostile.size(); ++i) uris.push_back(server.url("/hostile?i=" + std::to_string(i)));
        std::vector<WebKitDownload*> started;
        for (const std::string& uri : uris) {
            ASSERT_TRUE(e.wait_until([&] { return tally.started - tally.finished < kDownloadsInFlight; }, 30))
                << "downloads stopped finishing at " << tally.finished;
            started.push_back(webkit_web_view_download_uri(e.webview(), uri.c_str()));
        }
        EXPECT_TRUE(e.wait_until([&] { return tally.finished >= total; }, 60))
            << tally.finished << " of " << total << " finished";
        g_signal_handler_disconnect(session, handler);
        for (WebKitDownload* download : started) g_object_unref(download);
        EXPECT_EQ(tally.started, total);
        EXPECT_EQ(tally.failures, std::vector<std::string>{});
        std::printf("downloads: %d started, %d finished, %zu failed\n", tally.started, tally.finished,
                    tally.failures.size());
        report_latency(e, probe);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.body_failed);
    // Every file distinct, complete and directly inside Downloads; none written elsewhere.
    std::set<std::string> bodies;
    int in_downloads = 0;
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        if (entry.path().parent_path() != downloads) {
            for (const char* escaped : {"escaped.txt", "passwd", "up.txt", "y.txt", "b.txt", "report.pdf"})
                EXPECT_EQ(name.find(escaped), std::string::npos) << entry.path();
            continue;
        }
        EXPECT_TRUE(name != "." && name != ".." && !name.empty()) << entry.path();
        bodies.insert(read_file(entry.path()));
        ++in_downloads;
    }
    EXPECT_EQ(in_downloads, total);
    EXPECT_EQ(bodies, expected) << "a download was overwritten, cut short or went astray";
    EXPECT_FALSE(fs::exists(fs::path(home).parent_path() / "escaped.txt"));
}

}  // namespace
}  // namespace vantoro::test
