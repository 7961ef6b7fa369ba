/*
 * Follows downloads from begin to their one end, mostly against an in-memory file system whose
 * calls can be made to fail. A download is given a path in a private directory, the test adds an
 * entry there as if the engine had written the file, and finished moves it to a free name in the
 * target folder while failed discards it. EngineDownloads puts the engine's own download keys and
 * length checks in front of the same session. Problems come out as single text lines, which the
 * tests count. One test runs the POSIX file system on a real temporary directory.
 */
#include "shell/webview/download_session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vantoro {
namespace {

// A file system of names only, where each call can be made to fail.
struct FakeFileSystem : DownloadFileSystem {
    // Holds files and directories alike as full paths; an entry may exist without its parent being
    // listed.
    std::set<std::string> entries;
    // While one of these is set, the call it belongs to fails with that text.
    std::optional<std::string> directories_error, private_error, move_error;
    // Runs ahead of both the error and the name check in a move, so a test can change the folder
    // at the last moment.
    std::function<void(const std::string& to)> before_move;
    // Numbers the private directories so paths are predictable, the first being .private-1, and
    // shows whether one was ever made.
    int private_dirs = 0;

    bool exists(const std::string& path) override { return entries.count(path) > 0; }
    Result<void> make_directories(const std::string& path) override {
        if (directories_error) return make_error(*directories_error);
        entries.insert(path);
        return {};
    }
    Result<std::string> make_private_directory(const std::string& parent) override {
        if (private_error) return make_error(*private_error);
        std::string path = parent + "/.private-" + std::to_string(++private_dirs);
        entries.insert(path);
        return path;
    }
    Result<bool> move_without_replacing(const std::string& from, const std::string& to) override {
        if (before_move) before_move(to);
        if (move_error) return make_error(*move_error);
        // A taken name is false and not an error, and the source stays in place, so the caller can
        // try another name.
        if (entries.count(to)) return false;
        entries.erase(from);
        entries.insert(to);
        return true;
    }
    void remove_private_directory(const std::string& path) override {
        for (auto it = entries.begin(); it != entries.end();) {
            // The added slash limits the match to what lies beneath: removing .private-1 leaves
            // .private-10 alone. The iterator advances only when nothing was erased, since erase
            // already returns the next one.
            if (*it == path || it->rfind(path + "/", 0) == 0) it = entries.erase(it);
            else ++it;
        }
    }
    bool any_private_left() const {
        for (const auto& e : entries)
            if (e.find("/.private-") != std::string::npos) return true;
        return false;
    }
};

// With no platform folder given, downloads go to Downloads under the home directory, here
// /home/u/Downloads.
const DownloadPlaces kHome{std::nullopt, "/home/u", "/w"};

// The session comes last so that it is destroyed first: its destructor still removes unfinished
// downloads through fs.
struct Fixture {
    FakeFileSystem fs;
    std::vector<std::string> lines;
    DownloadSession session{fs, [this](std::string line) { lines.push_back(std::move(line)); }};

