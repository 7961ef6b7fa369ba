/*
 * Carries each download from the engine's first question to its end. begin() picks a destination,
 * makes a private directory beside it and records the download under an id; finished() moves the
 * engine's file out to its name, and failed() throws it away. EngineDownloads stands in front and
 * maps the platform's tokens to those ids. downloads_ and pending_ change together: begin() fills
 * both and release() empties both, so a path is reserved for as long as its download is in flight.
 */
#include "shell/webview/download_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "support/diagnostics.h"
#include "support/file_moves.h"

namespace vantoro {
namespace {

// kMaxDownloadNameBytes leaves room for just kLongestEngineSuffixBytes, so a longer suffix must
// stop the build. Now ".wkdownload~" has 12 bytes, and 243 + 12 = 255 still fits in a file name.
static_assert([] {
    for (std::string_view suffix : kEngineDerivedSuffixes)
        if (suffix.size() > kLongestEngineSuffixBytes) return false;
    return true;
}());

// A name taken again and again between the check and the move is a folder under attack
// or in a loop; give up rather than spin.
constexpr int kMoveAttempts = 16;

struct SplitPath {
    std::string directory;  // "" for a bare name
    std::string name;
};

// "/home/u/a.txt" gives "/home/u" and "a.txt"; "/a.txt" keeps "/" as its directory, since an empty
// one would mean a bare name.
SplitPath split_path(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string errno_text(int error) { return std::strerror(error); }

}  // namespace

// ---- the real file system ---------------------------------------------------------------

bool PosixDownloadFileSystem::exists(const std::string& path) { return path_entry_exists(path); }

Result<void> PosixDownloadFileSystem::make_directories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return make_error("cannot create the folder " + path + ": " + ec.message());
    // The folder may be a link to one elsewhere: that is the user's own choice.
    struct stat st{};
    // stat, unlike the lstat behind exists(), follows a link, so the type check below sees what
    // the link leads to.
    if (stat(path.c_str(), &st) != 0) return make_error("cannot use the folder " + path + ": " + errno_text(errno));
    if (!S_ISDIR(st.st_mode)) return make_error(path + " is not a folder");
    return {};
}

Result<std::string> PosixDownloadFileSystem::make_private_directory(const std::string& parent) {
    Result<LivePrivateFolder> made = make_live_private_folder(parent);
    if (!made) return made.error();
    // Taken before the next line moves the handle away. The same string is the key by which
    // remove_private_directory() finds the handle again.
    std::string path = made->path();
    private_folders_[path] = std::move(*made);
    return path;
}

Result<bool> PosixDownloadFileSystem::move_without_replacing(const std::string& from, const std::string& to) {
    return rename_without_replacing(from, to);
}

void PosixDownloadFileSystem::remove_private_directory(const std::string& path) {
    const auto it = private_folders_.find(path);
    // A path that is not in the map, or was removed before, is ignored.
    if (it == private_folders_.end()) return;
    it->second.remove();
    private_folders_.erase(it);
}

// ---- the session ------------------------------------------------------------------------

DownloadSession::DownloadSession(DownloadFileSystem& fs, Report report, DownloadStartHandler on_start)
    : fs_(fs), report_(std::move(report)), on_start_(std::move(on_start)) {}

// Downloads that ended have already left downloads_, so this loop does not touch a file that
// finished() kept after a failed move.
DownloadSession::~DownloadSession() {
    for (auto& [id, d] : downloads_) fs_.remove_private_directory(d.private_dir);
}

void DownloadSession::not_saved(const std::string& path, const std::string& reason) {
    if (report_) report_("vantoro: download not saved: " + path + ": " + reason);
}

// Erasing the entry ends every reference into it, so callers copy the Download first.
void DownloadSession::release(std::map<Id, Download>::iterator it) {
    pending_.remove(it->second.destination);
    downloads_.erase(it);
}

std::optional<DownloadSession::Begun> DownloadSession::begin(std::string_view url, std::string_view suggested_name,
                                                             const DownloadPlaces& places, DownloadResponse response) {
    // Empty means a bare file name in the working directory: there is no folder to create.
    const std::string directory = download_directory(places);
    if (!directory.empty()) {
        if (Result<void> made = fs_.make_directories(directory); !made) {
            not_saved(join_path(directory, safe_download_name(suggested_name)), made.error().message);
            return std::nullopt;
        }
    }
    // Three things make a name taken: an entry at the path, an entry at a name the engine derives
    // from it, and another download in flight to the same path.
    const PathExists taken = pending_.taken(engine_names_taken([this](const std::string& p) { return fs_.exists(p); }));
    std::optional<DownloadDestination> destination =
        download_destination(url, suggested_name, directory, taken, on_start_);
    if (!destination) return std::nullopt;  // the shell's own refusal: nothing to say
    const std::string& path = destination->path;

    // Beside the destination, so that the final move stays on one file system.
    const SplitPath where = split_path(path);
    Result<std::string> private_dir = fs_.make_private_directory(where.directory.empty() ? "." : where.directory);
    if (!private_dir) {
        not_saved(path, private_dir.error().message);
        return std::nullopt;
    }
    // The engine writes under the final name inside the private directory. The counter name is
    // kept apart: for "a (1).txt" it is still "a.txt", so a later clash leads to "a (2).txt" and
    // not "a (1) (1).txt".
    Download d{path, destination->counter_name, *private_dir, join_path(*private_dir, where.name), std::move(response)};
    const Id id = next_id_++;
    // Reserved only once the private directory exists, so the early returns above have nothing to
    // undo.
    pending_.add(path);
    Begun begun{id, d.engine_path};
    downloads_.emplace(id, std::move(d));
    return begun;
}

std::optional<std::string> DownloadSession::finished(Id id, std::optional<std::uint64_t> received) {
    const auto it = downloads_.find(id);
    if (it == downloads_.end()) return std::nullopt;
    const Download d = it->second;
    // Must come before the check for a free name: while its own destination was still pending, the
    // download would find it taken and "a.txt" would be saved as "a (1).txt".
    release(it);
    if (const auto cut = incomplete_download(d.response, received)) {
        fs_.remove_private_directory(d.private_dir);
        not_saved(d.destination, *cut);
        return std::nullopt;
    }

    const SplitPath where = split_path(d.destination);
    const PathExists taken = pending_.taken(engine_names_taken([this](const std::string& p) { return fs_.exists(p); }));
    std::string target = d.destination;
    // Reported only if the loop runs out of attempts; a move that fails outright replaces it with
    // its own error.
    std::string problem = "every free name was taken while it was moved";
    for (int attempt = 0; attempt < kMoveAttempts; ++attempt) {
        // Something may have appeared at the name since the download began.
        if (taken(target)) target = unique_download_path(where.directory, d.name, taken);
        // False means that something took the name after the check. The next round then sees it as
        // taken and looks for another, again starting from d.name.
        Result<bool> moved = fs_.move_without_replacing(d.engine_path, target);
        if (!moved) {
            problem = moved.error().message;
            break;
        }
        if (*moved) {
            fs_.remove_private_directory(d.private_dir);
            return target;
        }
    }
    // The body arrived whole, so a file that could not be moved stays in its private directory and
    // the report says where. With no file there, the directory goes.
    if (fs_.exists(d.engine_path)) {
        not_saved(d.destination, problem + "; the file is kept at " + d.engine_path);
    } else {
        fs_.remove_private_directory(d.private_dir);
        not_saved(d.destination, problem);
    }
    return std::nullopt;
}

void DownloadSession::failed(Id id, const DownloadFailure& failure) {
    const auto it = downloads_.find(id);
    if (it == downloads_.end()) return;  // refused, or already reported
    const Download d = it->second;
    release(it);
    fs_.remove_private_directory(d.private_dir);
    // A cancel is reported as such even if the engine also gave a message.
    if (failure.cancelled) not_saved(d.destination, "cancelled");
    else not_saved(d.destination, failure.message.empty() ? "the transfer failed" : failure.message);
}

std::optional<std::string> EngineDownloads::destination(Token download, std::string_view url,
                                                        std::string_view suggested_name,
                                                        std::optional<std::string> user_folder,
                                                        DownloadResponse response) {
    const auto begun = session_.begin(
        url, suggested_name, {std::move(user_folder), home_directory(), working_directory()}, std::move(response));
    // A refused download gets no entry in ids_, so the failure an engine reports after the cancel
    // finds nothing and is ignored.
    if (!begun) return std::nullopt;
    ids_[download] = begun->id;
    return begun->engine_path;
}

// Forgets the token as it hands out the id, so a second end event does nothing and a later
// download may carry the same token.
std::optional<DownloadSession::Id> EngineDownloads::take(Token download) {
    auto it = ids_.find(download);
    if (it == ids_.end()) return std::nullopt;
    const DownloadSession::Id id = it->second;
    ids_.erase(it);
    return id;
}

void EngineDownloads::finished(Token download, std::optional<std::uint64_t> received) {
    if (const auto id = take(download)) session_.finished(*id, received);
}

void EngineDownloads::failed(Token download, const DownloadFailure& failure) {
    if (const auto id = take(download)) session_.failed(*id, failure);
}

// The order matters: statics are destroyed in reverse, and the session's destructor still calls fs
// to remove partial downloads.
EngineDownloads& process_downloads() {
    static PosixDownloadFileSystem fs;
    static DownloadSession session(fs, [](std::string line) { report_diagnostic("download", std::move(line)); });
    static EngineDownloads downloads(session);
    return downloads;
}

}  // namespace vantoro
