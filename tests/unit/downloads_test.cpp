/*
 * Tests how a download gets its path on disk: the suggested name is reduced to one plain file
 * name, joined to the chosen folder, given a counter while it is taken, and shown to a start
 * handler that may change or refuse it. What counts as taken is passed in as a function, so most
 * tests use a fixed set of names and touch no disk. Wrappers around that function add the engine's
 * partial files and the downloads still in flight. Only the last test asks the real file system.
 */
#include "shell/webview/downloads.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace vantoro {
namespace {

// The set is moved into the returned function, which can therefore outlive the argument.
PathExists taken(std::set<std::string> paths) {
    return [paths = std::move(paths)](const std::string& p) { return paths.count(p) > 0; };
}

// Keeps only the path of the destination so that tests can compare one string. A refused download
// stays nullopt.
std::optional<std::string> destination_path(std::string_view url, std::string_view name, std::string_view directory,
                                            const PathExists& exists, const DownloadStartHandler& on_start) {
    std::optional<DownloadDestination> destination = download_destination(url, name, directory, exists, on_start);
    if (!destination) return std::nullopt;
    return destination->path;
}

TEST(Downloads, free_names_are_kept_and_taken_ones_get_a_counter_before_the_first_dot) {
    struct Case {
        const char* name;
        std::set<std::string> existing;
        const char* expected;
    };
    // The lowest free counter wins, so three taken names lead to (3). Splitting at the first dot
    // keeps .tar.gz whole, and for .bashrc it leaves an empty stem, which puts the counter at the
    // very front.
    const Case cases[] = {
        {"report.pdf", {}, "/d/report.pdf"},
        {"report.pdf", {"/d/report.pdf"}, "/d/report (1).pdf"},
        {"report.pdf", {"/d/report.pdf", "/d/report (1).pdf", "/d/report (2).pdf"}, "/d/report (3).pdf"},
        {"data.tar.gz", {"/d/data.tar.gz"}, "/d/data (1).tar.gz"},
        {".bashrc", {"/d/.bashrc"}, "/d/ (1).bashrc"},
        {"README", {"/d/README"}, "/d/README (1)"},
        {"a..b", {"/d/a..b"}, "/d/a (1)..b"},
        {"trailing.", {"/d/trailing."}, "/d/trailing (1)."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(destination_path("https://a.example/x", c.name, "/d", taken(c.existing), accept_all_downloads()),
                  c.expected)
            << c.name;
    }
}

TEST(Downloads, hostile_suggested_names_stay_one_file_inside_the_directory) {
    struct Case {
        std::string name;
        std::string expected;
    };
    // Either kind of slash separates folders, and the last part with a name in it is kept. Control
    // characters are dropped before the dot names are checked: a dot, a newline and a dot turn
    // into "..", which must still end as "download". Bytes of a UTF-8 character are not control
    // characters and stay. The name with a null inside needs its length of 12, or the string would
    // end at the null.
    const Case cases[] = {
        {"../../x", "x"},
        {"/etc/passwd", "passwd"},
        {"a/b", "b"},
        {"a\\b.txt", "b.txt"},
        {"dir/", "dir"},
        {"", "download"},
        {".", "download"},
        {"..", "download"},
        {"../..", "download"},
        {"/", "download"},
        {"x/..", "download"},
        {".\n.", "download"},
        {"in\x01voice\r\n.pdf", "invoice.pdf"},
        {std::string("nul\0byte.txt", 12), "nulbyte.txt"},
        {"tab\there\x7f.txt", "tabhere.txt"},
        {"\x1b[31mred", "[31mred"},
        {"caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(safe_download_name(c.name), c.expected) << c.name;
        const auto path =
            destination_path("https://a.example/", c.name, "/home/u/Downloads", taken({}), accept_all_downloads());
        ASSERT_TRUE(path);
        EXPECT_EQ(*path, "/home/u/Downloads/" + c.expected) << c.name;
    }
}

TEST(Downloads, long_names_are_cut_on_a_character_boundary_so_every_engine_name_fits) {
    // 1,000 bytes of two-byte characters: a cut at an odd byte would split one.
    std::string stem;
    while (stem.size() < 996) stem += "\xc3\xa9";
    const std::string name = safe_download_name(stem + ".pdf");
    // The longest name derived from a download adds these 12 bytes, so the name itself must leave
    // room for them.
    EXPECT_LE(name.size() + std::string(".wkdownload~").size(), kMaxFileNameBytes);
    EXPECT_EQ(name.size(), 242u);  // 119 characters and ".pdf"
    EXPECT_EQ(name.substr(name.size() - 4), ".pdf");
    EXPECT_EQ(name.substr(0, 238), stem.substr(0, 238));

    // Names up to the limit are kept; one byte more is cut.
    const std::string fits = std::string(kMaxDownloadNameBytes - 4, 'a') + ".pdf";
    EXPECT_EQ(safe_download_name(fits), fits);
    // The extra letter is taken from the end of the stem and the extension stays, which gives the
    // same text as before.
    EXPECT_EQ(safe_download_name("a" + fits), fits);

    // A 1,000-byte name whose "extension" is most of it is cut as plain text.
    const std::string dotted = "a." + std::string(998, 'b');
    EXPECT_EQ(safe_download_name(dotted), dotted.substr(0, kMaxDownloadNameBytes));

    // The counter still fits when the long name is taken.
    const std::string first = "/d/" + name;
    // Adding the 4 bytes of the counter to a 242-byte name would pass the limit, so the stem has
    // to give up more characters.
    const std::string second = unique_download_path("/d", name, taken({first}));
    const std::string second_name = second.substr(3);
    EXPECT_LE(second_name.size(), kMaxDownloadNameBytes);
    // These 8 bytes are the counter and the extension, so neither was cut to make room.
    EXPECT_EQ(second_name.substr(second_name.size() - 8), " (1).pdf");
    EXPECT_NE(second, first);
}

TEST(Downloads, a_name_is_taken_while_it_or_any_name_the_engine_derives_from_it_exists) {
    // Only partial files exist for a.pdf and b.pdf, yet both names count as taken, so a new
    // download does not share a partial file with another.
    const PathExists exists = engine_names_taken(taken({"/d/a.pdf.wkdownload", "/d/b.pdf.wkdownload~", "/d/c.pdf"}));
    EXPECT_TRUE(exists("/d/a.pdf"));
    EXPECT_TRUE(exists("/d/b.pdf"));
    EXPECT_TRUE(exists("/d/c.pdf"));
    EXPECT_FALSE(exists("/d/d.pdf"));
    EXPECT_EQ(unique_download_path("/d", "a.pdf", exists), "/d/a (1).pdf");
}

TEST(Downloads, folder_is_the_platforms_then_home_downloads_then_working_directory_then_none) {
    struct Case {
        // In order of preference. A platform folder counts only when it is an absolute path other
        // than the home directory, with a trailing slash ignored in that comparison. An empty
        // platform or home value is treated like a missing one.
        std::optional<std::string> platform, home, cwd;
        const char* expected;
    };
    // The letter c is written as \x63 because a hex escape takes in every hex digit after it, and
    // a plain c would be read as part of \xa9.
    const Case cases[] = {
        {"/home/u/T\xc3\xa9l\xc3\xa9\x63hargements", "/home/u", "/w", "/home/u/T\xc3\xa9l\xc3\xa9\x63hargements"},
        {"/data/dl", std::nullopt, "/w", "/data/dl"},
        // What GLib answers when no folder is configured: the home directory itself.
        {"/home/u", "/home/u", "/w", "/home/u/Downloads"},
        {"/home/u/", "/home/u", "/w", "/home/u/Downloads"},
        {"/home/u", "/home/u/", "/w", "/home/u/Downloads"},
        {"", "/home/u", "/w", "/home/u/Downloads"},
        {"relative/dl", "/home/u", "/w", "/home/u/Downloads"},
        {std::nullopt, "/home/u", "/tmp/w", "/home/u/Downloads"},
        {std::nullopt, "/home/u/", "/tmp/w", "/home/u/Downloads"},
        {std::nullopt, std::nullopt, "/tmp/w", "/tmp/w"},
        {std::nullopt, "", "/tmp/w", "/tmp/w"},
        {std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(download_directory({c.platform, c.home, c.cwd}), c.expected)
            << c.platform.value_or("-") << " " << c.home.value_or("-");
    }
    // A bare name when no directory is known.
    EXPECT_EQ(destination_path("u", "../f.txt", "", taken({"f.txt"}), accept_all_downloads()), "f (1).txt");
}

TEST(Downloads, start_handler_sees_url_and_path_and_may_change_or_refuse) {
    std::string seen_url, seen_path;
    const DownloadStartHandler move_it = [&](std::string_view url, std::string& path) {
        // Assigning to strings copies the text, so it can be compared after the handler's views
        // are gone.
        seen_url = url;
        seen_path = path;
        path = "/elsewhere/f";
        return true;
    };
    EXPECT_EQ(destination_path("https://a.example/f", "f", "/d", taken({}), move_it), "/elsewhere/f");
    EXPECT_EQ(seen_url, "https://a.example/f");
    EXPECT_EQ(seen_path, "/d/f");

    const DownloadStartHandler refuse = [](std::string_view, std::string&) { return false; };
    EXPECT_FALSE(destination_path("https://a.example/f", "f", "/d", taken({}), refuse));
}

TEST(Downloads, downloads_of_one_name_in_flight_get_distinct_paths_until_they_finish) {
    // Nothing is on disk yet: the engine writes the files later.
    PendingDownloads pending;
    // Picks a path the way successive downloads do. The path must be added before the next pick:
    // nothing is on disk, so the pending list alone makes it count as taken.
    const auto next = [&] {
        auto path =
            destination_path("http://h/f", "report.pdf", "/d", pending.taken(taken({})), accept_all_downloads());
        pending.add(*path);
        return *path;
    };
    EXPECT_EQ(next(), "/d/report.pdf");
    EXPECT_EQ(next(), "/d/report (1).pdf");
    EXPECT_EQ(next(), "/d/report (2).pdf");
    pending.remove("/d/report (1).pdf");
    // The name given back is the lowest free one again, although (2) is still in flight.
    EXPECT_EQ(next(), "/d/report (1).pdf");
}

TEST(Downloads, existence_check_counts_dangling_links_and_directories) {
    const auto dir = std::filesystem::temp_directory_path() / ("vantoro-downloads-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(std::filesystem::create_directories(dir / "Downloads"));
    const std::string d = (dir / "Downloads").string();
    std::ofstream(d + "/report.pdf") << "x";
    std::filesystem::create_directory(d + "/report (1).pdf");
    // The target does not exist, so a check that follows links would call this name free.
    std::filesystem::create_symlink(dir / "nowhere", d + "/report (2).pdf");

    // The answer is (3) only if the file, the directory and the dangling link each count as an
    // entry.
    EXPECT_EQ(unique_download_path(d, "report.pdf", path_entry_exists), d + "/report (3).pdf");
    EXPECT_FALSE(path_entry_exists(d + "/other"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vantoro
