#pragma once
// The web view's preferred languages, from the locale's language names.
#include <string>
#include <vector>

namespace vantoro {

// Turns POSIX locale names ("en_IN.UTF-8", "de_DE@euro", "C") into valid language tags
// ("en-IN", "de-DE"), most preferred first, without duplicates. The C and POSIX locales
// mean no preference: they, and an empty result, become "en-US" so that pages' Intl
// formatting has a real locale to work with.
std::vector<std::string> preferred_languages(const std::vector<std::string>& locale_names);

}  // namespace vantoro
