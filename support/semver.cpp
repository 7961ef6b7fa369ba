/*
 * Splits a version string into three numbers plus optional pre-release and build text, and joins
 * them again for printing. Parsing works from the right: build metadata is cut off first, then the
 * pre-release, and what remains must be exactly three dot-separated numbers. The first rule broken
 * ends the parse with an error quoting the whole input, which is why the helpers receive the full
 * text beside the part they check.
 */
#include "support/semver.h"

#include <charconv>

namespace vantoro {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
bool all_digits(std::string_view s) {
    for (char c : s)
        if (!is_digit(c)) return false;
    return true;
}

Error bad(std::string_view text, const std::string& why) {
    return make_error("invalid version \"" + std::string(text) + "\": " + why);
}

Result<std::uint64_t> parse_number(std::string_view text, std::string_view part, const char* name) {
    // This test is needed because all_digits accepts an empty string.
    if (part.empty()) return bad(text, std::string(name) + " version is empty");
    if (!all_digits(part)) return bad(text, std::string(name) + " version \"" + std::string(part) + "\" is not a number");
    if (part.size() > 1 && part[0] == '0') return bad(text, std::string(name) + " version has a leading zero");
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // With only digits left, from_chars can fail only on overflow: 18446744073709551615 is the
    // largest value accepted.
    if (ec != std::errc() || end != part.data() + part.size())
        return bad(text, std::string(name) + " version is too large");
    return value;
}

// Dot-separated identifiers; numeric ones in the pre-release may not have leading zeros.
Result<void> check_identifiers(std::string_view text, std::string_view list, bool pre_release) {
    const char* what = pre_release ? "pre-release" : "build metadata";
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = list.find('.', start);
        const std::string_view id = list.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // An empty list, a leading or trailing dot and two dots in a row all yield an empty
        // identifier, so "1.0.0-" and "1.0.0+a." are refused.
        if (id.empty()) return bad(text, std::string("empty ") + what + " identifier");
        for (char c : id)
            if (!is_ident_char(c)) return bad(text, std::string("invalid character in ") + what + " identifier \"" + std::string(id) + "\"");
        // Only all-digit identifiers are held to this: "rc.01" is refused, while "0a" and a lone
        // "0" pass.
        if (pre_release && id.size() > 1 && id[0] == '0' && all_digits(id))
            return bad(text, "numeric pre-release identifier \"" + std::string(id) + "\" has a leading zero");
        if (dot == std::string_view::npos) return {};
        start = dot + 1;
    }
}

}  // namespace

std::string SemVer::to_string() const {
    std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre.empty()) out += "-" + pre;
    if (!build.empty()) out += "+" + build;
    return out;
}

Result<SemVer> parse_semver(std::string_view text) {
    std::string_view rest = text;
    SemVer v;
    // The plus must be looked for before the dash, since build metadata may contain dashes:
    // "1.0.0+a-b" has no pre-release, while "1.0.0-a-b" has "a-b".
    if (auto plus = rest.find('+'); plus != std::string_view::npos) {
        std::string_view build = rest.substr(plus + 1);
        if (auto r = check_identifiers(text, build, false); !r) return r.error();
        v.build = std::string(build);
        rest = rest.substr(0, plus);
    }
    if (auto dash = rest.find('-'); dash != std::string_view::npos) {
        std::string_view pre = rest.substr(dash + 1);
        if (auto r = check_identifiers(text, pre, true); !r) return r.error();
        v.pre = std::string(pre);
        rest = rest.substr(0, dash);
    }
    std::string_view parts[3];
    for (int i = 0; i < 3; ++i) {
        const std::size_t dot = rest.find('.');
        if (i < 2) {
            if (dot == std::string_view::npos) return bad(text, "expected major.minor.patch");
            parts[i] = rest.substr(0, dot);
            rest = rest.substr(dot + 1);
        } else {
            if (dot != std::string_view::npos) return bad(text, "expected major.minor.patch");
            parts[i] = rest;
        }
    }
    static const char* const names[] = {"major", "minor", "patch"};
    std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
    for (int i = 0; i < 3; ++i) {
        auto n = parse_number(text, parts[i], names[i]);
        if (!n) return n.error();
        *fields[i] = *n;
    }
    return v;
}

}  // namespace vantoro
