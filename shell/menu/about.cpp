#include "shell/menu/about.h"

namespace vantoro {

AboutMetadata about_metadata(const PackageInfo& package, const Config& config) {
    AboutMetadata m;
    m.name = package.name;
    // Joins the three numbers with dots, so 1, 4 and 2 give "1.4.2".
    m.version = std::to_string(package.version.major) + "." + std::to_string(package.version.minor) + "." +
                std::to_string(package.version.patch);
    // The publisher becomes a one-element author list, which about_options leaves out.
    if (config.bundle.publisher) m.authors = std::vector<std::string>{*config.bundle.publisher};
    if (config.bundle.copyright) m.copyright = *config.bundle.copyright;
    return m;
}

std::vector<AboutOption> about_options(const AboutMetadata& m) {
    // The push order below is the order of the result; an unset field leaves no gap or empty
    // entry.
    std::vector<AboutOption> out;
    if (m.name) out.push_back({AboutOptionKey::ApplicationName, *m.name});
    if (m.version) out.push_back({AboutOptionKey::ApplicationVersion, *m.version});
    if (m.short_version) out.push_back({AboutOptionKey::Version, *m.short_version});
    if (m.copyright) out.push_back({AboutOptionKey::Copyright, *m.copyright});
    if (m.icon) out.push_back({AboutOptionKey::ApplicationIcon, *m.icon});
    if (m.credits) out.push_back({AboutOptionKey::Credits, *m.credits});
    return out;
}

const char* appkit_about_key(AboutOptionKey key) {
    switch (key) {
        case AboutOptionKey::ApplicationName: return "NSAboutPanelOptionApplicationName";
        case AboutOptionKey::ApplicationVersion: return "NSAboutPanelOptionApplicationVersion";
        case AboutOptionKey::Version: return "NSAboutPanelOptionVersion";
        case AboutOptionKey::Copyright: return "Copyright";
        case AboutOptionKey::ApplicationIcon: return "NSAboutPanelOptionApplicationIcon";
        case AboutOptionKey::Credits: return "NSAboutPanelOptionCredits";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "";
}

}  // namespace vantoro
