#include "shell/macos/user_activity.h"

#include "support/url.h"

namespace vantoro {

bool accepts_user_activity(std::string_view activity_type) { return activity_type == kBrowsingWebActivityType; }

std::optional<std::string> continued_activity_url(std::string_view activity_type,
                                                  std::optional<std::string_view> webpage_url) {
    if (!accepts_user_activity(activity_type) || !webpage_url) return std::nullopt;
    Result<Url> url = parse_url(*webpage_url);
    if (!url) return std::nullopt;
    return url->href();
}

}  // namespace vantoro
