/*
 * Turns URL text into a Url by the WHATWG parsing algorithm, and a Url back into text, an origin
 * or single parts. parse_url cleans the input and walks it once with a state machine, taking what
 * a relative reference lacks from the base. Host text goes to parse_host, which picks IPv6, an
 * opaque host or a domain, and a domain ending in a number must then pass as IPv4. Parts are
 * stored already encoded and normalised, with the path as one string of "/segment" pieces, so the
 * accessors at the end mostly join strings.
 */
#include "support/url.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "support/ascii.h"
#include "support/idna.h"
#include "support/percent_encoding.h"
#include "support/utf8.h"

namespace vantoro {
namespace {

// Bytes are read as 0 to 255, so -1 can't clash with one, not even with a zero byte inside the
// input.
constexpr int kEof = -1;

bool is_hex(int c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Needs is_hex(c) to hold. 'B' is lowered to 'b', and 'b' - 'a' + 10 gives 11.
int hex_value(int c) { return is_ascii_digit(c) ? c - '0' : (ascii_lower(static_cast<char>(c)) - 'a' + 10); }

// Dot segments count in their escaped forms too, in either case, so "%2E" works as ".". The path
// state relies on this because it compares segments without decoding them.
bool is_single_dot(std::string_view s) { return s == "." || ascii_iequals(s, "%2e"); }
bool is_double_dot(std::string_view s) {
    return s == ".." || ascii_iequals(s, ".%2e") || ascii_iequals(s, "%2e.") || ascii_iequals(s, "%2e%2e");
}

// Accepts "C|" as well as "C:". The path state rewrites the '|' form, so stored paths are tested
// with the normalised check instead.
bool is_drive_letter(std::string_view s) { return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|'); }
bool is_normalized_drive_letter(std::string_view s) { return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':'; }
// The letter pair must be a whole segment: "C|/x" and "C|" match, "C|x" does not.
bool starts_with_drive_letter(std::string_view s) {
    if (s.size() < 2 || !is_drive_letter(s.substr(0, 2))) return false;
    if (s.size() == 2) return true;
    char c = s[2];
    return c == '/' || c == '\\' || c == '?' || c == '#';
}

// '%' is absent on purpose of the opaque hosts, which may hold escapes; is_forbidden_domain adds
// it for names that have already been decoded.
bool is_forbidden_host(unsigned char c) {
    switch (c) {
        case 0: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
        case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}
bool is_forbidden_domain(unsigned char c) { return is_forbidden_host(c) || c <= 0x1f || c == '%' || c == 0x7f; }

// --- IPv4 -----------------------------------------------------------------------------

// A part of an IPv4 address in decimal, octal ("0" prefix) or hex ("0x" prefix). Values
// saturate well above 2^32 so that the caller's range checks still fail them.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
    // An empty part is an error, which is what makes "1..2" fail as an address.
    if (s.empty()) return std::nullopt;
    int radix = 10;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        radix = 16;
    } else if (s.size() >= 2 && s[0] == '0') {
        // A lone "0" is too short for this branch and stays decimal. "0x" on its own loses both
        // characters, skips the loop and yields 0.
        s.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t v = 0;
    for (char c : s) {
        int d;
        // Digits are checked against the radix, so "08" fails: the prefix made it octal and 8 is
        // not below 8.
        if (radix == 16 && is_hex(c)) d = hex_value(c);
        else if (is_ascii_digit(c) && c - '0' < radix) d = c - '0';
        else return std::nullopt;
        // With v capped at 2^40, the next product is at most 2^44 plus a digit, so the 64-bit
        // value can't wrap however long the part is.
        v = std::min<std::uint64_t>(v * radix + d, std::uint64_t{1} << 40);
    }
    return v;
}

// Decides whether a domain has to be an IPv4 address. One trailing dot is ignored, so "1.2.3.4."
// is judged by its "4".
bool ends_in_number(std::string_view s) {
    if (!s.empty() && s.back() == '.') {
        s.remove_suffix(1);
        if (s.empty()) return false;  // the only part was empty
    }
    auto dot = s.rfind('.');
    std::string_view last = dot == std::string_view::npos ? s : s.substr(dot + 1);
    // All digits is enough, even where the number itself is invalid. "a.09" gives true here, so
    // parse_host sends it to parse_ipv4 and fails it instead of keeping it as a name.
    if (!last.empty() && std::all_of(last.begin(), last.end(), [](char c) { return is_ascii_digit(c); })) return true;
    // Catches the hex form, such as a last part of "0x1f".
    return parse_ipv4_number(last).has_value();
}

// Returns failure, or the address serialised as dotted decimal.
Result<std::string> parse_ipv4(std::string_view s) {
    if (!s.empty() && s.back() == '.') s.remove_suffix(1);
    std::array<std::uint64_t, 4> nums{};
    std::size_t count = 0;
    for (;;) {
        auto dot = s.find('.');
        // Tested before the store below, so a fifth part is refused and never written past the
        // array.
        if (count == 4) return make_error("IPv4 address with too many parts");
        // Without a dot, the npos length takes the rest of the string as the last part.
        auto n = parse_ipv4_number(s.substr(0, dot));
        if (!n) return make_error("invalid IPv4 address part");
        nums[count++] = *n;
        if (dot == std::string_view::npos) break;
        s.remove_prefix(dot + 1);
    }
    // Parts before the last stand for one byte each; only the last may be larger. count is at
    // least 1 here because the loop stores a number before it can break.
    for (std::size_t i = 0; i + 1 < count; ++i)
        if (nums[i] > 255) return make_error("IPv4 address part out of range");
    // The last part fills all the bytes the others leave. With two parts the limit is 1 << 24, so
    // "1.256" passes and becomes 16777216 + 256, written as 1.0.1.0.
    if (nums[count - 1] >= (std::uint64_t{1} << (8 * (5 - count)))) return make_error("IPv4 address out of range");
    std::uint64_t addr = nums[count - 1];
    for (std::size_t i = 0; i + 1 < count; ++i) addr += nums[i] << (8 * (3 - i));
    std::string out;
    for (int i = 3; i >= 0; --i) {
        out += std::to_string((addr >> (8 * i)) & 0xff);
        if (i) out += '.';
    }
    return out;
}

// --- IPv6 -----------------------------------------------------------------------------

Result<std::string> parse_ipv6(std::string_view in) {
    // Takes the text between the brackets. Pieces are filled from the left, and those after a "::"
    // are moved to the right end once the input is read. Unwritten pieces stay zero, which
    // supplies the zeros that "::" stands for.
    std::array<std::uint16_t, 8> a{};
    std::size_t piece = 0;
    // Index of the first piece after the "::", or empty if there was none.
    std::optional<std::size_t> compress;
    std::size_t p = 0;
    auto at = [&](std::size_t i) -> int { return i < in.size() ? static_cast<unsigned char>(in[i]) : kEof; };
    const Error bad = make_error("invalid IPv6 address");
    if (at(p) == ':') {
        // A leading ':' is valid only as half of "::".
        if (at(p + 1) != ':') return bad;
        p += 2;
        compress = ++piece;
    }
    while (at(p) != kEof) {
        // Eight pieces are full, so more input is an error; this also keeps the writes below
        // inside the array.
        if (piece == 8) return bad;
        if (at(p) == ':') {
            // A second "::" would leave the number of zeros in each gap open. The ':' seen here
            // follows one already consumed after a piece, so the two make a pair.
            if (compress) return bad;
            ++p;
            // The "::" uses up one piece itself, so it stands for at least one zero.
            compress = ++piece;
            continue;
        }
        unsigned value = 0, length = 0;
        // Stops after four digits. A fifth is then neither '.', ':' nor the end, and fails below.
        while (length < 4 && is_hex(at(p))) {
            value = value * 16 + hex_value(at(p));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0) return bad;
            // The '.' shows that the digits just read were decimal, the start of an embedded IPv4
            // address, so they are read again as such.
            p -= length;
            // The IPv4 tail needs two free pieces, so it can start at piece 6 at the latest.
            if (piece > 6) return bad;
            int seen = 0;
            while (at(p) != kEof) {
                int v4 = -1;
                if (seen > 0) {
                    if (at(p) == '.' && seen < 4) ++p;
                    else return bad;
                }
                if (!is_ascii_digit(at(p))) return bad;
                while (is_ascii_digit(at(p))) {
                    int n = at(p) - '0';
                    // -1 means no digit yet. A part that began with 0 can't take another digit, so
                    // "01" is refused here, unlike in parse_ipv4.
                    if (v4 == -1) v4 = n;
                    else if (v4 == 0) return bad;
                    else v4 = v4 * 10 + n;
                    if (v4 > 255) return bad;
                    ++p;
                }
                a[piece] = static_cast<std::uint16_t>(a[piece] * 0x100 + v4);
                ++seen;
                if (seen == 2 || seen == 4) ++piece;
            }
            if (seen != 4) return bad;
            // Leaves the outer loop, because the tail must end the address and its pieces are
            // already stored.
            break;
        } else if (at(p) == ':') {
            ++p;
            // A single ':' at the end promises a piece that isn't there. "1::" gets past this,
            // since a second ':' follows the first.
            if (at(p) == kEof) return bad;
        } else if (at(p) != kEof) {
            return bad;
        }
        a[piece++] = static_cast<std::uint16_t>(value);
    }
    if (compress) {
        // Moves the pieces after "::" to the end, last one first. "1::2" leaves 1 in a[0], 2 in
        // a[2], compress 2 and piece 3, so one swap exchanges a[7] and a[2].
        std::size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(a[piece], a[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        // Without "::" all eight pieces must be written out.
        return bad;
    }

    // Serialise, compressing the first longest run of two or more zero pieces.
    std::size_t best = 8, best_len = 1;
    // best stays 8, matching no index, if no run qualifies. Starting best_len at 1 leaves a lone
    // zero uncompressed, and the strict comparison below keeps the earlier of two equal runs.
    for (std::size_t i = 0; i < 8;) {
        if (a[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < 8 && a[j] == 0) ++j;
        if (j - i > best_len) {
            best = i;
            best_len = j - i;
        }
        i = j;
    }
    std::string out = "[";
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == best) {
            // Past the front, the piece before has already written its ':', so one more completes
            // the "::".
            out += i == 0 ? "::" : ":";
            // The loop's own ++i adds the last step. For "1::2" the run starts at 1 with length 6,
            // i becomes 6 and the next round prints piece 7.
            i += best_len - 1;
            continue;
        }
        char buf[8];
        auto r = std::to_chars(buf, buf + sizeof buf, a[i], 16);
        out.append(buf, r.ptr);
        if (i != 7) out += ':';
    }
    out += ']';
    return out;
}

// --- hosts ----------------------------------------------------------------------------

Result<std::string> parse_host(std::string_view in, bool not_special) {
    // A bracket settles the form before anything else, so an IPv6 address works under special and
    // other schemes alike.
    if (!in.empty() && in.front() == '[') {
        if (in.back() != ']' || in.size() < 2) return make_error("unterminated IPv6 address");
        return parse_ipv6(in.substr(1, in.size() - 2));
    }
    // Hosts of non-special schemes are opaque: no decoding, no IDNA and no IPv4 reading, only a
    // check and an escape of what the set covers. An empty host passes.
    if (not_special) {
        for (char c : in)
            if (is_forbidden_host(static_cast<unsigned char>(c))) return make_error("forbidden host code point");
        std::string out;
        percent_encode_append(out, in, EncodeSet::c0_control);
        return out;
    }
    // Owns the bytes that domain may view, so it has to live as long as domain does.
    std::string decoded;
    std::string_view domain = in;
    if (in.find('%') != std::string_view::npos) {
        decoded = percent_decode(in);
        domain = decoded;
    }
    if (!is_valid_utf8(domain)) {
        decoded = utf8_lossy(domain);
        domain = decoded;
    }
    auto ascii = domain_to_ascii(domain);
    if (!ascii) return ascii;
    // Checked on the converted name, because decoding can bring in delimiters: "a%2Fb" becomes
    // "a/b" and must fail rather than change where the host ends.
    for (char c : *ascii)
        if (is_forbidden_domain(static_cast<unsigned char>(c))) return make_error("forbidden domain code point");
    if (ends_in_number(*ascii)) return parse_ipv4(*ascii);
    return ascii;
}

// --- paths ----------------------------------------------------------------------------

// The serialised path is "/seg" per segment, so the segment count is the number of '/'.
std::size_t segment_count(std::string_view path) { return std::count(path.begin(), path.end(), '/'); }
// Relies on the path starting with '/', hence the offset of 1: "/a/b" gives "a".
std::string_view first_segment(std::string_view path) {
    if (path.empty()) return {};
    auto next = path.find('/', 1);
    return path.substr(1, next == std::string_view::npos ? std::string_view::npos : next - 1);
}

// Drops the last segment: "/a/b" becomes "/a", "/a" becomes empty, and an empty path stays so. A
// file path that is only a drive, such as "/C:", is kept, so ".." can't climb above the drive.
void shorten_path(Url& url) {
    if (url.scheme == "file" && segment_count(url.path) == 1 && is_normalized_drive_letter(first_segment(url.path)))
        return;
    auto slash = url.path.rfind('/');
    if (slash != std::string::npos) url.path.resize(slash);
}

// Names what parse_url expects at its current position. A state may consume the byte or step back
// and let the next state read it again.
enum class State {
    scheme_start, scheme, no_scheme, special_relative_or_authority, path_or_authority, relative,
    relative_slash, special_authority_slashes, special_authority_ignore_slashes, authority, host,
    port, file, file_slash, file_host, path_start, path, opaque_path, query, fragment,
};

// A set of bytes for scanning runs; find_first_of would search the set per byte.
struct ByteSet {
    // Indexed by the byte as unsigned; a plain char may be negative for bytes from 0x80 up.
    std::array<bool, 256> has{};
    constexpr explicit ByteSet(std::string_view bytes) {
        for (char c : bytes) has[static_cast<unsigned char>(c)] = true;
    }
};
// '\\' is listed here and for hosts although it is an ordinary byte in non-special URLs. The
// authority and host states therefore take at least one byte per round; paths have a separate set
// for each kind.
constexpr ByteSet kAuthorityStops{"@/?#\\"};
constexpr ByteSet kHostStops{":[]/?#\\"};
constexpr ByteSet kSpecialPathStops{"/?#\\"};
constexpr ByteSet kPathStops{"/?#"};

// The cast matters where char is signed: bytes of UTF-8 text would be negative and get trimmed as
// if they were controls.
bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// For these schemes '\\' acts as '/', a host is parsed as a domain, and the path gets at least a
// "/".
bool is_special_scheme(std::string_view s) {
    return s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp" || s == "file";
}

// "file" is special but has no default port, so it falls through to null like an unknown scheme.
std::optional<std::uint16_t> default_port(std::string_view s) {
    if (s == "http" || s == "ws") return 80;
    if (s == "https" || s == "wss") return 443;
    if (s == "ftp") return 21;
    return std::nullopt;
}

// base may be null, in which case a relative reference fails. It is only read, and its parts are
// copied into the result.
Result<Url> parse_url(std::string_view raw, const Url* base) {
    while (!raw.empty() && is_c0_or_space(raw.front())) raw.remove_prefix(1);
    while (!raw.empty() && is_c0_or_space(raw.back())) raw.remove_suffix(1);
    // Declared at this level because raw, and through it every later view, may point into it until
    // the function returns.
    std::string cleaned;
    if (std::any_of(raw.begin(), raw.end(), is_tab_or_newline)) {
        cleaned.reserve(raw.size());
        // Tabs and newlines vanish anywhere in the text, so "ht\ntp:" reads as "http:".
        for (char c : raw)
            if (!is_tab_or_newline(c)) cleaned += c;
        raw = cleaned;
    }
    const std::string_view in = raw;
    // Signed, because positions step back and can reach -1 for a moment.
    const auto n = static_cast<std::ptrdiff_t>(in.size());
    auto at = [&](std::ptrdiff_t i) -> int {
        return i >= 0 && i < n ? static_cast<unsigned char>(in[static_cast<std::size_t>(i)]) : kEof;
    };
    auto from = [&](std::ptrdiff_t i) { return i < n ? in.substr(static_cast<std::size_t>(i)) : std::string_view{}; };

    // End of the run from `i` that holds none of `stops`; states copy such runs at once.
    auto run_end = [&](std::ptrdiff_t i, const ByteSet& stops) {
        while (i < n && !stops.has[static_cast<unsigned char>(in[static_cast<std::size_t>(i)])]) ++i;
        return i;
    };
    auto chunk = [&](std::ptrdiff_t i, std::ptrdiff_t end) {
        return in.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(end - i));
    };

    Url url;
    State state = State::scheme_start;
    // Collects the scheme, authority, host, port or path segment being read. A state that finishes
    // must clear it, or its text leaks into the next part; the drive letter case in file_host
    // leaves it filled deliberately.
    std::string buffer;
    bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;
    // Mirrors url.scheme and has to be set wherever the scheme is.
    bool special = false;

    // The ++p consumes a byte. A state that only picks its successor does --p first, so the
    // successor sees the same byte, or the end of the input, again.
    for (std::ptrdiff_t p = 0;; ++p) {
        const int c = at(p);
        switch (state) {
            case State::scheme_start:
                if (is_ascii_alpha(c)) {
                    buffer += ascii_lower(static_cast<char>(c));
                    state = State::scheme;
                } else {
                    state = State::no_scheme;
                    --p;
                }
                break;

            case State::scheme:
                if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
                    buffer += ascii_lower(static_cast<char>(c));
                } else if (c == ':') {
                    url.scheme = std::move(buffer);
                    // A moved-from string has unspecified contents, so it is emptied explicitly.
                    buffer.clear();
                    special = is_special_scheme(url.scheme);
                    if (url.scheme == "file") {
                        state = State::file;
                    } else if (special && base && base->scheme == url.scheme) {
                        // With a base of the same scheme, "http:x" may be a relative reference;
                        // only "//" after the colon makes it absolute.
                        state = State::special_relative_or_authority;
                    } else if (special) {
                        state = State::special_authority_slashes;
                    } else if (at(p + 1) == '/') {
                        state = State::path_or_authority;
                        ++p;
                    } else {
                        // With no '/' after the colon, as in "mailto:x", the rest is opaque text
                        // without segments.
                        url.opaque_path = true;
                        state = State::opaque_path;
                    }
                } else {
                    buffer.clear();
                    state = State::no_scheme;
                    // The text was no scheme after all, as in "foo/bar", so reading restarts: the
                    // loop's ++p turns -1 into 0.
                    p = -1;
                }
                break;

            case State::no_scheme:
                // An opaque base has no segments to resolve against, so it allows nothing but a
                // fragment.
                if (!base || (base->opaque_path && c != '#')) return make_error("relative URL without a base");
                if (base->opaque_path && c == '#') {
                    url.scheme = base->scheme;
                    url.path = base->path;
                    url.opaque_path = true;
                    url.query = base->query;
                    // Present but empty, which differs from absent: href() writes the '#' for it.
                    url.fragment.emplace();
                    special = is_special_scheme(url.scheme);
                    state = State::fragment;
                } else if (base->scheme != "file") {
                    state = State::relative;
                    --p;
                } else {
                    state = State::file;
                    --p;
                }
                break;

            case State::special_relative_or_authority:
                if (c == '/' && at(p + 1) == '/') {
                    state = State::special_authority_ignore_slashes;
                    ++p;
                } else {
                    state = State::relative;
                    --p;
                }
                break;

            case State::path_or_authority:
                if (c == '/') {
                    state = State::authority;
                } else {
                    state = State::path;
                    --p;
                }
                break;

            case State::relative:
                url.scheme = base->scheme;
                special = is_special_scheme(url.scheme);
                if (c == '/' || (special && c == '\\')) {
                    state = State::relative_slash;
                } else {
                    // Starts from a full copy of the base and then drops what the reference
                    // replaces. An empty reference therefore keeps the base's path and query but
                    // not its fragment.
                    url.username = base->username;
                    url.password = base->password;
                    url.host = base->host;
                    url.port = base->port;
                    url.path = base->path;
                    url.query = base->query;
                    if (c == '?') {
                        url.query.emplace();
                        state = State::query;
                    } else if (c == '#') {
                        url.fragment.emplace();
                        state = State::fragment;
                    } else if (c != kEof) {
                        url.query.reset();
                        // The base's last segment gives way: "c" against "/a/b" shortens the path
                        // to "/a", and the path state adds "/c".
                        shorten_path(url);
                        state = State::path;
                        --p;
                    }
                }
                break;

            case State::relative_slash:
                if (special && (c == '/' || c == '\\')) {
                    // "//h/x" takes just the scheme from the base, so nothing else is copied on
                    // this route.
                    state = State::special_authority_ignore_slashes;
                } else if (c == '/') {
                    state = State::authority;
                } else {
                    // "/x" keeps the base's authority but not its path or query.
                    url.username = base->username;
                    url.password = base->password;
                    url.host = base->host;
                    url.port = base->port;
                    state = State::path;
                    --p;
                }
                break;

            case State::special_authority_slashes:
                state = State::special_authority_ignore_slashes;
                if (c == '/' && at(p + 1) == '/') ++p;
                else --p;
                break;

            case State::special_authority_ignore_slashes:
                if (c != '/' && c != '\\') {
                    state = State::authority;
                    --p;
                }
                break;

            case State::authority:
                if (c == '@') {
                    // An earlier '@' turned out to belong to the credentials and is put back
                    // escaped. In "a@b@h" the second '@' finds "b" in the buffer and makes it
                    // "%40b".
                    if (at_sign_seen) buffer.insert(0, "%40");
                    at_sign_seen = true;
                    std::string_view b = buffer;
                    // The first ':' splits the name from the password. Once it is found, later
                    // text goes to the password whole, with any further ':' in it.
                    if (!password_token_seen) {
                        auto colon = b.find(':');
                        percent_encode_append(url.username, b.substr(0, colon), EncodeSet::userinfo);
                        if (colon != std::string_view::npos) {
                            password_token_seen = true;
                            percent_encode_append(url.password, b.substr(colon + 1), EncodeSet::userinfo);
                        }
                    } else {
                        percent_encode_append(url.password, b, EncodeSet::userinfo);
                    }
                    buffer.clear();
                } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
                    if (at_sign_seen && buffer.empty()) return make_error("credentials without a host");
                    p -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
                    buffer.clear();
                    state = State::host;
                } else {
                    auto end = std::max(run_end(p, kAuthorityStops), p + 1);  // steps over a '\\' of a non-special URL
                    buffer += chunk(p, end);
                    p = end - 1;
                }
                break;

            case State::host:
                // Inside brackets a ':' is part of the IPv6 address and doesn't start a port.
                if (c == ':' && !inside_brackets) {
                    if (buffer.empty()) return make_error("missing host");
                    auto host = parse_host(buffer, !special);
                    if (!host) return host.error();
                    url.host = std::move(*host);
                    buffer.clear();
                    state = State::port;
                } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
                    --p;
                    if (special && buffer.empty()) return make_error("missing host");
                    auto host = parse_host(buffer, !special);
                    if (!host) return host.error();
                    url.host = std::move(*host);
                    buffer.clear();
                    state = State::path_start;
                } else {
                    if (c == '[') inside_brackets = true;
                    if (c == ']') inside_brackets = false;
                    // Brackets are stop bytes themselves, so they are taken one at a time and the
                    // flag above is updated for each.
                    auto end = std::max(run_end(p, kHostStops), p + 1);
                    buffer += chunk(p, end);
                    p = end - 1;
                }
                break;

            case State::port:
                if (is_ascii_digit(c)) {
                    buffer += static_cast<char>(c);
                } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
                    // "h:" with no digits is valid and leaves the port unset.
                    if (!buffer.empty()) {
                        std::uint32_t port = 0;
                        for (char d : buffer) {
                            port = port * 10 + static_cast<std::uint32_t>(d - '0');
                            // Checked after each digit, so port can't overflow on a long run of
                            // digits.
                            if (port > 65535) return make_error("port out of range");
                        }
                        auto def = default_port(url.scheme);
                        if (def && *def == port) url.port.reset();
                        else url.port = static_cast<std::uint16_t>(port);
                        buffer.clear();
                    }
                    state = State::path_start;
                    --p;
                } else {
                    return make_error("invalid port");
                }
                break;

