#pragma once
// Serving the app scheme from the embedded asset table: request records, the serving
// algorithm, and the header set an answer carries to the web view.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/scheme/assets.h"
#include "support/header_list.h"
#include "support/result.h"

namespace vantoro {

struct Url;

inline constexpr std::string_view kHttpVersion = "HTTP/1.1";

// One request as the web view hands it over; only the URL decides the answer.
struct SchemeRequest {
    std::string url;
    std::string method;
    HeaderList headers;
    std::vector<std::uint8_t> body;
};

// One answer (always HTTP/1.1). Header names keep their case until delivery.
struct SchemeResponse {
    std::uint16_t status = 200;
    HeaderList headers;
    std::vector<std::uint8_t> body;
};

// Builds the request record, refusing what an HTTP request cannot carry: a URL that is
// not absolute visible ASCII, a method that is not a token, a header name that is not a
// token or a value with control bytes.
Result<SchemeRequest> make_scheme_request(std::string url, std::string method, HeaderList headers,
                                          std::vector<std::uint8_t> body = {});

// The answer to a request that could not be represented: 404, no headers, no body.
SchemeResponse unrepresentable_request_response();

// scheme "://" host [":" port]; "null" for data: URLs and for text that does not parse.
std::string start_origin(const Url& url);
std::string start_origin(std::string_view url);

// The request path of a URL of `scheme` (steps: cut query/fragment, strip the
// "scheme://localhost" prefix and one trailing "/", percent-decode, repair UTF-8, drop one
// leading "/"); "index.html" for the root.
std::string app_scheme_request_path(std::string_view url, std::string_view scheme);

// The full answer to one request: 200 with the asset (falling back to the root page),
// or 500 "asset not found: <path>".
SchemeResponse serve_app_scheme(const SchemeRequest& request, const AssetTable& assets,
                                std::string_view start_origin, std::string_view scheme);

// The header dictionary handed to the web view: content-type, content-length, then every
// header whose value is visible ASCII or tab, names in lower case, later names replacing
// earlier ones in place.
HeaderList delivery_headers(const SchemeResponse& response);

}  // namespace vantoro
