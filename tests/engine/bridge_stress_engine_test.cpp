// Hostile load on the bridge in a real engine: floods of wrong-key requests from a
// cross-origin frame, several oversized bodies at once, and standard error a full pipe
// nobody reads. Bounded in count and time; a strict run (scripts/stress) uses the full
// counts, the default run (scripts/test, CI) a tenth.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/engine/harness.h"

namespace vantoro::test {
namespace {

using nlohmann::json;

bool strict() {
    const char* value = std::getenv("VANTORO_STRESS_STRICT");
    return value && std::string(value) == "1";
}
int count(int strict_count, int default_count) { return strict() ? strict_count : default_count; }

const int kWrongKeyRequests = count(100000, 10000);
const int kInFlight = 500;  // wrong-key requests the frame keeps going at once
const int kHostileBodies = 4;
const int kHostileBodyMiB = 10;

// Memory bounds hold in every run: past them the shell keeps what pages send.
constexpr double kSettledGrowthMiB = 50;
constexpr double kPeakGrowthMiB = 100;

const char* kRefusal = "Command my_command not allowed by ACL";

EngineOptions at(const std::string& url) {
    EngineOptions options;
    options.start_url = url;
    options.timeout_seconds = 240;
    return options;
}

// A value of the shell's own /proc/self/status, in KiB.
long status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    return 0;
}
long resident_kib() {
    malloc_trim(0);
    return status_kib("VmRSS");
}
// Starts a fresh peak (VmHWM) from the current resident size.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string mib(long kib) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", kib / 1024.0);
    return text;
}

// The bridge's answer to the page's own call, as the page sees it.
std::string own_call() {
    return "return await window.__VANTORO_BRIDGE__.invoke('my_command').then((v) => ({ ok: v }), (e) => e)";
}

// Each case adds one line to $VANTORO_STRESS_REPORT, as the other stress cases do.
class BridgeStress : public ::testing::Test {
protected:
    void SetUp() override {
        notes_ = make_temp_dir() + "/notes";
        started_ = std::chrono::steady_clock::now();
    }
    void TearDown() override {
        const char* report = std::getenv("VANTORO_STRESS_REPORT");
        if (!report || !*report) return;
        std::map<std::string, std::string> notes;
        std::ifstream in(notes_);
        for (std::string line; std::getline(in, line);)
            if (const auto tab = line.find('\t'); tab != std::string::npos) notes[line.substr(0, tab)] = line.substr(tab + 1);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        char time[32];
        std::snprintf(time, sizeof time, "%.1f s", seconds);
        std::ofstream(report, std::ios::app)
            << ::testing::UnitTest::GetInstance()->current_test_info()->name() << '\t' << counts_ << "\t-\t-\t-\t"
            << (notes.count("memory") ? notes["memory"] : "-") << '\t' << time << '\t'
            << (HasFailure() ? "FAILED" : "passed") << '\n';
    }
    // In the shell process: hands the memory figure back to TearDown.
    void note_memory(const std::string& text) const {
        std::ofstream(notes_, std::ios::app) << "memory\t" << text << '\n';
        std::printf("resident memory %s\n", text.c_str());
    }
    void counts(const std::string& text) {
        counts_ = text;
        std::printf("counts: %s (%s run)\n", text.c_str(), strict() ? "strict" : "default");
    }

    std::string notes_;
    std::string counts_;
    std::chrono::steady_clock::time_point started_;
};

// A third-party frame floods the ipc scheme with guessed keys; `settled` counts the
// requests that ended, `answered` those that got any answer at all.
std::string flood_frame(int total) {
    return "<!doctype html><script>"
           "window.settled = 0; window.answered = 0;"
           "const total = " + std::to_string(total) + ";"
           "let started = 0;"
           "function one() {"
           "  if (started >= total) return;"
           "  const key = 'guessed-' + String(started++).padStart(12, '0');"
           "  fetch('ipc://localhost/my_command', { method: 'POST', body: '{}', headers: {"
           "    'Content-Type': 'application/json', 'Vantoro-Callback': '1', 'Vantoro-Error': '2',"
           "    'Vantoro-Invoke-Key': key } })"
           "    .then(() => { answered++; }, () => {})"
           "    .finally(() => { settled++; if (settled === total) parent.postMessage([settled, answered], '*');"
           "                     else one(); });"
           "}"
           "for (let i = 0; i < " + std::to_string(kInFlight) + "; i++) one();"
           "</script>";
}

// Embeds the flooding frame and waits for its report, [settled, answered], or "timeout".
std::string run_flood(const std::string& frame_url, int seconds) {
    return "const frame = document.createElement('iframe');"
           "const done = new Promise((r) => addEventListener('message', (m) => r(m.data)));"
           "frame.src = " + json(frame_url).dump() + "; document.body.append(frame);"
           "const outcome = await Promise.race([done, new Promise((r) => setTimeout(() => r('timeout'), " +
           std::to_string(seconds * 1000) + "))]);"
           "frame.remove(); return outcome";
}

