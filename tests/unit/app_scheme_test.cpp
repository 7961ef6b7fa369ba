#include "shell/scheme/app_scheme.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "brotli_fixture.h"

namespace vantoro {
namespace {

constexpr const char* kOrigin = "https://app.vantoro.tech";

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as empty, which the
// caller has to check.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::string text(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }

// Serves directly, with no handler or thread pool in between, so a wrong answer comes from the
// lookup itself.
SchemeResponse serve(const AssetTable& assets, std::string url, std::string method = "GET") {
    auto request = make_scheme_request(std::move(url), std::move(method), {{"Accept", "*/*"}});
    EXPECT_TRUE(request.ok());
    return serve_app_scheme(*request, assets, kOrigin, "vantoro");
}

// These three headers, in this order, are expected on successful answers and on 500 answers alike.
// The length is that of the body as delivered.
HeaderList expected_headers(std::string type, std::size_t length) {
    return {{"content-type", std::move(type)},
            {"content-length", std::to_string(length)},
            {"access-control-allow-origin", kOrigin}};
}

TEST(AppScheme, serves_every_path_from_the_embedded_table) {
    // The expected page comes from the source tree, so the embedded copy must match it byte for
    // byte.
    const std::string root = read_file(VANTORO_SOURCE_DIR "/www/index.html");
    ASSERT_FALSE(root.empty());
    struct Case {
        const char* url;
        const char* method;
        const char* type;
    };
    const Case cases[] = {
        {"vantoro://localhost/", "GET", "text/html"},
        {"vantoro://localhost", "GET", "text/html"},
        {"vantoro://localhost/index.html", "GET", "text/html"},
        {"vantoro://localhost/index", "GET", "text/html"},    // through the ".html" candidate
        {"vantoro://localhost/index/", "GET", "text/html"},   // trailing "/" dropped first
        {"vantoro://localhost/%69ndex.html", "GET", "text/html"},
        {"vantoro://localhost/?x=1#y", "GET", "text/html"},
        {"vantoro://localhost/index.html?v=2", "GET", "text/html"},
        // Unknown paths fall back to the root page, which sniffs as HTML...
        {"vantoro://localhost/images/brand-logo.png", "GET", "text/html"},
        {"vantoro://localhost/style.css", "GET", "text/html"},
        {"vantoro://localhost/a/%2e%2e/index.html", "GET", "text/html"},  // no dot-segment resolution
        {"vantoro://localhost/%FF%FE.html", "GET", "text/html"},          // invalid UTF-8 -> U+FFFD
        {"vantoro://localhost/%", "GET", "text/html"},
        // ...except ".svg" paths, which are never sniffed.
        {"vantoro://localhost/chart.svg", "GET", "image/svg+xml"},
        {"vantoro://localhost/chart.svg?x#y", "GET", "image/svg+xml"},
        // Method, other schemes and hosts have no say beyond the prefix rule.
        {"vantoro://localhost/index.html", "POST", "text/html"},
        {"vantoro://localhost/index.html", "OPTIONS", "text/html"},
        {"vantoro://otherhost/chart.svg", "GET", "text/html"},
        {"https://localhost/chart.svg", "GET", "text/html"},
    };
    const AssetTable assets = embedded_assets();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.url);
        SchemeResponse r = serve(assets, c.url, c.method);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(text(r.body), root);
        EXPECT_EQ(delivery_headers(r), expected_headers(c.type, root.size()));
    }
}