            case State::file:
                url.scheme = "file";
                special = true;
                url.host.emplace();
                if (c == '/' || c == '\\') {
                    state = State::file_slash;
                } else if (base && base->scheme == "file") {
                    url.host = base->host;
                    url.path = base->path;
                    url.query = base->query;
                    if (c == '?') {
                        url.query.emplace();
                        state = State::query;
                    } else if (c == '#') {
                        url.fragment.emplace();
                        state = State::fragment;
                    } else if (c != kEof) {
                        url.query.reset();
                        // A reference with its own drive, such as "C|/x", replaces the base's path
                        // altogether instead of being added to its folder.
                        if (!starts_with_drive_letter(from(p))) shorten_path(url);
                        else url.path.clear();
                        state = State::path;
                        --p;
                    }
                } else {
                    state = State::path;
                    --p;
                }
                break;

            case State::file_slash:
                if (c == '/' || c == '\\') {
                    state = State::file_host;
                } else {
                    if (base && base->scheme == "file") {
                        url.host = base->host;
                        auto first = first_segment(base->path);
                        if (!starts_with_drive_letter(from(p)) && !base->path.empty() &&
                            is_normalized_drive_letter(first)) {
                            url.path += '/';
                            url.path += first;
                        }
                    }
                    state = State::path;
                    --p;
                }
                break;

