#pragma once
// Menu title rules: mnemonic markers and the application name shown in item titles.
#include <optional>
#include <string>
#include <string_view>

namespace vantoro {

// The title as shown where mnemonics are not used: "&" dropped, "&&" becomes "&".
std::string remove_mnemonics(std::string_view title);

// A GTK label: "&x" becomes the mnemonic "_x", "&&" a plain "&", and a literal "_" is
// doubled so GTK does not take it for a mnemonic.
std::string gtk_mnemonic_label(std::string_view title);

// The application name as item titles use it: blanks trimmed at both ends and every "&"
// doubled so that it survives mnemonic removal. Empty when the system reports none.
std::string menu_application_name(std::optional<std::string_view> reported);

// "Hide", "Quit", "About" followed by a blank and the name, or the bare word without one.
std::string titled_with_name(std::string_view word, std::string_view menu_name);

}  // namespace vantoro
