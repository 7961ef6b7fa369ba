#include "shell/downloads.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace vantoro {
namespace {

PathExists taken(std::set<std::string> paths) {
    return [paths = std::move(paths)](const std::string& p) { return paths.count(p) > 0; };
}

TEST(Downloads, free_names_are_kept_and_taken_ones_get_a_counter_before_the_first_dot) {
    struct Case {
        const char* name;
        std::set<std::string> existing;
        const char* expected;
    };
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
        EXPECT_EQ(download_destination("https://a.example/x", c.name, "/d", taken(c.existing), accept_all_downloads()),
                  c.expected)
            << c.name;
    }
}

TEST(Downloads, hostile_suggested_names_stay_one_file_inside_the_directory) {
    struct Case {
        std::string name;
        std::string expected;
    };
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
        const auto path = download_destination("https://a.example/", c.name, "/home/u/Downloads", taken({}),
                                               accept_all_downloads());
        ASSERT_TRUE(path);
        EXPECT_EQ(*path, "/home/u/Downloads/" + c.expected) << c.name;
    }
}

TEST(Downloads, long_names_are_cut_on_a_character_boundary_keeping_the_extension) {
    // 1,000 bytes of two-byte characters: a cut at an odd byte would split one.
    std::string stem;
    while (stem.size() < 996) stem += "\xc3\xa9";
    const std::string name = safe_download_name(stem + ".pdf");
    EXPECT_LE(name.size(), kMaxFileNameBytes);
    EXPECT_EQ(name.size(), 254u);  // 125 characters and ".pdf"
    EXPECT_EQ(name.substr(name.size() - 4), ".pdf");
    EXPECT_EQ(name.substr(0, 250), stem.substr(0, 250));

    // A 1,000-byte name whose "extension" is most of it is cut as plain text.
    const std::string dotted = "a." + std::string(998, 'b');
    EXPECT_EQ(safe_download_name(dotted), dotted.substr(0, 255));

    // The counter still fits when the long name is taken.
    const std::string first = "/d/" + name;
    const std::string second = unique_download_path("/d", name, taken({first}));
    const std::string second_name = second.substr(3);
    EXPECT_LE(second_name.size(), kMaxFileNameBytes);
    EXPECT_EQ(second_name.substr(second_name.size() - 8), " (1).pdf");
    EXPECT_NE(second, first);
}

TEST(Downloads, directory_is_home_downloads_then_working_directory_then_none) {
    EXPECT_EQ(download_directory("/home/u", "/tmp/w"), "/home/u/Downloads");
    EXPECT_EQ(download_directory("/home/u/", "/tmp/w"), "/home/u/Downloads");
    EXPECT_EQ(download_directory(std::nullopt, "/tmp/w"), "/tmp/w");
    EXPECT_EQ(download_directory("", "/tmp/w"), "/tmp/w");
    EXPECT_EQ(download_directory(std::nullopt, std::nullopt), "");
    // A bare name when no directory is known.
    EXPECT_EQ(download_destination("u", "../f.txt", "", taken({"f.txt"}), accept_all_downloads()), "f (1).txt");
}

TEST(Downloads, start_handler_sees_url_and_path_and_may_change_or_refuse) {
    std::string seen_url, seen_path;
    const DownloadStartHandler move_it = [&](std::string_view url, std::string& path) {
        seen_url = url;
        seen_path = path;
        path = "/elsewhere/f";
        return true;
    };
    EXPECT_EQ(download_destination("https://a.example/f", "f", "/d", taken({}), move_it), "/elsewhere/f");
    EXPECT_EQ(seen_url, "https://a.example/f");
    EXPECT_EQ(seen_path, "/d/f");

    const DownloadStartHandler refuse = [](std::string_view, std::string&) { return false; };
    EXPECT_FALSE(download_destination("https://a.example/f", "f", "/d", taken({}), refuse));
}

TEST(Downloads, downloads_of_one_name_in_flight_get_distinct_paths_until_they_finish) {
    // Nothing is on disk yet: the engine writes the files later.
    PendingDownloads pending;
    const auto next = [&] {
        auto path = download_destination("http://h/f", "report.pdf", "/d", pending.taken(taken({})),
                                         accept_all_downloads());
        pending.add(*path);
        return *path;
    };
    EXPECT_EQ(next(), "/d/report.pdf");
    EXPECT_EQ(next(), "/d/report (1).pdf");
    EXPECT_EQ(next(), "/d/report (2).pdf");
    pending.remove("/d/report (1).pdf");
    EXPECT_EQ(next(), "/d/report (1).pdf");
}

TEST(Downloads, existence_check_counts_dangling_links_and_directories) {
    const auto dir = std::filesystem::temp_directory_path() / ("vantoro-downloads-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(ensure_directory((dir / "Downloads").string()).ok());
    const std::string d = (dir / "Downloads").string();
    std::ofstream(d + "/report.pdf") << "x";
    std::filesystem::create_directory(d + "/report (1).pdf");
    std::filesystem::create_symlink(dir / "nowhere", d + "/report (2).pdf");

    EXPECT_EQ(unique_download_path(d, "report.pdf", path_entry_exists), d + "/report (3).pdf");
    EXPECT_FALSE(path_entry_exists(d + "/other"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vantoro