            case State::file_host:
                if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
                    --p;
                    if (is_drive_letter(buffer)) {
                        state = State::path;  // the buffer becomes the first path segment
                    } else if (buffer.empty()) {
                        url.host.emplace();
                        state = State::path_start;
                    } else {
                        auto host = parse_host(buffer, false);
                        if (!host) return host.error();
                        // For files, "localhost" means the same as no host, so both are stored as
                        // empty.
                        if (*host == "localhost") host->clear();
                        url.host = std::move(*host);
                        buffer.clear();
                        state = State::path_start;
                    }
                } else {
                    buffer += static_cast<char>(c);
                }
                break;

            case State::path_start:
                if (special) {
                    state = State::path;
                    if (c != '/' && c != '\\') --p;
                } else if (c == '?') {
                    url.query.emplace();
                    state = State::query;
                } else if (c == '#') {
                    url.fragment.emplace();
                    state = State::fragment;
                } else if (c != kEof) {
                    state = State::path;
                    if (c != '/') --p;
                }
                break;

            case State::path:
                if (c == kEof || c == '/' || (special && c == '\\') || c == '?' || c == '#') {
                    const bool slash = c == '/' || (special && c == '\\');
                    if (is_double_dot(buffer)) {
                        // A final ".." or "." leaves a trailing slash: "/a/b/.." shortens to "/a"
                        // and ends as "/a/". When a slash follows, the next segment brings its
                        // own.
                        shorten_path(url);
                        if (!slash) url.path += '/';
                    } else if (is_single_dot(buffer)) {
                        if (!slash) url.path += '/';
                    } else {
                        // Only the first segment of a file path can be a drive; this turns "C|"
                        // into the "C:" that shorten_path looks for.
                        if (url.scheme == "file" && url.path.empty() && is_drive_letter(buffer)) buffer[1] = ':';
                        url.path += '/';
                        url.path += buffer;
                    }
                    buffer.clear();
                    if (c == '?') {
                        url.query.emplace();
                        state = State::query;
                    } else if (c == '#') {
                        url.fragment.emplace();
                        state = State::fragment;
                    }
                } else {
                    // c is not a stop byte here, so the run has at least one byte and p always
                    // moves forward.
                    auto end = run_end(p, special ? kSpecialPathStops : kPathStops);
                    percent_encode_append(buffer, chunk(p, end), EncodeSet::path);
                    p = end - 1;
                }
                break;

