#pragma once
// The About panel's content: metadata from the package info and the configuration, and
// the ordered options a back end hands to its native panel.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shell/app/context.h"

namespace vantoro {

// What an about item carries; unset fields are left to the platform's own panel.
struct AboutMetadata {
    std::optional<std::string> name;
    std::optional<std::string> version;
    std::optional<std::string> short_version;
    std::optional<std::vector<std::string>> authors;
    std::optional<std::string> comments;
    std::optional<std::string> copyright;  // rights notice
    std::optional<std::string> license;
    std::optional<std::string> website;
    std::optional<std::string> website_label;
    std::optional<std::string> credits;
    std::optional<Icon> icon;
};

AboutMetadata about_metadata(const PackageInfo& package, const Config& config);

enum class AboutOptionKey { ApplicationName, ApplicationVersion, Version, Copyright, ApplicationIcon, Credits };

// One entry of the panel's options: text, or the icon's pixels for ApplicationIcon.
struct AboutOption {
    AboutOptionKey key;
    std::variant<std::string, Icon> value;
};

// One option per set field, in the panel's order: name, version, short version, rights
// notice, icon, credits. Authors, comments, license and website are not shown.
std::vector<AboutOption> about_options(const AboutMetadata& metadata);

// The name of the AppKit constant that keys an option; the back end maps each name to
// the constant itself, except "Copyright", which is a plain string key.
const char* appkit_about_key(AboutOptionKey key);

}  // namespace vantoro
