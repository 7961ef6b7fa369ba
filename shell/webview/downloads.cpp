/*
 * Decides where a download is written and whether it arrived whole. download_destination() cleans
 * the suggested name, tries it with rising counters until the given check finds a free path, then
 * lets the start handler change or refuse the result. The checks are wrapped in one another:
 * engine_names_taken() adds the engine's derived names and PendingDownloads::taken() adds paths in
 * flight. The last functions ask the system for the home and working directories and whether a
 * path is occupied.
 */
#include "shell/webview/downloads.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "support/ascii.h"
#include "support/utf8.h"

namespace vantoro {
namespace {

// Longest extension kept whole when a name must be shortened; a longer one is just text.
constexpr std::size_t kMaxKeptExtensionBytes = 127;

// May return fewer than max_bytes, as a character that would straddle the limit is dropped whole.
std::string cut_utf8(std::string_view s, std::size_t max_bytes) {
    return std::string(s.substr(0, utf8_prefix_length(s, max_bytes)));
}

// Shortens stem + extension to at most `budget` bytes, giving up stem bytes first.
std::string fit_name(std::string_view stem, std::string_view extension, std::string_view middle, std::size_t budget) {
    if (stem.size() + middle.size() + extension.size() <= budget) {
        return std::string(stem) + std::string(middle) + std::string(extension);
    }
    // With a budget of 243, " (1)" and ".pdf" take 8 bytes and leave 235 for the stem.
    if (middle.size() + extension.size() <= budget && extension.size() <= kMaxKeptExtensionBytes) {
        return cut_utf8(stem, budget - middle.size() - extension.size()) + std::string(middle) +
               std::string(extension);
    }
    // Too long an extension is not protected: the joined text is cut at its end.
    return cut_utf8(std::string(stem) + std::string(middle) + std::string(extension), budget);
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
    std::string cleaned;
    cleaned.reserve(suggested.size());
    for (char c : suggested) {
        // Dropped before the checks below, because removing a control character from between two
        // dots leaves "..", which must still be caught.
        if (is_ascii_control(static_cast<unsigned char>(c))) continue;
        cleaned += c;
    }
    // Only the last non-empty path element; both separators, since names come from
    // servers on any system.
    std::string_view rest = cleaned;
    while (!rest.empty() && (rest.back() == '/' || rest.back() == '\\')) rest.remove_suffix(1);
    // With trailing separators gone, "a/b/" gives "b" and not an empty name; "C:\dir\x.txt" gives
    // "x.txt".
    const auto sep = rest.find_last_of("/\\");
    if (sep != std::string_view::npos) rest.remove_prefix(sep + 1);

    if (rest.empty() || rest == "." || rest == "..") return kFallbackDownloadName;
    const FileNameParts parts = split_file_name(rest);
    return fit_name(parts.stem, parts.extension, "", kMaxDownloadNameBytes);
}

FileNameParts split_file_name(std::string_view name) {
    // The first dot keeps double extensions together: "a.tar.gz" becomes "a (1).tar.gz". A name
    // such as ".profile" has an empty stem and is all extension.
    const auto dot = name.find('.');
    if (dot == std::string_view::npos) return {std::string(name), ""};
    return {std::string(name.substr(0, dot)), std::string(name.substr(dot))};
}

std::string download_directory(const DownloadPlaces& places) {
    // Lets "/home/u/" match "/home/u" when the folder is compared with the home directory; a lone
    // "/" is kept.
    const auto trimmed = [](std::string_view p) {
        while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
        return p;
    };
    const auto& home = places.home;
    const auto& folder = places.platform_folder;
    if (folder && !folder->empty() && folder->front() == '/' && !(home && trimmed(*folder) == trimmed(*home)))
        return *folder;
    if (home && !home->empty()) return join_path(*home, "Downloads");
    if (places.working_directory && !places.working_directory->empty()) return *places.working_directory;
    return "";
}

std::string join_path(std::string_view directory, std::string_view name) {
    if (directory.empty()) return std::string(name);
    std::string out(directory);
    // A directory of "/" gives "/name", not "//name".
    if (out.back() != '/') out += '/';
    out += name;
    return out;
}

std::string unique_download_path(std::string_view directory, std::string_view name, const PathExists& exists) {
    std::string candidate = join_path(directory, name);
    if (!exists(candidate)) return candidate;
    const FileNameParts parts = split_file_name(name);
    for (unsigned long n = 1;; ++n) {
        // A counter may cost stem bytes: " (9)" takes 4 and " (10)" takes 5, so a name at the
        // limit loses one more byte of stem there.
        const std::string middle = " (" + std::to_string(n) + ")";
        candidate = join_path(directory, fit_name(parts.stem, parts.extension, middle, kMaxDownloadNameBytes));
        if (!exists(candidate)) return candidate;
    }
}

PathExists engine_names_taken(PathExists exists) {
    return [exists = std::move(exists)](const std::string& path) {
        // "a.txt" is also taken when only "a.txt.wkdownload" exists.
        if (exists(path)) return true;
        for (std::string_view suffix : kEngineDerivedSuffixes)
            if (exists(path + std::string(suffix))) return true;
        return false;
    };
}

PathExists PendingDownloads::taken(PathExists exists) const {
    return [this, exists = std::move(exists)](const std::string& path) {
        return paths_.count(path) > 0 || exists(path);
    };
}

DownloadStartHandler accept_all_downloads() {
    return [](std::string_view, std::string&) { return true; };
}

std::optional<std::string> incomplete_download(const DownloadResponse& response,
                                               std::optional<std::uint64_t> received) {
    // Without both numbers nothing can be compared and the download counts as whole, as it does
    // when more arrived than announced. 400 of 1000 bytes is cut off.
    if (!response.content_length || !received || *received >= *response.content_length) return std::nullopt;
    const std::string_view encoding = trim_header_whitespace(response.content_encoding);
    // A decoded body has its own length: nothing to compare.
    if (!encoding.empty() && !ascii_iequals(encoding, "identity")) return std::nullopt;
    return "cut off: " + std::to_string(*received) + " of " + std::to_string(*response.content_length) +
           " bytes arrived";
}

std::optional<DownloadDestination> download_destination(std::string_view url, std::string_view suggested_name,
                                                        std::string_view directory, const PathExists& exists,
                                                        const DownloadStartHandler& on_start) {
    const std::string name = safe_download_name(suggested_name);
    const std::string chosen = unique_download_path(directory, name, exists);
    std::string path = chosen;
    // The handler edits a copy, so comparing it with `chosen` afterwards shows whether it picked a
    // path of its own. An empty handler accepts.
    if (on_start && !on_start(url, path)) return std::nullopt;
    if (path == chosen) return DownloadDestination{path, name};
    // A path the handler chose: counters go on its own name.
    const auto slash = path.rfind('/');
    // For "/tmp/x.bin" the counters go on "x.bin". The path is returned as the handler gave it;
    // DownloadSession::finished() checks it again before the move.
    std::string own = slash == std::string::npos ? path : path.substr(slash + 1);
    return DownloadDestination{std::move(path), std::move(own)};
}

std::optional<std::string> home_directory() {
    // An empty HOME counts as unset, and the user database is asked instead.
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home);
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it has no limit to suggest, hence the fixed size.
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    // A user without an entry is no error: the call returns 0 and leaves `found` null. pw_dir
    // points into buf, so it is copied out before returning.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir && *found->pw_dir) {
        return std::string(found->pw_dir);
    }
    return std::nullopt;
}

std::optional<std::string> working_directory() {
    // With an error code the call does not throw when the working directory cannot be read, for
    // instance because it was deleted.
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    if (ec || p.empty()) return std::nullopt;
    return p.string();
}

bool path_entry_exists(const std::string& path) {
    struct stat st{};
    // lstat: a dangling link counts as taken, so nothing is written through it.
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace vantoro