            case State::opaque_path:
                if (c == '?') {
                    url.query.emplace();
                    state = State::query;
                } else if (c == '#') {
                    url.fragment.emplace();
                    state = State::fragment;
                } else if (c == ' ') {
                    // A space right before the query or fragment would be lost to trimming later.
                    int next = at(p + 1);
                    url.path += (next == '?' || next == '#') ? "%20" : " ";
                } else if (c != kEof) {
                    percent_encode_append(url.path, in.substr(static_cast<std::size_t>(p), 1), EncodeSet::c0_control);
                }
                break;

            case State::query: {
                // Everything up to the fragment is encoded at once.
                auto hash = in.find('#', static_cast<std::size_t>(p));
                auto end = hash == std::string_view::npos ? in.size() : hash;
                // If '?' was the last byte, p equals in.size(); substr allows that, and the query
                // stays present but empty.
                percent_encode_append(*url.query, in.substr(static_cast<std::size_t>(p), end - static_cast<std::size_t>(p)),
                                      special ? EncodeSet::special_query : EncodeSet::query);
                p = static_cast<std::ptrdiff_t>(end);
                if (hash != std::string_view::npos) {
                    url.fragment.emplace();
                    state = State::fragment;
                } else {
                    return url;
                }
                break;
            }

            case State::fragment:
                if (c != kEof) {
                    // Nothing ends a fragment, so the rest is taken whole, further '#' and '?'
                    // included.
                    percent_encode_append(*url.fragment, from(p), EncodeSet::fragment);
                    return url;
                }
                break;
        }
        if (c == kEof && p >= n) break;
    }
    return url;
}

