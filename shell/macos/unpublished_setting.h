#pragma once
// Engine settings the shell turns on although the engine has no public interface for them.
// Key-value coding throws on a key the object has no setter for, so a back end first asks
// the object whether it responds to the setter named here, and skips the setting with the
// report below when it does not.
#include <string>
#include <string_view>

namespace vantoro {

// The setter key-value coding calls for `key`: "fullScreenEnabled" -> "setFullScreenEnabled:".
std::string setter_for_key(std::string_view key);

// One line for standard error when the engine lacks the setting.
std::string skipped_setting_report(std::string_view key);

}  // namespace vantoro
