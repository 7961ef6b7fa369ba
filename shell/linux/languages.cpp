/*
 * Reduces each locale name to a language tag, drops those that give none, and keeps the first of
 * equal tags so the order of preference survives.
 */
#include "shell/linux/languages.h"

#include <algorithm>

#include "support/ascii.h"

namespace vantoro {
namespace {

bool all_of(const std::string& s, bool (*pred)(int)) {
    return std::all_of(s.begin(), s.end(), [pred](char c) { return pred(c); });
}

// language[-REGION] with a 2-3 letter language and a 2-letter or 3-digit region.
std::string to_tag(std::string name) {
    // Cuts the encoding or modifier first: "de_DE@euro" becomes "de_DE", then "de" and "DE".
    name = name.substr(0, name.find_first_of(".@"));
    const auto sep = name.find('_');
    std::string language = name.substr(0, sep);
    std::string region = sep == std::string::npos ? "" : name.substr(sep + 1);
    if (language.size() < 2 || language.size() > 3 || !all_of(language, is_ascii_alpha)) return {};
    language = ascii_lowercase(language);
    if (region.empty()) return language;
    const bool letters = region.size() == 2 && all_of(region, is_ascii_alpha);
    const bool digits = region.size() == 3 && all_of(region, is_ascii_digit);
    // An unusable region costs only the region: "sr_Latn" becomes "sr".
    if (!letters && !digits) return language;
    region = ascii_uppercase(region);
    return language + "-" + region;
}

}  // namespace

std::vector<std::string> preferred_languages(const std::vector<std::string>& locale_names) {
    std::vector<std::string> tags;
    for (const std::string& name : locale_names) {
        const std::string base = name.substr(0, name.find_first_of(".@"));
        if (base == "C" || base == "POSIX") continue;
        std::string tag = to_tag(name);
        // "en_IN.UTF-8" and "en_IN" give the same tag, which is added once.
        if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
    }
    // Reached for an empty input too, so the result always has an entry.
    if (tags.empty()) tags.push_back("en-US");
    return tags;
}

}  // namespace vantoro