bool Url::special() const { return is_special_scheme(scheme); }

std::string Url::href() const {
    std::string out;
    // The 16 covers the separators and port, at most 13 bytes: ":", "//", ":", "@", ":65535", "?"
    // and "#".
    out.reserve(scheme.size() + username.size() + password.size() + (host ? host->size() : 0) + path.size() +
                (query ? query->size() : 0) + (fragment ? fragment->size() : 0) + 16);
    out += scheme;
    out += ':';
    if (host) {
        out += "//";
        // A password without a name still needs the '@', giving ":pw@".
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) {
                out += ':';
                out += password;
            }
            out += '@';
        }
        out += *host;
        if (port) {
            out += ':';
            out += std::to_string(*port);
        }
    } else if (!opaque_path && path.size() > 1 && path[0] == '/' && path[1] == '/') {
        out += "/.";  // keeps an empty first segment from reading as an authority
    }
    out += path;
    if (query) {
        out += '?';
        out += *query;
    }
    if (fragment) {
        out += '#';
        out += *fragment;
    }
    return out;
}

std::string Url::origin() const {
    if (scheme == "blob") {
        auto inner = parse_url(path);
        if (inner && (inner->scheme == "http" || inner->scheme == "https")) return inner->origin();
        return "null";
    }
    if (scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp") {
        std::string out;
        out.reserve(scheme.size() + 3 + (host ? host->size() : 0) + 6);
        out += scheme;
        out += "://";
        if (host) out += *host;
        // The parser drops default ports, so a port present here marks a different origin.
        if (port) {
            out += ':';
            out += std::to_string(*port);
        }
        return out;
    }
    // File URLs and unknown schemes share this text, so two equal "null" results don't mean the
    // same origin.
    return "null";
}

