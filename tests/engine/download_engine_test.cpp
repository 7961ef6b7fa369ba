// Downloads in the real engine: what it writes, where, under which names, and what the
// shell says when a file cannot be saved.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/harness.h"

namespace vantoro::test {
namespace {

namespace fs = std::filesystem;

// These tests run the real engine against a local HTTP server and judge it by the files, file
// names and error output it leaves. A test serves a page with a script function, points HOME at a
// fresh temporary directory, and has the engine call that function to click a download link.
// Inside the run it waits for files to appear; after the run it checks the exit code, the folder
// listing and standard error. The body below is also the completion marker: a download counts as
// finished once its file holds exactly these bytes.
constexpr const char* kBody = "%PDF-1.4 downloaded";

// A file that is missing or cannot be opened reads as an empty string, so callers can poll a path
// before it exists. Symbolic links are followed.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// next line runs. Existing content is replaced.
void write_file(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

EngineOptions at(const std::string& url, std::vector<std::pair<std::string, std::string>> env) {
    EngineOptions o;
    o.start_url = url;
    o.env = std::move(env);
    return o;
}

// A page whose script clicks a download link for any name and URL.
HttpServer& serve_downloads(HttpServer& server) {
    server.html("/", "<!doctype html><script>function save(href, name) {"
                     "const a = document.createElement('a'); a.href = href; a.download = name;"
                     "document.body.append(a); a.click(); a.remove(); }</script>");
    server.route("/file", [](const HttpRequest&) {
        return HttpResponse{200, {{"Content-Type", "application/octet-stream"}}, kBody};
    });
    return server;
}

// Dumping both values as JSON quotes and escapes them into valid script strings. The name must be
// valid UTF-8, or the dump throws. This only clicks the link; wait for the file separately, for
// instance with saved().
void save(Engine& e, const std::string& href, const std::string& name) {
    e.js("save(" + nlohmann::json(href).dump() + ", " + nlohmann::json(name).dump() + ")");
}

// The status is taken without following links, so a link at this path never counts, even if its
// target holds the right bytes. Comparing the whole content keeps a partly written file from
// counting. It suits only downloads whose body is kBody.
bool saved(Engine& e, const fs::path& p, double seconds = 10) {
    return e.wait_until([&] { return fs::is_regular_file(fs::symlink_status(p)) && read_file(p) == kBody; }, seconds);
}

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that does not exist gives an empty list instead of an
    // exception. Hidden names are included, and the sort is needed because directory order is
    // unspecified.
    for (const auto& entry : fs::directory_iterator(dir, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The engine may add a file while the folder is being removed: try again until it is gone.
bool remove_folder(const fs::path& dir) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::error_code ec;
        fs::remove_all(dir, ec);
        if (!fs::exists(fs::symlink_status(dir))) return true;
    }
    return false;
}

// The engine's own file inside the download's private directory: the transfer is under way.
bool transfer_under_way(const fs::path& downloads) {
    for (const auto& name : entries(downloads))
        if (!entries(downloads / name).empty()) return true;
    return false;
}

// Counts lines, not occurrences: a line that holds the needle twice adds one.
int lines_naming(const std::string& text, const std::string& needle) {
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(needle) != std::string::npos) ++n;
    return n;
}

TEST(Downloads, nothing_is_written_through_a_link_planted_at_a_name_the_engine_derives) {
    HttpServer server;
    serve_downloads(server);
    const fs::path home = make_temp_dir();
    const fs::path downloads = home / "Downloads";
    fs::create_directories(downloads);
    fs::create_directories(home / "autostart");
    write_file(home / "precious.txt", "precious");
    // The engine writes "<name>.wkdownload" first: one link to a file outside, one dangling.
    fs::create_symlink("../precious.txt", downloads / "report.pdf.wkdownload");
    // This link's target does not exist, so writing through it would create a file in autostart.
    fs::create_symlink(home / "autostart" / "evil.desktop", downloads / "evil.desktop.wkdownload");

    EngineRun run = run_engine(at(server.url("/"), {{"HOME", home.string()}}), [&](Engine& e) {
        save(e, "/file", "report.pdf");
        // report.pdf itself is free, but its derived name report.pdf.wkdownload is taken by the
        // link, so the engine is expected to move on to the next number.
        EXPECT_TRUE(saved(e, downloads / "report (1).pdf"));
        save(e, "/file", "evil.desktop");
        EXPECT_TRUE(saved(e, downloads / "evil (1).desktop"));
        e.spin(0.3);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(read_file(home / "precious.txt"), "precious");
    // The link status is checked, so even a dangling link at this place would fail the test.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home / "autostart" / "evil.desktop")));
    // The planted links are left alone, and no private directory is left behind.
    EXPECT_EQ(entries(downloads), (std::vector<std::string>{"evil (1).desktop", "evil.desktop.wkdownload",
                                                            "report (1).pdf", "report.pdf.wkdownload"}));
    EXPECT_TRUE(fs::is_symlink(downloads / "report.pdf.wkdownload"));
    EXPECT_TRUE(fs::is_symlink(downloads / "evil.desktop.wkdownload"));
}

TEST(Downloads, names_of_200_to_300_bytes_are_saved_under_a_name_every_derived_name_of_which_fits) {
    HttpServer server;
    serve_downloads(server);
    const fs::path home = make_temp_dir();
    const fs::path downloads = home / "Downloads";
    struct Case {
        std::string name;
        std::string stem;  // of the original, without ".pdf"
    };
    std::vector<Case> cases;
    const std::string letters = "abcdefghijklmnop";
    std::size_t i = 0;
    // The sizes crowd around 243, the longest name that still leaves room for the 12 bytes of
    // ".wkdownload~" within 255.
    for (std::size_t size : {200, 240, 243, 244, 245, 250, 255, 256, 270, 300}) {
        // One letter, size - 5 fillers and the four bytes of ".pdf" add up to size: for 200, 1 +
        // 195 + 4. The differing first letter keeps shortened names from colliding and lets each
        // be matched to its case.
        const std::string stem = letters[i++] + std::string(size - 5, 'x');
        cases.push_back({stem + ".pdf", stem});
    }
    std::string accented;  // two-byte characters: a cut must not split one
    while (accented.size() < 296) accented += "\xc3\xa9";
    // 148 characters of two bytes make a stem of 296 bytes, 300 with the extension. This case must
    // stay last, because the check for split characters picks it by position.
    cases.push_back({accented + ".pdf", accented});

    EngineRun run = run_engine(at(server.url("/"), {{"HOME", home.string()}}), [&](Engine& e) {
        for (const auto& c : cases) save(e, "/file", c.name);
        EXPECT_TRUE(e.wait_until(
            [&] {
                const auto names = entries(downloads);
                // Files are counted by content, so temporary or unfinished entries do not end the
                // wait early.
                return std::count_if(names.begin(), names.end(), [&](const std::string& n) {
                           return read_file(downloads / n) == kBody;
                       }) == static_cast<long>(cases.size());
            },
            20));
    });
    EXPECT_EQ(run.exit_code, 0);
    const auto names = entries(downloads);
    ASSERT_EQ(names.size(), cases.size());
    for (const auto& c : cases) {
        const auto it = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
            // A match ends in ".pdf" and its stem is a prefix of the original stem. The floor of
            // 200 bytes rejects a name cut far more than needed.
            return n.size() > 4 && n.compare(n.size() - 4, 4, ".pdf") == 0 && c.stem.rfind(n.substr(0, n.size() - 4), 0) == 0 &&
                   n.size() >= 200;
        });
        ASSERT_NE(it, names.end()) << c.name.size() << " bytes";
        EXPECT_LE(it->size() + std::string(".wkdownload~").size(), 255u) << c.name.size() << " bytes";
        // A name of 243 bytes gives 243 + 12 = 255 and must be kept unchanged; one of 244 gives
        // 256 and has to be shortened.
        if (c.name.size() + 12 <= 255) {
            EXPECT_EQ(*it, c.name);
        }
        if (&c == &cases.back()) {
            // Each character takes two bytes, so an odd stem length means half a character. A cut
            // to 243 bytes would leave a stem of 239; 242 leaves 238, which is whole.
            EXPECT_EQ((it->size() - 4) % 2, 0u) << "a character was split";
        }
    }
}

TEST(Downloads, a_download_that_cannot_be_saved_says_so_once_on_standard_error) {
    HttpServer server;
    serve_downloads(server);
    server.route("/slow", [](const HttpRequest&) {
        HttpResponse r{200, {{"Content-Type", "application/octet-stream"}}, std::string(64 * 1024, 'x')};
        // Past what the engine holds back to sniff the type: it writes its file then.
        r.bytes_before_delay = 16 * 1024;
        r.body_delay_ms = 1500;
        return r;
    });
    // The engine's own failure, once the destination is chosen.
    server.route("/broken", [](const HttpRequest&) {
        return HttpResponse{500, {{"Content-Type", "application/octet-stream"}}, "server error"};
    });
    const fs::path home = make_temp_dir();
    const fs::path downloads = home / "Downloads";

    EngineRun run = run_engine(at(server.url("/"), {{"HOME", home.string()}}), [&](Engine& e) {
        // Each step waits for the one before to be told, so no two fall in one second.
        const auto told = [&](const char* name) {
            return e.wait_until([&] { return lines_naming(e.stderr_so_far(), name) > 0; }, 10);
        };
        // The folder vanishes while the transfer runs.
        save(e, "/slow", "slow.bin");
        EXPECT_TRUE(e.wait_until([&] { return transfer_under_way(downloads); }, 10));
        EXPECT_TRUE(remove_folder(downloads));
        EXPECT_TRUE(told("slow.bin"));
        save(e, "/broken", "broken.bin");
        EXPECT_TRUE(told("broken.bin"));
        // A folder that cannot be made: its name is taken by a file.
        EXPECT_TRUE(remove_folder(downloads));
        write_file(downloads, "not a folder");
        save(e, "/file", "blocked.txt");
        EXPECT_TRUE(told("blocked.txt"));
    });
    EXPECT_EQ(run.exit_code, 0);
    for (const char* name : {"slow.bin", "broken.bin", "blocked.txt"}) {
        EXPECT_EQ(lines_naming(run.stderr_text, name), 1) << name << "\n" << run.stderr_text;
    }
    EXPECT_EQ(read_file(downloads), "not a folder");
    EXPECT_FALSE(fs::exists(home / "blocked.txt"));
}

// The body in gzip's format, stored without compression: longer than the body itself.
std::string gzip_stored(const std::string& body) {
    GZlibCompressor* gzip = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, 0);
    GOutputStream* memory = g_memory_output_stream_new_resizable();
    GOutputStream* out = g_converter_output_stream_new(memory, G_CONVERTER(gzip));
    g_output_stream_write_all(out, body.data(), body.size(), nullptr, nullptr, nullptr);
    // Closing finishes the gzip data and flushes it to the memory stream, so it must come before
    // the buffer is read.
    g_output_stream_close(out, nullptr, nullptr);
    auto* m = G_MEMORY_OUTPUT_STREAM(memory);
    // The bytes are copied here because the buffer belongs to the memory stream, which is released
    // below.
    std::string encoded(static_cast<const char*>(g_memory_output_stream_get_data(m)),
                        g_memory_output_stream_get_data_size(m));
    g_object_unref(out);
    g_object_unref(memory);
    g_object_unref(gzip);
    return encoded;
}

TEST(Downloads, a_body_cut_off_by_an_orderly_close_is_not_kept_and_the_whole_one_is) {
    // 100 * 1024 is 102400 and 1024 * 1024 is 1048576, the two figures expected in the error
    // message below.
    constexpr std::size_t kAnnounced = 1024 * 1024, kSent = 100 * 1024;
    std::string body(kAnnounced, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = char('a' + i % 26);
    HttpServer server;
    serve_downloads(server);
    server.route("/cut", [&](const HttpRequest&) {
        HttpResponse r{200, {{"Content-Type", "application/octet-stream"}}, body.substr(0, kSent)};
        r.announced_length = kAnnounced;
        r.body_delay_ms = 500;  // in flight long enough to be seen
        return r;
    });
    server.route("/whole", [&](const HttpRequest&) {
        return HttpResponse{200, {{"Content-Type", "application/octet-stream"}}, body};
    });
    // Announced is the encoded length; fewer decoded bytes arrive, and the body is whole.
    const std::string encoded = gzip_stored(body);
    // The test rests on this: unless the encoded form is longer, the decoded size would not fall
    // short of the announced length.
    ASSERT_GT(encoded.size(), body.size());
    server.route("/encoded", [&](const HttpRequest&) {
        return HttpResponse{200, {{"Content-Type", "application/octet-stream"}, {"Content-Encoding", "gzip"}}, encoded};
    });
    const fs::path home = make_temp_dir();
    const fs::path downloads = home / "Downloads";

    EngineRun run = run_engine(at(server.url("/"), {{"HOME", home.string()}}), [&](Engine& e) {
        save(e, "/cut", "cut.bin");
        // Its private directory stays until the engine ends it.
        EXPECT_TRUE(e.wait_until([&] { return !entries(downloads).empty(); }, 10));
        save(e, "/whole", "whole.bin");
        save(e, "/encoded", "encoded.bin");
        EXPECT_TRUE(e.wait_until(
            [&] {
                const auto names = entries(downloads);
                // The size check matters because none_of is true for an empty list. A name with a
                // leading dot is taken as a private directory still in use.
                return names.size() >= 2 &&
                       std::none_of(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; });
            },
            20))
            << ::testing::PrintToString(entries(downloads));
        e.spin(0.3);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(entries(downloads), (std::vector<std::string>{"encoded.bin", "whole.bin"}));
    // Compared inside EXPECT_TRUE so that a failure does not print a megabyte of text.
    EXPECT_TRUE(read_file(downloads / "whole.bin") == body);
    EXPECT_TRUE(read_file(downloads / "encoded.bin") == body);
    EXPECT_EQ(lines_naming(run.stderr_text, "cut.bin"), 1) << run.stderr_text;
    EXPECT_EQ(lines_naming(run.stderr_text, "102400 of 1048576 bytes"), 1) << run.stderr_text;
    // Counted over the whole output, so the two complete downloads must not report a failure
    // either.
    EXPECT_EQ(lines_naming(run.stderr_text, "not saved"), 1) << run.stderr_text;
}

TEST(Downloads, the_user_download_folder_is_honoured_and_home_downloads_when_none_is_configured) {
    HttpServer server;
    serve_downloads(server);
    struct Case {
        const char* configured;  // the line of user-dirs.dirs
        const char* folder;      // where the file lands, under home
    };
    // The c after the last accented letter is written \x63 because a hex escape takes in every hex
    // digit that follows, and c is one.
    const Case cases[] = {
        {"XDG_DOWNLOAD_DIR=\"$HOME/T\xc3\xa9l\xc3\xa9\x63hargements\"", "T\xc3\xa9l\xc3\xa9\x63hargements"},
        // The form the folder tools write for a folder switched off.
        {"XDG_DOWNLOAD_DIR=\"$HOME/\"", "Downloads"},
    };
    for (const auto& c : cases) {
        const fs::path home = make_temp_dir();
        fs::create_directories(home / ".config");
        write_file(home / ".config" / "user-dirs.dirs", std::string(c.configured) + "\n");
        // HOME decides what $HOME in the configured line stands for, and XDG_CONFIG_HOME points to
        // the directory that holds user-dirs.dirs.
        EngineRun run = run_engine(at(server.url("/"), {{"HOME", home.string()},
                                                        {"XDG_CONFIG_HOME", (home / ".config").string()}}),
                                   [&](Engine& e) {
                                       save(e, "/file", "report.pdf");
                                       EXPECT_TRUE(saved(e, home / c.folder / "report.pdf")) << c.folder;
                                   });
        EXPECT_EQ(run.exit_code, 0);
        // Downloads may exist only in the fallback case; with a configured folder it must not even
        // be created.
        EXPECT_EQ(fs::exists(home / "Downloads"), std::string(c.folder) == "Downloads");
        EXPECT_FALSE(fs::exists(home / "report.pdf"));
    }
}

// Private download folders that are real folders, not links; only those being written to.
std::vector<std::string> private_folders(const fs::path& downloads, bool written = false) {
    std::vector<std::string> names;
    for (const auto& name : entries(downloads))
        if (name.rfind(".vantoro-download-", 0) == 0 && fs::is_directory(fs::symlink_status(downloads / name)) &&
            (!written || !entries(downloads / name).empty()))
            names.push_back(name);
    return names;
}

// Three shells of one user share a download folder: one runs a download throughout; one
// is killed in the middle of its own; the next start removes what the killed one left, and
// a folder left by a run whose engine was killed too, with a link planted in it.
TEST(Downloads, a_killed_runs_partial_download_goes_at_the_next_start_and_a_running_shells_stays) {
    HttpServer server;
    serve_downloads(server);
    server.route("/endless", [](const HttpRequest&) {
        HttpResponse r{200, {{"Content-Type", "application/octet-stream"}}, std::string(64 * 1024, 'x')};
        r.bytes_before_delay = 16 * 1024;  // past what the engine holds back to sniff the type
        r.body_delay_ms = 120000;           // still running when the test is over
        return r;
    });
    const fs::path home = make_temp_dir();
    const fs::path downloads = home / "Downloads";
    const fs::path outside = home / "outside";
    fs::create_directories(downloads);
    fs::create_directories(outside);
    write_file(downloads / "mine.txt", "mine");
    write_file(outside / "theirs.iso.wkdownload", "theirs");
    write_file(outside / "precious.txt", "precious");
    fs::create_symlink(outside, downloads / ".vantoro-download-LINKED");
    const EngineOptions options = at(server.url("/"), {{"HOME", home.string()}});
    const fs::path running_marker = home / "running", done_marker = home / "done";

    EngineProcess running = start_engine(options, [&](Engine& e) {
        save(e, "/endless", "running.iso");
        EXPECT_TRUE(e.wait_until([&] { return private_folders(downloads, true).size() == 1; }, 10));
        write_file(running_marker, "");
        EXPECT_TRUE(e.wait_until([&] { return fs::exists(done_marker); }, 60));
    });
    ASSERT_TRUE(eventually([&] { return fs::exists(running_marker); }, 60));
    const std::vector<std::string> live = private_folders(downloads);
    ASSERT_EQ(live.size(), 1u);

    // As a crash or a power cut ends it; its own start found the running shell's folder.
    EngineRun killed = run_engine(options, [&](Engine& e) {
        save(e, "/endless", "killed.iso");
        EXPECT_TRUE(e.wait_until([&] { return private_folders(downloads, true).size() == 2; }, 10));
        ::kill(::getpid(), SIGKILL);
    });
    EXPECT_EQ(killed.exit_code, 128 + SIGKILL);
    // Its engine removes its own files as it goes: the folder stays, empty.
    std::vector<std::string> left = private_folders(downloads);
    ASSERT_EQ(left.size(), 2u) << "the killed shell's start removed the running one's folder";
    left.erase(std::find(left.begin(), left.end(), live[0]));
    const fs::path planted = downloads / ".vantoro-download-PLANTD";
    fs::create_directory(planted);
    write_file(planted / "x.iso", "");
    fs::create_symlink(outside / "precious.txt", planted / "x.iso.wkdownload");

    EngineRun next = run_engine(options, [&](Engine& e) {
        EXPECT_TRUE(e.wait_until([&] { return private_folders(downloads) == live; }, 10));
        EXPECT_TRUE(e.wait_until([&] { return lines_naming(e.stderr_so_far(), "partial download") > 0; }, 5));
    });
    EXPECT_EQ(next.exit_code, 0);
    std::vector<std::string> expected{".vantoro-download-LINKED", "mine.txt", live[0]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(downloads), expected);
    write_file(done_marker, "");
    const EngineRun first = running.wait();
    EXPECT_EQ(first.exit_code, 0);

    EXPECT_EQ(lines_naming(next.stderr_text, "vantoro: removed 2 partial downloads that an earlier run left in " +
                                                 downloads.string()),
              1)
        << next.stderr_text;
    EXPECT_EQ(lines_naming(first.stderr_text + killed.stderr_text, "partial download"), 0);
    EXPECT_TRUE(fs::is_symlink(downloads / ".vantoro-download-LINKED"));
    EXPECT_EQ(read_file(outside / "theirs.iso.wkdownload"), "theirs");
    EXPECT_EQ(read_file(outside / "precious.txt"), "precious");
    EXPECT_EQ(read_file(downloads / "mine.txt"), "mine");
}

}  // namespace
}  // namespace vantoro::test
