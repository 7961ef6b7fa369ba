#include "support/idna.h"

#include <unicode/uidna.h>

namespace vantoro {
namespace {

bool is_ascii(std::string_view d) {
    for (char c : d)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Opened once; an open UIDNA is immutable and safe to share between threads.
const UIDNA* processor() {
    static const UIDNA* idna = [] {
        UErrorCode err = U_ZERO_ERROR;
        UIDNA* p = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &err);
        return U_SUCCESS(err) ? p : nullptr;
    }();
    return idna;
}

// The URL rules switch these checks off (CheckHyphens and VerifyDnsLength are false).
constexpr std::uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                         UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

}  // namespace

Result<std::string> domain_to_ascii(std::string_view domain) {
    std::string out;
    if (is_ascii(domain)) {
        // An ASCII domain is taken as it is, lowercased, punycode labels unchecked; most
        // hosts take this path and need no IDNA processing.
        out.reserve(domain.size());
        for (char c : domain) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    } else {
        const UIDNA* idna = processor();
        if (!idna) return make_error("international domain names are unavailable");
        out.resize(domain.size() * 2 + 16);
        for (int attempt = 0; attempt < 2; ++attempt) {
            UErrorCode err = U_ZERO_ERROR;
            UIDNAInfo info = UIDNA_INFO_INITIALIZER;
            int32_t n = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                               static_cast<int32_t>(out.size()), &info, &err);
            if (err == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
                out.resize(static_cast<std::size_t>(n));
                continue;
            }
            if (U_FAILURE(err)) return make_error(std::string("invalid domain name: ") + u_errorName(err));
            if (info.errors & ~kIgnoredErrors) return make_error("invalid domain name");
            out.resize(static_cast<std::size_t>(n));
            break;
        }
    }
    if (out.empty()) return make_error("empty domain name");
    return out;
}

}  // namespace vantoro
