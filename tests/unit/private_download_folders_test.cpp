/*
 * Checks how folders of unfinished downloads left by an earlier run are recognised, swept and
 * reported. The first three tests work on plain values: a name with its facts, a list of file
 * names, a count. The last two build a real tree through Folder and run
 * remove_left_private_folders over it, comparing both the returned count and what remains on disk.
 * In each of these a sweep runs while a live process holds a folder, which has to survive it.
 */
#include "shell/webview/private_download_folders.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vantoro {
namespace {

namespace fs = std::filesystem;

TEST(PrivateDownloadFolders, only_the_shells_own_names_and_real_folders_of_this_user_may_be_left_ones) {
    // Exactly six ASCII letters or digits must follow the prefix. The last row has six bytes there
    // but no ASCII letter, so a check of the length alone would accept it.
    const struct {
        const char* name;
        bool ours;
    } names[] = {
        {".vantoro-download-aB3xY9", true},
        {".vantoro-download-abc", false},
        {".vantoro-download-aB3xY9z", false},
        {".vantoro-download-ab.cde", false},
        {".vantoro-download-ab cde", false},
        {"vantoro-download-aB3xY9", false},
        {".vantoro-download-\xc3\xa9\xc3\xa9\xc3\xa9", false},
    };
    for (const auto& n : names) EXPECT_EQ(is_private_folder_name(n.name), n.ours) << n.name;

    // The ids are made up: the facts come in as values, so refusing another user's folder or
    // another file system needs neither root nor a second mount.
    const uid_t me = 1000;
    const dev_t here = 7;
    const FolderEntryFacts folder{true, false, me, here};
    EXPECT_TRUE(may_be_left_private_folder(".vantoro-download-aB3xY9", folder, me, here));
    // Each row spoils the accepted facts in one respect, so that every check is seen to refuse by
    // itself.
    const struct {
        const char* why;
        FolderEntryFacts facts;
    } refused[] = {
        {"a link", {false, true, me, here}},
        {"a file", {false, false, me, here}},
        {"another user's", {true, false, 0, here}},
        {"on another file system", {true, false, me, 8}},
    };
    for (const auto& r : refused)
        EXPECT_FALSE(may_be_left_private_folder(".vantoro-download-aB3xY9", r.facts, me, here)) << r.why;
    // The facts are the accepted ones here, so the refusal comes from the name alone: "mine" has
    // four characters, not six.
    EXPECT_FALSE(may_be_left_private_folder(".vantoro-download-mine", folder, me, here));
}

TEST(PrivateDownloadFolders, only_the_engines_partial_files_make_a_folder_partial) {
    using C = LeftFolderContent;
    // One name without a partial file beside it decides for the whole folder: with
    // a.pdf.wkdownload and b.pdf, b.pdf has no b.pdf.wkdownload, so the content is Other. A bare
    // ".wkdownload" has nothing before the suffix and does not count as partial either.
    const struct {
        std::vector<std::string> names;
        LeftFolderContent content;
    } cases[] = {
        {{}, C::Empty},
        {{"big.iso.wkdownload"}, C::Partial},
        {{"a.pdf.wkdownload", "a.pdf.wkdownload~"}, C::Partial},
        {{"a.pdf", "a.pdf.wkdownload"}, C::Partial},  // the destination's name, kept while it writes
        // A whole file the shell kept there after a failed move, or anything else.
        {{"a.pdf"}, C::Other},
        {{"a.pdf.wkdownload", "b.pdf"}, C::Other},
        {{".wkdownload"}, C::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(left_folder_content(c.names), c.content) << ::testing::PrintToString(c.names);
}

TEST(PrivateDownloadFolders, the_report_says_how_many_and_nothing_when_none) {
    EXPECT_EQ(left_folders_report(0, "/d"), std::nullopt);
    EXPECT_EQ(left_folders_report(1, "/home/u/Downloads"),
              "vantoro: removed 1 partial download that an earlier run left in /home/u/Downloads");
    EXPECT_EQ(left_folders_report(2, "/d"), "vantoro: removed 2 partial downloads that an earlier run left in /d");
}

struct Folder {
    // The process id keeps test processes running at the same time out of each other's tree; the
    // constructor still clears the path, since an id can come round again after a run that never
    // cleaned up.
    fs::path root = fs::temp_directory_path() / ("vantoro-private-" + std::to_string(getpid()));
    fs::path downloads = root / "Downloads";
    Folder() {
        fs::remove_all(root);
        fs::create_directories(downloads);
        // Lies beside Downloads, not in it: the links made later point here, so a sweep that
        // followed one would damage these files.
        fs::create_directories(root / "outside" / "dir");
        write(root / "outside" / "precious.txt", "precious");
        write(root / "outside" / "dir" / "x.wkdownload", "theirs");
    }
    ~Folder() { fs::remove_all(root); }
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Makes the folder directly instead of through make_live_private_folder, so no process holds
    // it and it looks like one whose maker is gone.
    fs::path left(const std::string& name, const std::vector<std::string>& files) const {
        const fs::path dir = downloads / name;
        fs::create_directory(dir);
        for (const auto& f : files) write(dir / f, "part");
        return dir;
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(downloads)) names.push_back(e.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(PrivateDownloadFolders, unheld_folders_of_partial_files_go_and_nothing_else_is_touched_or_followed) {
    Folder f;
    f.left(".vantoro-download-AAAAAA", {"big.iso", "big.iso.wkdownload"});
    // The link's name ends like a partial file's, so the folder still counts as partial and goes.
    // Only the link may be deleted with it; precious.txt is read back below.
    fs::create_symlink(f.root / "outside" / "precious.txt",
                       f.downloads / ".vantoro-download-AAAAAA" / "evil.wkdownload");
    f.left(".vantoro-download-BBBBBB", {});
    f.left(".vantoro-download-CCCCCC", {"report.pdf"});  // whole: kept for the user
    fs::create_symlink(f.root / "outside" / "dir", f.downloads / ".vantoro-download-DDDDDD");
    Folder::write(f.downloads / ".vantoro-download-EEEEEE", "a file of that name");
    f.left(".vantoro-download-mine", {"x.wkdownload"});
    Folder::write(f.downloads / "mine.wkdownload", "mine");
    // Held by this very process while the sweeps run, so its partial file must not get it removed.
    Result<LivePrivateFolder> live = make_live_private_folder(f.downloads.string());
    ASSERT_TRUE(live) << live.error().message;
    Folder::write(fs::path(live->path()) / "now.bin.wkdownload", "part");
    const std::string live_name = fs::path(live->path()).filename().string();

    const std::atomic<bool> stopped{true}, going{false};
    // The stopped sweep comes first, while there are still two folders to remove; after the other
    // one, a result of 0 would prove nothing.
    EXPECT_EQ(remove_left_private_folders(f.downloads.string(), stopped), 0u);
    // The two are AAAAAA, with its partial file, and BBBBBB, which is empty.
    EXPECT_EQ(remove_left_private_folders(f.downloads.string(), going), 2u);
    std::vector<std::string> expected{".vantoro-download-CCCCCC",
                                      ".vantoro-download-DDDDDD",
                                      ".vantoro-download-EEEEEE",
                                      ".vantoro-download-mine",
                                      live_name,
                                      "mine.wkdownload"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(f.entries(), expected);
    EXPECT_EQ(Folder::read(f.root / "outside" / "precious.txt"), "precious");
    EXPECT_EQ(Folder::read(f.root / "outside" / "dir" / "x.wkdownload"), "theirs");
    EXPECT_TRUE(fs::is_symlink(f.downloads / ".vantoro-download-DDDDDD"));
    EXPECT_EQ(Folder::read(f.downloads / live_name / "now.bin.wkdownload"), "part");

    live->remove();
    EXPECT_FALSE(fs::exists(f.downloads / live_name));
}

// The lock belongs to the process that made the folder: held while it lives, gone with it
// however it ends.
TEST(PrivateDownloadFolders, a_folder_is_left_alone_while_its_process_lives_and_removed_once_it_was_killed) {
    Folder f;
    // Tells the parent when the folder exists and is held. If the child fails first, its end of
    // the pipe closes and the read returns 0 instead of 1.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    // The child leaves this block only by _exit or by being killed, so it never runs Folder's
    // destructor, which would delete the tree under the parent.
    if (child == 0) {
        ::close(ready[0]);
        Result<LivePrivateFolder> live = make_live_private_folder(f.downloads.string());
        if (!live) ::_exit(1);
        Folder::write(fs::path(live->path()) / "big.iso.wkdownload", "part");
        (void)!::write(ready[1], "r", 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);

    const std::atomic<bool> going{false};
    // The same folder gives 0 now and 1 below; only the child's death lies between the two calls.
    EXPECT_EQ(remove_left_private_folders(f.downloads.string(), going), 0u);
    EXPECT_EQ(f.entries().size(), 1u);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // kill only sends the signal. The waitpid before this makes sure that the child has ended and
    // its lock is gone.
    EXPECT_EQ(remove_left_private_folders(f.downloads.string(), going), 1u);
    EXPECT_TRUE(f.entries().empty());
}

}  // namespace
}  // namespace vantoro
