#pragma once
// URLs parsed and serialised by the WHATWG URL rules (what browsers do), for the start
// URL, Origin headers and frame URLs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace vantoro {

// A parsed URL record. `host` holds the serialised host ("" for an empty host, brackets
// around IPv6); `path` holds the serialised path ("/a/b", or the opaque path as is).
struct Url {
    std::string scheme, username, password;
    std::optional<std::string> host;
    std::optional<std::uint16_t> port;
    std::string path;
    bool opaque_path = false;
    std::optional<std::string> query, fragment;

    bool special() const;
    std::string href() const;
    std::string origin() const;        // "scheme://host[:port]", or "null" when opaque
    std::string protocol() const;      // scheme followed by ":"
    std::string host_string() const;   // host and ":port" when a port is set
    std::string hostname() const;      // host, "" when absent
    std::string port_string() const;   // "" when absent
    std::string pathname() const;
    std::string search() const;        // "" or "?query"
    std::string hash() const;          // "" or "#fragment"
};

// http, https, ws, wss, ftp and file.
bool is_special_scheme(std::string_view scheme);
// The scheme's default port, if it has one.
std::optional<std::uint16_t> default_port(std::string_view scheme);

Result<Url> parse_url(std::string_view input, const Url* base = nullptr);

// parse_url without a base, remembering the last input and result on this thread: a
// page's bridge calls come from one address call after call.
Result<Url> parse_url_remembering_last(std::string_view input);

}  // namespace vantoro
