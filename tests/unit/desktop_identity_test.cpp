/*
 * Checks that the identity built from the embedded assets agrees with the desktop entry in the
 * build tree, through which a desktop matches windows to their launcher.
 */
#include "shell/linux/desktop_identity.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "shell/scheme/assets.h"
#include "shell/app/context.h"

namespace vantoro {
namespace {

// Returns what follows the first line starting with the key and an equals sign. A file that cannot
// be opened and a key that is absent both give an empty string, so the caller checks the file
// first.
std::string desktop_key(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return {};
}

TEST(DesktopIdentity, windows_carry_the_identifier_and_people_hear_the_product_name) {
    Result<Context> context = build_context(embedded_assets());
    ASSERT_TRUE(context.ok());
    const DesktopIdentity id = desktop_identity(*context);
    EXPECT_EQ(id.application_id, "kestrine.in.vantoro");
    EXPECT_EQ(id.window_class, id.application_id);
    EXPECT_EQ(id.program_name, "Vantoro");
    EXPECT_EQ(id.application_name, "Vantoro");
    // The entry the package installs is named after the application id and claims the class.
    const std::string entry = std::string(VANTORO_BINARY_DIR) + "/packaging/" + id.application_id + ".desktop";
    ASSERT_TRUE(std::ifstream(entry).good()) << entry;
    EXPECT_EQ(desktop_key(entry, "StartupWMClass"), id.window_class);
}

}  // namespace
}  // namespace vantoro
