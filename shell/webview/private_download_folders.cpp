#include "shell/webview/private_download_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include "support/ascii.h"
#include "support/diagnostics.h"

namespace vantoro {
namespace {

// A folder someone else removes between making and locking it is made again, this often.
constexpr int kMakeAttempts = 8;
// An engine still writing into a dead folder (its process outlives the shell by a moment)
// can add a file while it is being removed.
constexpr int kRemovalAttempts = 3;

bool is_mkdtemp_character(char c) { return is_ascii_alpha(static_cast<unsigned char>(c)) || is_ascii_digit(c); }

std::vector<std::string> names_in(int dir_fd) {
    std::vector<std::string> names;
    const int listing_fd = dup(dir_fd);
    if (listing_fd < 0) return names;
    DIR* dir = fdopendir(listing_fd);
    if (!dir) {
        close(listing_fd);
        return names;
    }
    rewinddir(dir);  // the copy shares its position with `dir_fd`, maybe at the end
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
    return names;
}

// Empties an open directory one level deep; unlinkat removes a link itself, never its
// target. The engine leaves only files there.
void remove_entries(int dir_fd) {
    for (const std::string& name : names_in(dir_fd))
        if (unlinkat(dir_fd, name.c_str(), 0) != 0 && (errno == EISDIR || errno == EPERM))
            unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR);
}

// Removes a dead folder's partial files and then the folder (`name` of `parent_fd`, open
// as `dir_fd`), as long as nothing but partial files is found in it.
bool remove_left_folder(int parent_fd, const std::string& name, int dir_fd) {
    for (int attempt = 0; attempt < kRemovalAttempts; ++attempt) {
        const std::vector<std::string> names = names_in(dir_fd);
        if (left_folder_content(names) == LeftFolderContent::Other) return false;
        for (const std::string& entry : names) unlinkat(dir_fd, entry.c_str(), 0);
        if (unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
        if (errno != ENOTEMPTY && errno != EEXIST) return false;
    }
    return false;
}

struct SplitPath {
    std::string directory;
    std::string name;
};

SplitPath split_path(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool same_entry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

bool is_private_folder_name(std::string_view name) {
    if (name.size() != kPrivateFolderPrefix.size() + kPrivateFolderRandomPart.size()) return false;
    if (name.substr(0, kPrivateFolderPrefix.size()) != kPrivateFolderPrefix) return false;
    for (char c : name.substr(kPrivateFolderPrefix.size()))
        if (!is_mkdtemp_character(c)) return false;
    return true;
}

LeftFolderContent left_folder_content(const std::vector<std::string>& names) {
    if (names.empty()) return LeftFolderContent::Empty;
    const std::set<std::string_view> present(names.begin(), names.end());
    const auto engine_file = [](std::string_view name) {
        return std::any_of(
            std::begin(kEngineDerivedSuffixes), std::end(kEngineDerivedSuffixes),
            [&](std::string_view suffix) { return name.size() > suffix.size() && name.ends_with(suffix); });
    };
    for (const std::string& name : names) {
        if (engine_file(name)) continue;
        // The engine keeps the destination's name while it writes under its own.
        if (!present.count(name + std::string(kEngineDerivedSuffixes[0]))) return LeftFolderContent::Other;
    }
    return LeftFolderContent::Partial;
}

bool may_be_left_private_folder(std::string_view name, const FolderEntryFacts& entry, uid_t user, dev_t folder_device) {
    return is_private_folder_name(name) && entry.directory && !entry.link && entry.owner == user &&
           entry.device == folder_device;
}

// ---- a folder this process uses ---------------------------------------------------------

LivePrivateFolder::LivePrivateFolder(LivePrivateFolder&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_) {
    other.fd_ = -1;
}

LivePrivateFolder& LivePrivateFolder::operator=(LivePrivateFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        path_ = std::move(other.path_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

LivePrivateFolder::~LivePrivateFolder() {
    if (fd_ >= 0) close(fd_);
}

void LivePrivateFolder::remove() {
    if (fd_ < 0) return;
    const SplitPath where = split_path(path_);
    const int parent = open(where.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat held{}, named{};
    // Only while the name still leads to the folder this object holds.
    if (parent >= 0 && fstat(fd_, &held) == 0 &&
        fstatat(parent, where.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && same_entry(held, named)) {
        remove_entries(fd_);
        unlinkat(parent, where.name.c_str(), AT_REMOVEDIR);
    }
    if (parent >= 0) close(parent);
    close(fd_);
    fd_ = -1;
}

Result<LivePrivateFolder> make_live_private_folder(const std::string& parent) {
    const std::string pattern = (parent.empty() || parent.back() == '/' ? parent : parent + "/") +
                                std::string(kPrivateFolderPrefix) + std::string(kPrivateFolderRandomPart);
    for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        // mkdtemp makes the directory with mode 0700, under a name nobody could have planted.
        if (!mkdtemp(buf.data())) return make_error("cannot write in " + parent + ": " + std::strerror(errno));
        const std::string path = buf.data();
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;  // removed by another shell's start before it was locked
        // Another shell's start may hold it for a moment to remove it as unused. A file
        // system without such locks (some network ones) gives none to the start either, which
        // then removes nothing: the folder is used unlocked.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            close(fd);
            rmdir(path.c_str());
            continue;
        }
        struct stat held{}, named{};
        if (fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && same_entry(held, named))
            return LivePrivateFolder(path, fd);
        close(fd);  // it went before the lock was taken
    }
    return make_error("cannot keep a folder of its own in " + parent);
}

// ---- folders earlier runs left ----------------------------------------------------------

std::size_t remove_left_private_folders(const std::string& folder, const std::atomic<bool>& stop) {
    std::size_t removed = 0;
    // The download folder itself may be a link to one elsewhere: that is the user's choice.
    const int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0) return removed;
    struct stat folder_st{};
    if (fstat(folder_fd, &folder_st) != 0) {
        close(folder_fd);
        return removed;
    }
    const uid_t user = geteuid();
    for (const std::string& name : names_in(folder_fd)) {
        if (stop) break;
        if (!is_private_folder_name(name)) continue;
        struct stat st{};
        if (fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const FolderEntryFacts facts{S_ISDIR(st.st_mode), S_ISLNK(st.st_mode), st.st_uid, st.st_dev};
        if (!may_be_left_private_folder(name, facts, user, folder_st.st_dev)) continue;
        const int dir_fd = openat(folder_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir_fd < 0) continue;
        struct stat opened{};
        // Still the entry judged above, and no running shell holds it.
        if (fstat(dir_fd, &opened) == 0 && same_entry(st, opened) && flock(dir_fd, LOCK_EX | LOCK_NB) == 0) {
            if (left_folder_content(names_in(dir_fd)) != LeftFolderContent::Other &&
                remove_left_folder(folder_fd, name, dir_fd))
                ++removed;
        }
        close(dir_fd);
    }
    close(folder_fd);
    return removed;
}

std::optional<std::string> left_folders_report(std::size_t removed, std::string_view folder) {
    if (removed == 0) return std::nullopt;
    const std::string what = removed == 1 ? "1 partial download" : std::to_string(removed) + " partial downloads";
    return "vantoro: removed " + what + " that an earlier run left in " + std::string(folder);
}

void remove_left_downloads(std::optional<std::string> user_folder, const std::atomic<bool>& stop) {
    const std::string folder = download_directory({std::move(user_folder), home_directory(), working_directory()});
    const std::string where = folder.empty() ? "." : folder;
    if (const auto line = left_folders_report(remove_left_private_folders(where, stop), where))
        report_diagnostic("left downloads", *line);
}

}  // namespace vantoro
