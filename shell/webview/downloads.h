#pragma once
// Where a download started by a page is saved: a safe name in the Downloads directory that
// never replaces an existing entry.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "support/result.h"

namespace vantoro {

inline constexpr std::size_t kMaxFileNameBytes = 255;
inline constexpr const char* kFallbackDownloadName = "download";

// Names the engine derives from a destination while writing it: its temporary name, and
// that name's backup when something is already there. Each must fit in a file name, and
// a destination is taken while any of them exists.
inline constexpr std::string_view kEngineDerivedSuffixes[] = {".wkdownload", ".wkdownload~"};
inline constexpr std::size_t kLongestEngineSuffixBytes = 12;
// The longest name the shell gives a download, so that every derived name still fits.
inline constexpr std::size_t kMaxDownloadNameBytes = kMaxFileNameBytes - kLongestEngineSuffixBytes;

// Reduces a name chosen by a server or a page to one file name: no directory parts, no
// control characters, never "." or "..", at most kMaxDownloadNameBytes bytes (cut on a
// UTF-8 boundary, keeping a short extension), and the fallback name when nothing is left.
std::string safe_download_name(std::string_view suggested);

// A file name split at its first ".": the extension keeps the dot.
struct FileNameParts {
    std::string stem;
    std::string extension;
};
FileNameParts split_file_name(std::string_view name);

// What the download folder is chosen from; each may be unknown.
struct DownloadPlaces {
    // The platform's user download folder (the XDG user directory on Linux, the user's
    // Downloads folder on macOS).
    std::optional<std::string> platform_folder;
    std::optional<std::string> home;
    std::optional<std::string> working_directory;
};

// The platform's folder unless it is missing, relative or the home directory itself (what
// Linux reports when none is configured); else home/Downloads, else the working
// directory, else "" (a bare file name).
std::string download_directory(const DownloadPlaces& places);

std::string join_path(std::string_view directory, std::string_view name);

// Answers whether anything (file, directory, link, even a dangling one) is at a path.
using PathExists = std::function<bool(const std::string& path)>;

// True when the path or any name the engine derives from it exists.
PathExists engine_names_taken(PathExists exists);

// Paths given to downloads still being written. The engine creates the file only once
// data arrives, so without these two downloads of one name in flight get the same path.
class PendingDownloads {
public:
    // `exists`, also true for a pending path. The result refers to this object.
    PathExists taken(PathExists exists) const;
    void add(const std::string& path) { paths_.insert(path); }
    void remove(const std::string& path) { paths_.erase(path); }

private:
    std::set<std::string> paths_;
};

// directory/name, or the first free "stem (n)extension" for n = 1, 2, 3, ...
std::string unique_download_path(std::string_view directory, std::string_view name, const PathExists& exists);

// Told the request URL and the chosen path (which it may change); false refuses the download.
using DownloadStartHandler = std::function<bool(std::string_view url, std::string& path)>;

// The handler this shell installs: every download goes ahead at the chosen path.
DownloadStartHandler accept_all_downloads();

// What the response that became a download announced about its body.
struct DownloadResponse {
    std::optional<std::uint64_t> content_length;  // none when the server announced none
    std::string content_encoding;                 // the header's value, "" without one
};

// Why a download the engine reports finished is not whole, or none. The engine takes a
// connection closed in order as the end of the body, even before the announced length;
// that length counts the bytes received only for a body without a content encoding.
std::optional<std::string> incomplete_download(const DownloadResponse& response, std::optional<std::uint64_t> received);

// Where a download goes: the path, and the name counters are added to should that path be
// taken by the time the file is moved there.
struct DownloadDestination {
    std::string path;
    std::string counter_name;
};

// The whole destination decision: the safe name, the first free path for it in the
// directory, then the start handler's word. None cancels the download.
std::optional<DownloadDestination> download_destination(std::string_view url, std::string_view suggested_name,
                                                        std::string_view directory, const PathExists& exists,
                                                        const DownloadStartHandler& on_start);

// The process's view of the file system, for the back ends.
std::optional<std::string> home_directory();
std::optional<std::string> working_directory();
bool path_entry_exists(const std::string& path);

}  // namespace vantoro
