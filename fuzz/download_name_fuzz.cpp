// Download names come from any server: the reduced name is one file name inside the
// directory, and the unique path never picks a taken one.
#include <set>
#include <string>

#include "fuzz/fuzz_check.h"
#include "shell/webview/downloads.h"

using namespace vantoro;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string name = safe_download_name(fuzz::as_text(data, size));
    FUZZ_CHECK(!name.empty());
    FUZZ_CHECK(name != "." && name != "..");
    // Every name the engine derives from it must fit too.
    FUZZ_CHECK(name.size() <= kMaxDownloadNameBytes);
    for (unsigned char c : name) FUZZ_CHECK(c >= 0x20 && c != 0x7F && c != '/' && c != '\\');

    // A few taken names, the suggested one among them.
    const std::string directory = "/home/u/Downloads";
    std::set<std::string> taken = {join_path(directory, name)};
    for (int i = 0; i < 3; ++i) {
        const std::string path = unique_download_path(
            directory, name, [&](const std::string& p) { return taken.count(p) != 0; });
        FUZZ_CHECK(path.starts_with(directory + "/"));
        const std::string file = path.substr(directory.size() + 1);
        FUZZ_CHECK(!file.empty() && file != "." && file != "..");
        FUZZ_CHECK(file.size() <= kMaxDownloadNameBytes);
        FUZZ_CHECK(file.find('/') == std::string::npos);
        FUZZ_CHECK(taken.insert(path).second);
    }
    return 0;
}
