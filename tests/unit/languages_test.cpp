/*
 * Feeds lists of locale names to preferred_languages and compares the tags: the codeset and
 * @modifier are cut, repeats collapse in first-seen order, and a list with nothing usable, such as
 * {"x"}, yields en-US.
 */
#include "shell/linux/languages.h"

#include <gtest/gtest.h>

namespace vantoro {
namespace {

TEST(PreferredLanguages, locale_names_become_valid_tags) {
    using V = std::vector<std::string>;
    struct Case {
        V names;
        V tags;
    } cases[] = {
        {{"C.UTF-8", "C"}, {"en-US"}},
        {{"POSIX"}, {"en-US"}},
        {{}, {"en-US"}},
        {{"en_IN.UTF-8", "en_IN", "en.UTF-8", "en", "C"}, {"en-IN", "en"}},
        {{"de_DE@euro", "de"}, {"de-DE", "de"}},
        {{"hi_IN.utf8"}, {"hi-IN"}},
        {{"es_419.UTF-8"}, {"es-419"}},
        {{"x"}, {"en-US"}},
        {{"sr_RS@latin", "sr_RS"}, {"sr-RS"}},
    };
    for (const Case& c : cases) EXPECT_EQ(preferred_languages(c.names), c.tags);
}

}  // namespace
}  // namespace vantoro
