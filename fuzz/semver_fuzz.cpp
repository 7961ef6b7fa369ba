// The semantic-version parser: what it accepts prints back to text that parses to the
// same version.
#include "fuzz/fuzz_check.h"
#include "support/semver.h"

using namespace vantoro;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const Result<SemVer> version = parse_semver(fuzz::as_text(data, size));
    if (!version) return 0;
    const std::string text = version->to_string();
    const Result<SemVer> again = parse_semver(text);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(*again == *version);
    FUZZ_CHECK(again->to_string() == text);
    return 0;
}
