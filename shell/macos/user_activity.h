#pragma once
// Handing a user activity from another device (Handoff) to the shell: only web browsing
// is taken, and it becomes an opened-URLs event with the activity's page.
#include <optional>
#include <string>
#include <string_view>

namespace vantoro {

// The platform's activity type for browsing a web page.
inline constexpr std::string_view kBrowsingWebActivityType = "NSUserActivityTypeBrowsingWeb";

// Whether the shell will continue an activity of this type.
bool accepts_user_activity(std::string_view activity_type);

// The URL to report as opened when continuing an activity, or none (the answer is then
// NO): the type must be web browsing and the page URL must parse.
std::optional<std::string> continued_activity_url(std::string_view activity_type,
                                                  std::optional<std::string_view> webpage_url);

}  // namespace vantoro