    // Begins a download and lets the engine write its whole file.
    DownloadSession::Begun written(const std::string& name) {
        auto begun = session.begin("https://a.example/f", name, kHome);
        EXPECT_TRUE(begun);
        // begin only hands out the path; this entry stands for the file the engine would have
        // written there.
        fs.entries.insert(begun->engine_path);
        return *begun;
    }
};

TEST(DownloadSession, the_engine_writes_in_a_private_directory_and_the_file_is_moved_into_the_folder) {
    Fixture f;
    const auto begun = f.session.begin("https://a.example/f", "report.pdf", kHome);
    ASSERT_TRUE(begun);
    // The file already has its final name inside the private directory.
    EXPECT_EQ(begun->engine_path, "/home/u/Downloads/.private-1/report.pdf");
    EXPECT_TRUE(f.fs.exists("/home/u/Downloads"));  // made on first use
    f.fs.entries.insert(begun->engine_path);
    f.fs.entries.insert(begun->engine_path + ".wkdownload~");  // left over by the engine
    // finished returns the final path after moving the one file; the leftover goes with the
    // private directory.
    EXPECT_EQ(f.session.finished(begun->id), "/home/u/Downloads/report.pdf");
    EXPECT_TRUE(f.fs.exists("/home/u/Downloads/report.pdf"));
    EXPECT_FALSE(f.fs.any_private_left());
    EXPECT_EQ(f.session.in_flight(), 0u);
    EXPECT_TRUE(f.lines.empty());
    // A second finish of the same download does nothing.
    EXPECT_FALSE(f.session.finished(begun->id));
}

TEST(DownloadSession, names_taken_before_or_during_the_download_get_the_next_free_counter) {
    Fixture f;
    // Planted at a name the engine would derive: the name counts as taken.
    f.fs.entries.insert("/home/u/Downloads/report.pdf.wkdownload");
    const auto first = f.written("report.pdf");
    // In flight at once: one name each.
    const auto second = f.written("report.pdf");
    // The planted file rules out report.pdf, so the first download holds (1). The second gets (2)
    // although no file named (1) was in the folder when it began, because names of downloads in
    // flight count as taken.
    EXPECT_EQ(f.session.finished(first.id), "/home/u/Downloads/report (1).pdf");
    EXPECT_EQ(f.session.finished(second.id), "/home/u/Downloads/report (2).pdf");

    // Something takes the chosen name just before the move: the next free one is used,
    // counted from the name the page suggested.
    const auto third = f.written("data.tar.gz");
    // Only the plain name is snatched, so the first move returns false and the retry with (1) goes
    // through.
    f.fs.before_move = [&](const std::string& to) {
        if (to == "/home/u/Downloads/data.tar.gz") f.fs.entries.insert(to);
    };
    // The counter goes in front of .tar.gz as a whole, not before the last extension.
    EXPECT_EQ(f.session.finished(third.id), "/home/u/Downloads/data (1).tar.gz");
    EXPECT_TRUE(f.lines.empty());
    EXPECT_FALSE(f.fs.any_private_left());
}

TEST(DownloadSession, a_download_that_cannot_be_saved_says_so_in_one_line_and_leaves_nothing_behind) {
    struct Case {
        const char* what;
        std::function<void(FakeFileSystem&)> arrange;
        // How the engine ends it: finished, or failed with this failure.
        std::optional<DownloadFailure> failure;
        const char* reason;
        // False where begin itself must fail, because the folder or the private directory cannot
        // be made; the line is then written without any finish.
        bool begins = true;
    };
    const Case cases[] = {
        {"folder cannot be made", [](FakeFileSystem& fs) { fs.directories_error = "cannot create the folder x: Read-only file system"; },
         std::nullopt, "Read-only file system", false},
        {"read-only folder", [](FakeFileSystem& fs) { fs.private_error = "cannot write in x: Permission denied"; },
         std::nullopt, "Permission denied", false},
        {"no space", [](FakeFileSystem&) {}, DownloadFailure{false, "Error writing: No space left on device"},
         "No space left on device"},
        {"engine gives no reason", [](FakeFileSystem&) {}, DownloadFailure{false, ""}, "the transfer failed"},
        {"cancelled", [](FakeFileSystem&) {}, DownloadFailure{true, "User cancelled"}, "cancelled"},
        {"folder vanished before the move",
         [](FakeFileSystem& fs) {
             // Empties the whole folder, private directory and downloaded file included, so here
             // there is no file left to keep when the move fails.
             fs.before_move = [&fs](const std::string&) { fs.remove_private_directory("/home/u/Downloads"); };
             fs.move_error = "cannot move it into place: No such file or directory";
         },
         std::nullopt, "No such file or directory"},
    };
    for (const auto& c : cases) {
        // A fresh fixture for each case, so the line count below belongs to that case alone.
        Fixture f;
        c.arrange(f.fs);
        const auto begun = f.session.begin("https://a.example/f", "report.pdf", kHome);
        ASSERT_EQ(begun.has_value(), c.begins) << c.what;
        if (begun) {
            f.fs.entries.insert(begun->engine_path);
            if (c.failure) {
                f.session.failed(begun->id, *c.failure);
                f.session.finished(begun->id);  // the engine's finish follows its failure
            } else {
                EXPECT_FALSE(f.session.finished(begun->id)) << c.what;
            }
        }
        // Still one line when a failure is followed by a finish: the download has already ended
        // and the second event adds nothing.
        ASSERT_EQ(f.lines.size(), 1u) << c.what;
        // The line names the intended final path, even in the cases where the download never
        // began.
        EXPECT_NE(f.lines[0].find("/home/u/Downloads/report.pdf"), std::string::npos) << f.lines[0];
        EXPECT_NE(f.lines[0].find(c.reason), std::string::npos) << f.lines[0];
        EXPECT_FALSE(f.fs.any_private_left()) << c.what;
        EXPECT_EQ(f.session.in_flight(), 0u) << c.what;
        EXPECT_FALSE(f.fs.exists("/home/u/Downloads/report.pdf")) << c.what;
    }
}

// The engine reports a body cut off by an orderly close as finished; the lengths tell.
TEST(EngineDownloads, a_body_shorter_than_announced_has_failed_and_nothing_of_it_is_kept) {
    struct Case {
        const char* what;
        DownloadResponse response;
        std::optional<std::uint64_t> received;
        const char* reason;  // null: the file is kept
    };
    // A download fails only if it has an announced length, a received count, no real encoding, and
    // fewer bytes than announced: 1048575 of 1048576 is cut off, 200 of 100 is kept. " Identity "
    // counts as no encoding despite its spaces and capital.
    const Case cases[] = {
        {"cut off", {1048576, ""}, 102400, "cut off: 102400 of 1048576 bytes arrived"},
        {"nothing arrived", {1048576, ""}, 0, "cut off: 0 of 1048576 bytes arrived"},
        {"identity is no encoding", {1048576, " Identity "}, 102400, "cut off: 102400 of 1048576"},
        {"one byte short", {1048576, ""}, 1048575, "cut off: 1048575 of 1048576"},
        {"whole", {102400, ""}, 102400, nullptr},
        {"more than announced", {100, ""}, 200, nullptr},
        // A decoded body's length is not the announced one.
        {"encoded", {1048576, "gzip"}, 102400, nullptr},
        {"no length announced", {std::nullopt, ""}, 102400, nullptr},
        {"engine gives no count", {1048576, ""}, std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        Fixture f;
        EngineDownloads downloads(f.session);
        // The 7 is the engine's key for this download; finished has to be given the same one to
        // find it.
        const auto path = downloads.destination(7, "https://a.example/f", "report.pdf", "/dl", c.response);
        ASSERT_TRUE(path) << c.what;
        f.fs.entries.insert(*path);
        downloads.finished(7, c.received);
        downloads.finished(7, c.received);  // repeated by the engine: nothing more is said
        EXPECT_FALSE(f.fs.any_private_left()) << c.what;
        EXPECT_EQ(f.session.in_flight(), 0u) << c.what;
        // No reason means the file must be in place and nothing reported.
        if (!c.reason) {
            EXPECT_TRUE(f.fs.exists("/dl/report.pdf")) << c.what;
            EXPECT_TRUE(f.lines.empty()) << c.what;
            continue;
        }
        EXPECT_FALSE(f.fs.exists("/dl/report.pdf")) << c.what;
        ASSERT_EQ(f.lines.size(), 1u) << c.what;
        EXPECT_NE(f.lines[0].find("/dl/report.pdf: "), std::string::npos) << f.lines[0];
        EXPECT_NE(f.lines[0].find(c.reason), std::string::npos) << f.lines[0];
    }
}

TEST(DownloadSession, a_file_that_cannot_be_moved_is_kept_and_its_place_named) {
    Fixture f;
    const auto begun = f.written("report.pdf");
    f.fs.move_error = "cannot move it into place: Permission denied";
    // Unlike a failed transfer, the data here is complete, so the private directory is left
    // standing with the file in it and the line tells the user where to look.
    EXPECT_FALSE(f.session.finished(begun.id));
    ASSERT_EQ(f.lines.size(), 1u);
    EXPECT_NE(f.lines[0].find("kept at " + begun.engine_path), std::string::npos) << f.lines[0];
    EXPECT_TRUE(f.fs.exists(begun.engine_path));
}

TEST(DownloadSession, a_refused_download_says_nothing_and_unfinished_ones_are_removed_at_the_end) {
    FakeFileSystem fs;
    std::vector<std::string> lines;
    std::string seen;
    {
        // The third argument is asked with the URL and the chosen final path. Its refusal comes
        // before any private directory is made, which the zero count below confirms.
        DownloadSession refusing(fs, [&](std::string line) { lines.push_back(line); },
                                 [&](std::string_view url, std::string& path) {
                                     seen = std::string(url) + " " + path;
                                     return false;
                                 });
        EXPECT_FALSE(refusing.begin("https://a.example/f", "f.txt", kHome));
        EXPECT_EQ(seen, "https://a.example/f /home/u/Downloads/f.txt");
        // No download was begun, so the id is unknown and must pass without a line.
        refusing.failed(1, {true, ""});  // the engine reports the cancel
    }
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(fs.private_dirs, 0);
    {
        DownloadSession session(fs, [&](std::string line) { lines.push_back(line); });
        // Never finished or failed: leaving this scope destroys the session, which has to remove
        // the private directory.
        ASSERT_TRUE(session.begin("https://a.example/f", "f.txt", kHome));
        EXPECT_TRUE(fs.any_private_left());
    }
    EXPECT_FALSE(fs.any_private_left());
}

TEST(DownloadSession, the_folder_follows_the_platform_and_a_bare_name_stays_beside_the_working_directory) {
    Fixture f;
    // The c is written as \x63 because a plain c after \xa9 would be read as another hex digit. A
    // folder given by the platform is used as it is, with no Downloads added.
    const auto begun = f.session.begin("u", "r.pdf", {"/home/u/T\xc3\xa9l\xc3\xa9\x63hargements", "/home/u", "/w"});
    ASSERT_TRUE(begun);
    f.fs.entries.insert(begun->engine_path);
    EXPECT_EQ(f.session.finished(begun->id), "/home/u/T\xc3\xa9l\xc3\xa9\x63hargements/r.pdf");

    const auto bare = f.session.begin("u", "r.pdf", {std::nullopt, std::nullopt, std::nullopt});
    ASSERT_TRUE(bare);
    // With no folder, home or working directory known, the path is relative to the current
    // directory.
    EXPECT_EQ(bare->engine_path.rfind("./.private-", 0), 0u) << bare->engine_path;
}

// The real file system: nothing is replaced and no link is followed.
TEST(DownloadSession, posix_moves_never_replace_and_cleanup_never_follows_a_link) {
    namespace fs = std::filesystem;
    // The process id keeps runs at the same time apart, and anything left under that name is
    // cleared first.
    const fs::path root = fs::temp_directory_path() / ("vantoro-session-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Downloads");
    std::ofstream(root / "outside.txt") << "outside";
    PosixDownloadFileSystem posix;
    const std::string d = (root / "Downloads").string();

    const auto priv = posix.make_private_directory(d);
    ASSERT_TRUE(priv) << priv.error().message;
    struct stat st{};
    ASSERT_EQ(stat(priv->c_str(), &st), 0);
    // The mask drops the file type bits; what remains must give access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::string file = *priv + "/f.txt";
    std::ofstream(file) << "new";
    fs::create_symlink(root / "outside.txt", d + "/link.txt");
    fs::create_symlink(root / "nowhere.txt", d + "/dangling.txt");
    // The dangling link matters because a check that follows links would see no file there and
    // take the name as free. Both names must come back as taken, without an error.
    for (const char* name : {"/link.txt", "/dangling.txt"}) {
        const auto moved = posix.move_without_replacing(file, d + name);
        ASSERT_TRUE(moved) << moved.error().message;
        EXPECT_FALSE(*moved) << name;
    }
    // A move that wrote through the dangling link would have created this target.
    EXPECT_FALSE(fs::exists(root / "nowhere.txt"));
    const auto moved = posix.move_without_replacing(file, d + "/f.txt");
    ASSERT_TRUE(moved);
    EXPECT_TRUE(*moved);

    // Leftovers, one a link to a file outside: the link goes, the file stays.
    fs::create_symlink(root / "outside.txt", *priv + "/f.txt.wkdownload");
    std::ofstream(*priv + "/f.txt.wkdownload~") << "backup";
    posix.remove_private_directory(*priv);
    // symlink_status looks at the path itself without following it, so even a leftover link there
    // would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(*priv)));
    std::ifstream in(root / "outside.txt");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "outside");

    // A folder whose name is a file cannot be made.
    std::ofstream(root / "file") << "x";
    // The name exists but is not a directory, so this must be an error and not count as already
    // made.
    const auto made = posix.make_directories((root / "file").string());
    EXPECT_FALSE(made.ok());
    // The parent is not created on the way; a missing one is an error.
    const auto inside = posix.make_private_directory((root / "missing").string());
    EXPECT_FALSE(inside.ok());
    fs::remove_all(root);
}

// The engine's three events by its own download object: each ends once, whatever the
// engine repeats.
TEST(EngineDownloads, each_download_object_begins_once_and_ends_once) {
    Fixture f;
    EngineDownloads downloads(f.session);
    const auto path = downloads.destination(1, "https://a.example/f", "a.txt", "/dl", {});
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, "/dl/.private-1/a.txt");
    f.fs.entries.insert(*path);
    // No file is entered for this one, so it is cancelled before anything was written.
    ASSERT_TRUE(downloads.destination(2, "https://a.example/g", "b.txt", "/dl", {}));
    EXPECT_EQ(f.session.in_flight(), 2u);

    downloads.failed(2, {true, "cancelled"});
    downloads.finished(2, std::nullopt);  // the engine reports finished after a failure too
    // The first finish moves a.txt into place and the repeat finds nothing under key 1.
    downloads.finished(1, std::nullopt);
    downloads.finished(1, std::nullopt);
    // Key 3 never had a destination, so its failure is ignored and adds no line.
    downloads.failed(3, {false, "never begun"});
    EXPECT_EQ(f.session.in_flight(), 0u);
    EXPECT_TRUE(f.fs.exists("/dl/a.txt"));
    EXPECT_FALSE(f.fs.exists("/dl/b.txt"));
    EXPECT_EQ(f.lines.size(), 1u);  // the cancelled one
}

}  // namespace
}  // namespace vantoro
