/*
 * Checks the URL parser and the percent-encoding helpers. The conformance tests load JSON tables,
 * repair lone surrogate escapes in the raw text before parsing it, and compare the results with
 * the expected values; the remaining tests use small tables of their own. The table of known
 * differences links two tests: one exempts its inputs but requires them to be present in the data,
 * the other requires them to differ still.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "support/percent_encoding.h"
#include "support/url.h"

namespace vantoro {
namespace {

// The web-platform-tests URL vectors, kept in the repository (see the README beside them).
const std::string kConformanceDir = VANTORO_SOURCE_DIR "/tests/data/conformance/url/";

// Cases of the conformance data this parser is known to get wrong, with the reason.
const std::map<std::string, std::string> kKnownDifferences = {
};

// Pages hand the parser well-formed strings, so a lone UTF-16 surrogate in the data
// stands for U+FFFD (what a browser's string conversion does before parsing).
std::string replace_lone_surrogates(const std::string& text) {
    auto surrogate_at = [&](std::size_t i, unsigned lo, unsigned hi) {
        if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return false;
        unsigned v = std::stoul(text.substr(i + 2, 4), nullptr, 16);
        return v >= lo && v <= hi;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '\\') {
            out += text[i++];
            continue;
        }
        if (text[i + 1] != 'u') {
            out.append(text, i, 2);
            i += 2;
            continue;
        }
        if (surrogate_at(i, 0xD800, 0xDBFF) && surrogate_at(i + 6, 0xDC00, 0xDFFF)) {
            out.append(text, i, 12);
            i += 12;
        } else if (surrogate_at(i, 0xD800, 0xDFFF)) {
            out += "\\uFFFD";
            i += 6;
        } else {
            out.append(text, i, 6);
            i += 6;
        }
    }
    return out;
}

nlohmann::json load(const std::string& name) {
    std::ifstream file(kConformanceDir + name);
    EXPECT_TRUE(file) << "cannot read " << kConformanceDir + name;
    std::stringstream ss;
    ss << file.rdbuf();
    // The repair comes before the parse because nlohmann::json rejects a lone surrogate escape as
    // a syntax error.
    return nlohmann::json::parse(replace_lone_surrogates(ss.str()));
}

// Describes every way `c` is not met, or returns "" when it is.
std::string check_case(const nlohmann::json& c) {
    const std::string input = c["input"];
    std::optional<Url> base;
    if (c.contains("base") && !c["base"].is_null()) {
        auto b = parse_url(c["base"].get<std::string>());
        // A base that does not parse satisfies a case that expects failure and is a mismatch for
        // any other.
        if (!b) return c.value("failure", false) ? "" : "base did not parse";
        base = *b;
    }
    auto url = parse_url(input, base ? &*base : nullptr);
    if (c.value("failure", false)) return url ? "parsed as " + url->href() + ", expected failure" : "";
    if (!url) return "failed: " + url.error().message;
    std::string diff;
    // Fields the case does not name are not compared. Mismatches are appended, so one report shows
    // all of them.
    auto field = [&](const char* name, const std::string& got) {
        if (c.contains(name) && c[name].get<std::string>() != got)
            diff += std::string(" ") + name + "=\"" + got + "\" (want \"" + c[name].get<std::string>() + "\")";
    };
    field("href", url->href());
    field("protocol", url->protocol());
    field("username", url->username);
    field("password", url->password);
    field("host", url->host_string());
    field("hostname", url->hostname());
    field("port", url->port_string());
    field("pathname", url->pathname());
    field("search", url->search());
    field("hash", url->hash());
    field("origin", url->origin());
    // Serialising and parsing again must give the same URL.
    if (diff.empty()) {
        auto again = parse_url(url->href());
        if (!again || again->href() != url->href()) diff += " href does not parse back to itself";
    }
    return diff;
}

TEST(UrlConformance, EveryCaseOfTheConformanceDataMatches) {
    auto data = load("urltestdata.json");
    std::size_t cases = 0;
    std::set<std::string> known_seen;
    for (const auto& c : data) {
        // Only objects are cases; other entries of the array are skipped and not counted.
        if (!c.is_object()) continue;
        ++cases;
        const std::string input = c["input"];
        std::string diff = check_case(c);
        auto known = kKnownDifferences.find(input);
        if (known != kKnownDifferences.end()) {
            // Remembered so the loop after the data can find table entries whose input no longer
            // occurs there.
            known_seen.insert(input);
            continue;
        }
        EXPECT_EQ(diff, "") << "input \"" << input << "\" base " << c.value("base", nlohmann::json()).dump();
    }
    // Catches a data file that loads but holds too little, with which the loop above would pass
    // after checking almost nothing.
    EXPECT_GT(cases, 800u);
    for (const auto& [input, reason] : kKnownDifferences)
        EXPECT_TRUE(known_seen.count(input)) << "known difference not in the data: " << input;
}

TEST(UrlConformance, KnownDifferencesStillDiffer) {
    // A known difference that passes now should leave the table.
    auto data = load("urltestdata.json");
    for (const auto& c : data) {
        // Looks up the input alone, so if it occurs with several bases, each of those cases must
        // still differ.
        if (!c.is_object() || !kKnownDifferences.count(c["input"].get<std::string>())) continue;
        EXPECT_NE(check_case(c), "") << "now passes: " << c["input"].get<std::string>();
    }
}

TEST(UrlConformance, QueryAndFragmentEncodeAsUtf8) {
    auto data = load("percent-encoding.json");
    std::size_t cases = 0;
    for (const auto& c : data) {
        if (!c.is_object() || !c["output"].contains("utf-8")) continue;
        ++cases;
        const std::string input = c["input"];
        const std::string want = c["output"]["utf-8"];
        auto url = parse_url("https://doesnotmatter.invalid/?" + input + "#" + input);
        ASSERT_TRUE(url) << input;
        EXPECT_EQ(url->search(), "?" + want) << input;
        EXPECT_EQ(url->hash(), "#" + want) << input;
    }
    EXPECT_GT(cases, 0u);
}

TEST(Url, OriginsOfBridgeRequests) {
    struct Case {
        const char* input;
        const char* origin;
    };
    // The second row shows the normalising: the host is lowered, :443 goes as the https default,
    // and path, query and fragment are left out. Port 8080 is not the http default and stays. An
    // empty origin marks an input that must not parse.
    const Case cases[] = {
        {"https://app.vantoro.tech", "https://app.vantoro.tech"},
        {"https://App.Vantoro.Tech:443/x?y#z", "https://app.vantoro.tech"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"vantoro://localhost", "null"},
        {"null", ""},  // an opaque origin arrives as the text "null", which is no URL
        {"file:///tmp/index.html", "null"},
    };
    for (const auto& c : cases) {
        auto url = parse_url(c.input);
        if (*c.origin == '\0') {
            EXPECT_FALSE(url) << c.input;
            continue;
        }
        ASSERT_TRUE(url) << c.input;
        EXPECT_EQ(url->origin(), c.origin) << c.input;
    }
}

TEST(Url, RememberingTheLastInputGivesWhatAFreshParseGives) {
    // Repeats, alternations and a failure between them: each answer is the input's own.
    for (const char* input : {"https://a.example/x", "https://a.example/x", "http://b.example:81/", "null",
                              "https://a.example/x", "null", "http://b.example:81/"}) {
        // The plain parse is the reference. Success or failure is compared first, because there is
        // an href to compare only on success.
        Result<Url> fresh = parse_url(input), remembered = parse_url_remembering_last(input);
        ASSERT_EQ(bool(fresh), bool(remembered)) << input;
        if (fresh) {
            EXPECT_EQ(remembered->href(), fresh->href()) << input;
        }
    }
}

TEST(Url, InvalidUtf8IsEncodedNotTrusted) {
    // Outside the host, invalid bytes are escaped one by one and not replaced by U+FFFD: the
    // encoded surrogate ED A0 80 comes out as %ED%A0%80.
    auto url = parse_url("https://h/\xff\xc3?\x80#\xed\xa0\x80");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->href(), "https://h/%FF%C3?%80#%ED%A0%80");
    // In a host the bytes decode to U+FFFD, which no domain may hold.
    EXPECT_FALSE(parse_url("https://a%ffb/"));
    // The literal is split because a hex escape takes every hex digit that follows, so \xffb would
    // be read as one escape.
    EXPECT_FALSE(parse_url("https://a\xff" "b/"));
}

TEST(Url, SpecialSchemesAndDefaultPorts) {
    for (auto s : {"http", "https", "ws", "wss", "ftp", "file"}) EXPECT_TRUE(is_special_scheme(s)) << s;
    // The match is case-sensitive, so a scheme has to be lowered before it is looked up here.
    for (auto s : {"", "vantoro", "ipc", "HTTP", "data", "blob"}) EXPECT_FALSE(is_special_scheme(s)) << s;
    EXPECT_EQ(default_port("wss"), 443);
    // file is a special scheme and yet has no default port.
    EXPECT_EQ(default_port("file"), std::nullopt);
}

TEST(PercentEncoding, DecodeAndComponent) {
    struct Case {
        std::string in, out;
    };
    // A percent sign without two hex digits after it stays as it is, and a plus is not turned into
    // a space. The %00 row builds its result from a count, since a plain literal would end at the
    // null.
    const Case decode[] = {
        {"%2Fa%2fb", "/a/b"}, {"100%", "100%"}, {"%zz%4", "%zz%4"}, {"%00", std::string(1, '\0')},
        {"%E2%82%AC", "\xE2\x82\xAC"}, {"a+b", "a+b"},
    };
    for (const auto& c : decode) EXPECT_EQ(percent_decode(c.in), c.out) << c.in;

    const Case component[] = {
        {"plugin:event|listen", "plugin%3Aevent%7Clisten"},
        {"A-z_0.9!~*'()", "A-z_0.9!~*'()"},
        {"a b/c?d#e&f=g+h%", "a%20b%2Fc%3Fd%23e%26f%3Dg%2Bh%25"},
        {"\xE2\x82\xAC", "%E2%82%AC"},
    };
    for (const auto& c : component) {
        EXPECT_EQ(percent_encode_component(c.in), c.out) << c.in;
        // The way back works because a percent sign in the input is itself escaped, as %25.
        EXPECT_EQ(percent_decode(c.out), c.in) << c.out;
    }
}

}  // namespace
}  // namespace vantoro
