#pragma once
// Domain names to their ASCII form, as URL host parsing needs them.
#include <string>
#include <string_view>

#include "support/result.h"

namespace vantoro {

// UTS #46 processing, non-transitional, with bidi and joiner checks, without the hyphen,
// STD3 or DNS-length rules. `domain` is UTF-8. Fails on disallowed or invalid input and
// when the result is empty.
Result<std::string> domain_to_ascii(std::string_view domain);

}  // namespace vantoro