std::string Url::protocol() const { return scheme + ':'; }

std::string Url::host_string() const {
    if (!host) return {};
    if (!port) return *host;
    return *host + ':' + std::to_string(*port);
}

// A missing host and an empty one look the same here; check host itself to tell them apart.
std::string Url::hostname() const { return host.value_or(std::string{}); }

std::string Url::port_string() const { return port ? std::to_string(*port) : std::string{}; }

std::string Url::pathname() const { return path; }

// An empty query gives an empty string, without the '?' that href() would write.
std::string Url::search() const { return query && !query->empty() ? '?' + *query : std::string{}; }

std::string Url::hash() const { return fragment && !fragment->empty() ? '#' + *fragment : std::string{}; }

Result<Url> parse_url_remembering_last(std::string_view input) {
    // One entry per thread, so no lock is needed.
    thread_local std::string last_input;
    thread_local std::optional<Result<Url>> last;
    // The test of last is needed on the first call, when an empty input would equal the still
    // empty last_input. Failures are remembered as well, since last holds the whole Result.
    if (!last || input != last_input) {
        last = parse_url(input);
        // Copies the text, because the caller's view may be gone by the next call.
        last_input.assign(input);
    }
    // Returns a copy, so changes by the caller don't reach the remembered value.
    return *last;
}

}  // namespace vantoro