TEST_F(BridgeStress, wrong_key_flood_from_a_frame_settles_every_request_and_memory_returns) {
    HttpServer top, ad;
    top.html("/", "<!doctype html><title>top</title>");
    ad.html("/warm", flood_frame(kInFlight));
    ad.html("/flood", flood_frame(kWrongKeyRequests));
    counts(std::to_string(kWrongKeyRequests) + " requests, " + std::to_string(kInFlight) + " in flight");
    EngineRun run = run_engine(at(top.url("/")), [&](Engine& e) {
        // A first small round warms the engine's caches before the baseline.
        EXPECT_EQ(e.js(run_flood(ad.url("/warm"), 30), 40), json::array({kInFlight, 0}));
        e.spin(0.5);
        const long before = resident_kib();
        EXPECT_EQ(e.js(run_flood(ad.url("/flood"), 150), 160), json::array({kWrongKeyRequests, 0}))
            << "every request settles, none is answered";
        e.spin(1.0);  // the frame has gone: whatever it left behind is released
        const long after = resident_kib();
        note_memory(mib(before) + " -> " + mib(after) + " after the frame left");
        EXPECT_LT(double(after - before) / 1024.0, kSettledGrowthMiB) << mib(before) << " -> " << mib(after);
        EXPECT_EQ(e.js(own_call()), kRefusal);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.body_failed);
}

TEST_F(BridgeStress, hostile_bodies_at_once_are_refused_without_being_buffered) {
    HttpServer server;
    server.html("/", "<!doctype html><title>bodies</title>");
    counts(std::to_string(kHostileBodies) + " x " + std::to_string(kHostileBodyMiB) + " MiB at once");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        const std::string key = json(e.shell().invoke_key).dump();
        // The page builds its bodies before the baseline: only what the shell does counts.
        e.js("window.bodies = [];"
             "for (let i = 0; i < " + std::to_string(kHostileBodies) + "; i++)"
             "  bodies.push((i % 2 ? '{\"a\":' : '[').repeat((" + std::to_string(kHostileBodyMiB) +
             " << 20) / (i % 2 ? 5 : 1)));");
        EXPECT_EQ(e.js(own_call()), kRefusal);
        e.spin(0.5);
        const long before = resident_kib();
        reset_peak();
        EXPECT_EQ(e.js("const sent = bodies.map((body) => fetch('ipc://localhost/my_command', { method: 'POST', body,"
                       "  headers: { 'Content-Type': 'application/json', 'Vantoro-Callback': '1',"
                       "    'Vantoro-Error': '2', 'Vantoro-Invoke-Key': " + key + " } })"
                       "  .then(async (r) => r.status + ' ' + (await r.text()), (e) => 'failed: ' + e));"
                       "return [...new Set(await Promise.all(sent))]",
                       60),
                  json::array({"500 the request body is larger than 2097152 bytes"}));
        const long peak = status_kib("VmHWM");
        note_memory(mib(before) + ", peak " + mib(peak) + " (+" + mib(peak - before) + ")");
        EXPECT_LT(double(peak - before) / 1024.0, kPeakGrowthMiB) << mib(before) << " peak " << mib(peak);
        EXPECT_EQ(e.js(own_call()), kRefusal);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.body_failed);
}

// Standard error a pipe that is full and never read: the shell's lines about what pages
// do must never block its main loop.
TEST_F(BridgeStress, stderr_a_full_pipe_nobody_reads_and_the_bridge_keeps_answering) {
    HttpServer server;
    server.html("/", "<!doctype html><title>stderr</title>");
    counts(std::to_string(kWrongKeyRequests) + " wrong keys + " + std::to_string(kWrongKeyRequests / 10) +
           " unreadable posts");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // Fill the pipe, then make it the blocking standard error; the read end stays open
        // (a write then blocks instead of failing) and nobody reads it.
        ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
        const std::string filler(4096, 'f');
        while (::write(fds[1], filler.data(), filler.size()) > 0) {
        }
        ::fcntl(fds[1], F_SETFL, 0);
        const int saved = ::dup(2);
        ::dup2(fds[1], 2);
        EXPECT_EQ(e.js("let settled = 0, answered = 0, started = 0;"
                       "const total = " + std::to_string(kWrongKeyRequests) + ";"
                       "for (let i = 0; i < total / 10; i++) window.ipc.postMessage('{not json ' + i);"
                       "await new Promise((resolve) => {"
                       "  function one() {"
                       "    if (started >= total) return;"
                       "    const key = 'wrong-' + String(started++).padStart(14, '0');"
                       "    fetch('ipc://localhost/my_command', { method: 'POST', body: '{}', headers: {"
                       "      'Content-Type': 'application/json', 'Vantoro-Callback': '1', 'Vantoro-Error': '2',"
                       "      'Vantoro-Invoke-Key': key } })"
                       "      .then(() => { answered++; }, () => {})"
                       "      .finally(() => { if (++settled === total) resolve(); else one(); });"
                       "  }"
                       "  for (let i = 0; i < " + std::to_string(kInFlight) + "; i++) one();"
                       "  setTimeout(resolve, 150000);"
                       "});"
                       "return [settled, answered]",
                       160),
                  json::array({kWrongKeyRequests, 0}));
        // The page's own calls, on both paths, still answered at once.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(e.js(own_call()), kRefusal);
        EXPECT_EQ(e.js("const B = window.__VANTORO_BRIDGE__;"
                       "return await new Promise((resolve) => {"
                       "  const id = B.transformCallback((v) => resolve(v), true);"
                       "  window.ipc.postMessage(JSON.stringify({ cmd: 'my_command', callback: id, error: id,"
                       "    payload: {}, invokeKey: " + json(e.shell().invoke_key).dump() + " }));"
                       "})"),
                  kRefusal);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("with standard error full, the page's own calls were answered in %.1f ms\n", ms);
        ::dup2(saved, 2);  // the writer may stay blocked on the full pipe; it holds nothing else
        ::close(saved);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.body_failed);
}

}  // namespace
}  // namespace vantoro::test
