#pragma once
// The private folders downloads are written in (see download_session.h), alive and dead.
// A shell holds a lock on each folder it is writing in for as long as it uses it, so that
// the next start, or a second shell of the same user, can tell a folder whose shell was
// killed from one still being written, and removes only the first kind.
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/webview/downloads.h"
#include "support/result.h"

namespace vantoro {

inline constexpr std::string_view kPrivateFolderPrefix = ".vantoro-download-";
// What mkdtemp replaces with letters and digits.
inline constexpr std::string_view kPrivateFolderRandomPart = "XXXXXX";

// A name this shell gives its private folders.
bool is_private_folder_name(std::string_view name);

// What the download folder's listing says about one entry, links not followed.
struct FolderEntryFacts {
    bool directory = false;
    bool link = false;
    uid_t owner = 0;
    dev_t device = 0;
};

// Whether an entry may be a private folder an earlier run left: its name, a real
// directory, owned by this user, on the download folder's own file system. Whether a
// shell still uses it is for its lock to say.
bool may_be_left_private_folder(std::string_view name, const FolderEntryFacts& entry, uid_t user, dev_t folder_device);

enum class LeftFolderContent {
    Empty,    // the engine removed its files as its shell went
    Partial,  // only the engine's files of a download being written: its own, and the
              // destination's name it keeps beside them
    Other,    // something else: a whole file a run kept there, or the user's; left alone
};
LeftFolderContent left_folder_content(const std::vector<std::string>& names);

// A private folder made and locked by this process; the lock goes with the object.
class LivePrivateFolder {
public:
    LivePrivateFolder() = default;
    LivePrivateFolder(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    LivePrivateFolder(LivePrivateFolder&& other) noexcept;
    LivePrivateFolder& operator=(LivePrivateFolder&& other) noexcept;
    ~LivePrivateFolder();

    const std::string& path() const { return path_; }
    // Removes the folder and what the engine left in it, following no link, then lets go.
    void remove();

private:
    std::string path_;
    int fd_ = -1;
};

// A new folder inside `parent` that only this user can enter, locked before it is used.
Result<LivePrivateFolder> make_live_private_folder(const std::string& parent);

// Removes from `folder` every private folder no running shell holds and that holds nothing
// but a partial download, following no link; how many. Stops between entries once `stop`
// is set.
std::size_t remove_left_private_folders(const std::string& folder, const std::atomic<bool>& stop);

// The line for standard error, none when nothing was removed.
std::optional<std::string> left_folders_report(std::size_t removed, std::string_view folder);

// The start-up step: the download folder's left private folders go, and one line says so.
// `user_folder` is the platform's download folder, if one is configured.
void remove_left_downloads(std::optional<std::string> user_folder, const std::atomic<bool>& stop);

}  // namespace vantoro
