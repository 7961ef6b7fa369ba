/*
 * Checks two pure string helpers: one derives a setter name from a property key, the other words
 * the report for a skipped setting.
 */
#include "shell/macos/unpublished_setting.h"

#include <gtest/gtest.h>

namespace vantoro {
namespace {

TEST(UnpublishedSetting, SetterIsTheOneKeyValueCodingCalls) {
    const struct {
        const char* key;
        const char* setter;
    } cases[] = {
        {"fullScreenEnabled", "setFullScreenEnabled:"},
        {"allowsPictureInPictureMediaPlayback", "setAllowsPictureInPictureMediaPlayback:"},
        {"URL", "setURL:"},  // already capitalised
        {"x", "setX:"},
    };
    // Only the first letter is raised and a colon added: "x" gives "setX:", while "URL" keeps its
    // capitals.
    for (const auto& c : cases) EXPECT_EQ(setter_for_key(c.key), c.setter) << c.key;
}

TEST(UnpublishedSetting, ReportIsOneLineNamingTheKey) {
    const std::string line = skipped_setting_report("fullScreenEnabled");
    EXPECT_NE(line.find("fullScreenEnabled"), std::string::npos);
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace vantoro
