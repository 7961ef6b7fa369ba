#pragma once
// Semantic Versioning 2.0.0 versions: parsed once, compared and printed.
#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.h"

namespace vantoro {

struct SemVer {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::string pre;    // dot-separated pre-release identifiers, empty when absent
    std::string build;  // dot-separated build metadata, empty when absent

    std::string to_string() const;
    bool operator==(const SemVer&) const = default;
};

Result<SemVer> parse_semver(std::string_view text);

}  // namespace vantoro
