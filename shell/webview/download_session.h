#pragma once
// The whole life of the downloads pages start: where each is written, how the finished
// file reaches its name, and what is said when one cannot be saved. Back ends only
// translate the engine's begin, finish and failure into these calls.
//
// The engine writes through a link planted at any name it derives from the destination,
// so it never writes into the download folder itself: each download gets a fresh private
// directory there, made by the shell, and the finished file is moved into the folder
// without replacing anything.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "shell/webview/downloads.h"
#include "shell/webview/private_download_folders.h"
#include "support/result.h"

namespace vantoro {

// The file-system calls downloads need; injected so that tests can play every failure.
class DownloadFileSystem {
public:
    virtual ~DownloadFileSystem() = default;
    // Anything at the path, even a dangling link; links are not followed.
    virtual bool exists(const std::string& path) = 0;
    virtual Result<void> make_directories(const std::string& path) = 0;
    // A new directory inside `parent` that only this user can enter; its path.
    virtual Result<std::string> make_private_directory(const std::string& parent) = 0;
    // Moves `from` to `to` unless something is at `to`: false then, and nothing changed.
    virtual Result<bool> move_without_replacing(const std::string& from, const std::string& to) = 0;
    // Removes a private directory and what the engine left in it, following no link.
    virtual void remove_private_directory(const std::string& path) = 0;
};

// The process's real file system.
class PosixDownloadFileSystem final : public DownloadFileSystem {
public:
    bool exists(const std::string& path) override;
    Result<void> make_directories(const std::string& path) override;
    Result<std::string> make_private_directory(const std::string& parent) override;
    Result<bool> move_without_replacing(const std::string& from, const std::string& to) override;
    void remove_private_directory(const std::string& path) override;

private:
    // Locked while in use, so that no other shell takes them for a killed run's.
    std::map<std::string, LivePrivateFolder> private_folders_;
};

// How the engine says a download ended early.
struct DownloadFailure {
    bool cancelled = false;
    std::string message;  // the engine's reason, for the line on standard error
};

class DownloadSession {
public:
    using Id = std::uint64_t;
    // Takes one line about a download that was not saved (throttled by the receiver).
    using Report = std::function<void(std::string line)>;

    struct Begun {
        Id id;
        std::string engine_path;  // where the engine is to write
    };

    DownloadSession(DownloadFileSystem& fs, Report report, DownloadStartHandler on_start = accept_all_downloads());
    // Partial downloads still running when the shell ends are removed.
    ~DownloadSession();
    DownloadSession(const DownloadSession&) = delete;
    DownloadSession& operator=(const DownloadSession&) = delete;

    // The engine asks for a destination: where to write, or none to cancel the download.
    std::optional<Begun> begin(std::string_view url, std::string_view suggested_name, const DownloadPlaces& places,
                               DownloadResponse response = {});
    // The engine has written its file, `received` bytes of the body: moves it into the
    // folder under the chosen name, or the next free one if that was taken meanwhile.
    // The path it got, if any. A body shorter than announced has failed: nothing is kept.
    std::optional<std::string> finished(Id id, std::optional<std::uint64_t> received = std::nullopt);
    // The engine gave up (also after a cancel); nothing of the download is left.
    void failed(Id id, const DownloadFailure& failure);

    std::size_t in_flight() const { return downloads_.size(); }

private:
    struct Download {
        std::string destination;  // the chosen path in the download folder
        std::string name;         // the name counters are added to
        std::string private_dir;
        std::string engine_path;
        DownloadResponse response;
    };
    void not_saved(const std::string& path, const std::string& reason);
    void release(std::map<Id, Download>::iterator it);

    DownloadFileSystem& fs_;
    Report report_;
    DownloadStartHandler on_start_;
    PendingDownloads pending_;
    std::map<Id, Download> downloads_;
    Id next_id_ = 1;
};

// The engine's downloads, each known by the platform's own download object: what the back
// ends call for the engine's three events. An end the session never began (an engine
// that reports finished after failed) is ignored.
class EngineDownloads {
public:
    using Token = std::uintptr_t;

    explicit EngineDownloads(DownloadSession& session) : session_(session) {}

    // Where the engine is to write, or none: the download is cancelled. `user_folder` is
    // the platform's download folder, if one is configured; `response` is what the
    // response that became the download announced.
    std::optional<std::string> destination(Token download, std::string_view url, std::string_view suggested_name,
                                           std::optional<std::string> user_folder, DownloadResponse response);
    // `received`: the bytes of the body the engine took in, if it says.
    void finished(Token download, std::optional<std::uint64_t> received);
    void failed(Token download, const DownloadFailure& failure);

private:
    std::optional<DownloadSession::Id> take(Token download);

    DownloadSession& session_;
    std::map<Token, DownloadSession::Id> ids_;
};

// The process's downloads on its real file system, reporting on standard error. Main
// thread only.
EngineDownloads& process_downloads();

}  // namespace vantoro