// A small table shows which candidate wins and that non-HTML assets keep their bytes.
TEST(AppScheme, candidates_and_content_types_over_a_fixture_table) {
    const auto root = brotli_compress("<!doctype html><p>root</p>");
    const auto docs = brotli_compress("<html>docs</html>");
    const auto app = brotli_compress("<html>app</html>");
    const auto json = brotli_compress("{\"a\":1}");
    const auto cafe = brotli_compress("plain text");
    // The length is given because the bytes contain zeros; built from the pointer alone, the
    // string would stop at the first one, after 8 bytes.
    const auto png = brotli_compress(std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
    // A lone 0xE9 is not valid UTF-8. It is served as the three bytes of U+FFFD, so this page
    // grows from 17 to 19 bytes and content-length must say 19.
    const auto broken_html = brotli_compress("<html>caf\xe9</html>");
    const std::vector<std::uint8_t> damaged = {1, 2, 3, 4, 5};
    // The same PNG bytes sit under two names: as /logo.svg the ending decides the type, as
    // /img.bin the content does.
    const AssetTable assets({{"/index.html", root},
                             {"/docs/index.html", docs},
                             {"/app.html", app},
                             {"/data.json", json},
                             {"/caf\xc3\xa9.txt", cafe},
                             {"/logo.svg", png},
                             {"/img.bin", png},
                             {"/broken.html", broken_html},
                             {"/damaged.html", damaged}});
    struct Case {
        const char* path;
        const char* type;
        std::string body;
    };
    // No key is exactly "/docs" or "/app": the first is found as /docs/index.html, the second as
    // /app.html. With or without the trailing slash, "/docs" gives the same page.
    const Case cases[] = {
        {"/docs", "text/html", "<html>docs</html>"},
        {"/docs/", "text/html", "<html>docs</html>"},
        {"/app", "text/html", "<html>app</html>"},
        {"/data.json", "application/json", "{\"a\":1}"},
        {"/caf%C3%A9.txt", "text/plain", "plain text"},
        {"/logo.svg", "image/svg+xml", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16)},
        {"/img.bin", "image/png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16)},
        {"/broken.html", "text/html", "<html>caf\xef\xbf\xbd</html>"},  // HTML is read as lossy UTF-8
        {"/damaged.html", "text/html", "<!doctype html><p>root</p>"},   // damaged entry is absent
        {"/DATA.json", "text/html", "<!doctype html><p>root</p>"},      // keys are case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SchemeResponse r = serve(assets, std::string("vantoro://localhost") + c.path);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(text(r.body), c.body);
        EXPECT_EQ(delivery_headers(r), expected_headers(c.type, c.body.size()));
    }
}

// With the root page missing or damaged there is nothing to fall back to, so the answer is an
// error and not some other asset.
TEST(AppScheme, answers_500_when_not_even_the_root_page_is_available) {
    const auto other = brotli_compress("x");
    const std::vector<std::uint8_t> damaged = {9, 9, 9};
    struct Case {
        AssetTable assets;
        const char* url;
        std::string body;
    };
    // The message names the decoded path without its outer slashes: "/missing/page/" becomes
    // "missing/page", and the bare "/" is reported as index.html.
    const Case cases[] = {
        {AssetTable({{"/other.txt", other}}), "vantoro://localhost/missing/page/", "asset not found: missing/page"},
        {AssetTable({{"/index.html", damaged}}), "vantoro://localhost/", "asset not found: index.html"},
        {AssetTable(), "vantoro://localhost/caf%C3%A9", "asset not found: caf\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        SchemeResponse r = serve(c.assets, c.url);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(text(r.body), c.body);
        // Errors carry the allowed origin as well, so a page from that origin can read the
        // message.
        EXPECT_EQ(delivery_headers(r), expected_headers("text/plain", c.body.size()));
    }
}

TEST(AppScheme, requests_that_cannot_be_represented_are_refused) {
    struct Case {
        std::string url, method;
        HeaderList headers;
        bool ok;
    };
    // Percent-encoded characters and a tab inside a header value pass. Refused are raw spaces and
    // non-ASCII bytes in the URL, a URL without a scheme, an empty method or one with a space, a
    // header name with a space, and a line break in a header value, which could start a second
    // header.
    const Case cases[] = {
        {"vantoro://localhost/", "GET", {{"Accept", "text/html"}, {"X-Tab", "a\tb"}}, true},
        {"vantoro://localhost/a%20b", "POST", {}, true},
        {"vantoro://localhost/a b", "GET", {}, false},
        {"vantoro://localhost/caf\xc3\xa9", "GET", {}, false},
        {"/index.html", "GET", {}, false},
        {"", "GET", {}, false},
        {"vantoro://localhost/", "", {}, false},
        {"vantoro://localhost/", "GE T", {}, false},
        {"vantoro://localhost/", "GET", {{"Bad Name", "x"}}, false},
        {"vantoro://localhost/", "GET", {{"X-Split", "a\r\nInjected: 1"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + " " + c.method);
        EXPECT_EQ(make_scheme_request(c.url, c.method, c.headers).ok(), c.ok);
    }
    // This fixed answer has no headers or body, unlike the 500 answers above, which explain
    // themselves.
    SchemeResponse r = unrepresentable_request_response();
    EXPECT_EQ(r.status, 404);
    EXPECT_TRUE(r.headers.empty());
    EXPECT_TRUE(r.body.empty());
}

TEST(AppScheme, delivery_headers_are_lower_case_filtered_and_replaced_in_place) {
    SchemeResponse r;
    r.body = {'a', 'b', 'c'};
    r.headers = {{"Content-Type", "text/plain"},
                 {"X-One", "first"},
                 {"X-Tab", "a\tb"},
                 {"X-Newline", "a\nb"},
                 {"X-Latin", "caf\xc3\xa9"},
                 {"x-one", "second"},
                 {"CONTENT-TYPE", "text/css"}};
    // The later CONTENT-TYPE replaces the first value but keeps its place, and "second" does the
    // same for x-one. Values with a newline or non-ASCII bytes are dropped, while a tab is
    // allowed. content-length is not among the headers set above: it comes from the 3 body bytes
    // and follows content-type.
    EXPECT_EQ(delivery_headers(r), (HeaderList{{"content-type", "text/css"},
                                               {"content-length", "3"},
                                               {"x-one", "second"},
                                               {"x-tab", "a\tb"}}));
    // No content type is made up when the response has none; the length is still given, even for
    // an empty body.
    EXPECT_EQ(delivery_headers(SchemeResponse{}), (HeaderList{{"content-length", "0"}}));
}

TEST(AppScheme, start_origin_is_scheme_host_and_explicit_port) {
    // Path and query are cut off, and a port stays only if it is not the scheme's default: 8080 is
    // kept for http, 443 is dropped for https. A data: URL has an opaque origin, written "null",
    // and text that does not parse as a URL gives the same.
    const std::pair<const char*, const char*> cases[] = {
        {"https://app.vantoro.tech/optionchain/nifty?source=linux", "https://app.vantoro.tech"},
        {"http://127.0.0.1:8080/page", "http://127.0.0.1:8080"},
        {"https://app.vantoro.tech:443/", "https://app.vantoro.tech"},  // default port is not explicit
        {"vantoro://localhost/index.html", "vantoro://localhost"},
        {"data:text/html,<p>hi</p>", "null"},
        {"not a url", "null"},
    };
    for (auto [url, origin] : cases) EXPECT_EQ(start_origin(std::string_view(url)), origin) << url;
}

}  // namespace
}  // namespace vantoro
