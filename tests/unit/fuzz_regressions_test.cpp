// Inputs the fuzz targets found, kept as regression tests named after the fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/webview/downloads.h"

namespace vantoro {
namespace {

// Shortening a long name walked back over every continuation byte looking for a UTF-8
// boundary: a name of stray continuation bytes became "" (saving onto the Downloads
// directory itself) and "." followed by them became ".".
TEST(FuzzRegressions, shortened_download_name_of_stray_continuation_bytes_keeps_a_name) {
    const std::string stray(300, '\x99');
    const std::vector<std::string> suggested = {
        stray,
        "/\x8f" + stray,
        "." + stray,
        ".." + stray,
        "a." + stray,
        std::string(250, 'a') + "\xF0\x9F\x98\x80" + stray,
    };
    for (const std::string& name : suggested) {
        const std::string safe = safe_download_name(name);
        EXPECT_FALSE(safe.empty());
        EXPECT_NE(safe, ".");
        EXPECT_NE(safe, "..");
        EXPECT_LE(safe.size(), kMaxDownloadNameBytes);
        EXPECT_GE(safe.size(), kMaxDownloadNameBytes - 3) << "only one sequence may be cut";
    }
    // A valid sequence at the cut is still dropped whole.
    const std::string emoji_at_cut = std::string(kMaxDownloadNameBytes - 2, 'a') + "\xF0\x9F\x98\x80";
    EXPECT_EQ(safe_download_name(emoji_at_cut), std::string(kMaxDownloadNameBytes - 2, 'a'));
}

}  // namespace
}  // namespace vantoro
