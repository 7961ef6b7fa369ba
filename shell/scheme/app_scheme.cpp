/*
 * Answers web view requests from the embedded assets. make_scheme_request checks the raw parts,
 * serve_app_scheme turns the URL into a path, tries a few asset keys and builds the response, and
 * delivery_headers shapes the headers for the web view. A missing asset or a standard exception
 * while serving becomes a 500 response, so the caller still gets an answer. No state is kept
 * between calls.
 */
#include "shell/scheme/app_scheme.h"

#include <exception>

#include "shell/scheme/content_type.h"
#include "support/ascii.h"
#include "support/percent_encoding.h"
#include "support/utf8.h"
#include "support/url.h"

namespace vantoro {
namespace {

bool is_tchar(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!is_tchar(c)) return false;
    return true;
}

bool is_absolute_ascii_url(std::string_view url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f) return false;
    auto colon = url.find(':');
    // Returning here for a missing colon also covers an empty URL, so url[0] below exists.
    if (colon == std::string_view::npos || colon == 0) return false;
    auto alpha = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(url[0])) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        unsigned char c = url[i];
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

bool is_field_value(std::string_view v) {
    for (unsigned char c : v)
        if (c != '\t' && is_ascii_control(c)) return false;
    return true;
}

std::vector<std::uint8_t> to_bytes(std::string_view s) { return {s.begin(), s.end()}; }

SchemeResponse error_response(std::string_view origin, std::string_view message) {
    SchemeResponse r;
    r.status = 500;
    r.headers = {{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", std::string(origin)}};
    r.body = to_bytes(message);
    return r;
}

}  // namespace

// The checks run before the moves, and the first failure decides the message. The body is not
// examined.
Result<SchemeRequest> make_scheme_request(std::string url, std::string method, HeaderList headers,
                                          std::vector<std::uint8_t> body) {
    if (!is_absolute_ascii_url(url)) return make_error("request URL cannot be represented");
    if (!is_token(method)) return make_error("request method cannot be represented");
    for (const auto& [name, value] : headers)
        if (!is_token(name) || !is_field_value(value)) return make_error("request header cannot be represented");
    return SchemeRequest{std::move(url), std::move(method), std::move(headers), std::move(body)};
}

SchemeResponse unrepresentable_request_response() { return SchemeResponse{404, {}, {}}; }

// "null" is the web's text for an origin that cannot be named. A port is written only when the URL
// record holds one.
std::string start_origin(const Url& url) {
    if (url.scheme == "data") return "null";
    std::string origin = url.scheme + "://" + url.host.value_or("");
    if (url.port) origin.append(":").append(std::to_string(*url.port));
    return origin;
}

std::string start_origin(std::string_view url) {
    auto parsed = parse_url(url);
    if (!parsed) return "null";
    return start_origin(*parsed);
}

std::string app_scheme_request_path(std::string_view url, std::string_view scheme) {
    std::string_view text = url.substr(0, url.find_first_of("?#"));
    std::string prefix = std::string(scheme) + "://localhost";
    std::string_view path;
    if (text.size() > prefix.size() && text.substr(0, prefix.size()) == prefix) path = text.substr(prefix.size());
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    // Decoding comes after the cut at "?" and "#", so an escaped "%3F" stays part of the file
    // name.
    std::string decoded = utf8_lossy(percent_decode(path));
    if (decoded.empty()) return "index.html";
    if (decoded.front() == '/') decoded.erase(0, 1);
    return decoded;
}

SchemeResponse serve_app_scheme(const SchemeRequest& request, const AssetTable& assets,
                                std::string_view origin, std::string_view scheme) {
    try {
        std::string path = app_scheme_request_path(request.url, scheme);
        auto as_key = [](std::string candidate) {
            return candidate.starts_with('/') ? candidate : "/" + candidate;
        };
        // For path "docs" the keys are "/docs", "/docs.html", "/docs/index.html" and
        // "/index.html"; the last lets unknown paths open the root page.
        const std::string candidates[] = {as_key(path), as_key(path + ".html"), as_key(path + "/index.html"),
                                          as_key("index.html")};
        for (const std::string& key : candidates) {
            auto bytes = assets.get(key);
            // get also returns nothing for data that does not decode, so such an asset moves the
            // search on to the next key.
            if (!bytes) continue;
            SchemeResponse r;
            r.headers.add("Access-Control-Allow-Origin", std::string(origin));
            // HTML is read as UTF-8; only a page with invalid sequences needs a new buffer.
            const std::string_view raw(reinterpret_cast<const char*>(bytes->data()), bytes->size());
            if (key.ends_with(".html") && !is_valid_utf8(raw))
                r.body = to_bytes(utf8_lossy(raw));
            else
                r.body = std::move(*bytes);
            // The type is read from r.body because bytes may have been moved from by now. The path
            // passed is the requested one, not the key that matched.
            r.headers.add("Content-Type", std::string(content_type_for(r.body, path)));
            return r;
        }
        return error_response(origin, "asset not found: " + path);
    } catch (const std::exception& e) {
        return error_response(origin, e.what());
    }
}

// Putting content-type first fixes its place; the last loop meets it again and overwrites it
// there. An asset answer from serve_app_scheme ends up as content-type, content-length,
// access-control-allow-origin.
HeaderList delivery_headers(const SchemeResponse& response) {
    HeaderList out;
    auto put = [&](std::string name, std::string_view value) {
        if (!is_printable_ascii(value)) return;
        for (auto& entry : out)
            if (entry.first == name) {
                entry.second = std::string(value);
                return;
            }
        out.add(std::move(name), std::string(value));
    };
    for (const auto& [name, value] : response.headers)
        if (ascii_lowercase(name) == "content-type") put("content-type", value);
    put("content-length", std::to_string(response.body.size()));
    for (const auto& [name, value] : response.headers) put(ascii_lowercase(name), value);
    return out;
}

}  // namespace vantoro
