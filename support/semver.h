#pragma once
// Semantic Versioning 2.0.0. (Skeleton: the parser is filled in by the context work.)
#include <cstdint>
#include <string>

namespace vantoro {
struct SemVer {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::string pre;
    std::string build;
};
}  // namespace vantoro
