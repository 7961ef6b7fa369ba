#pragma once
// The answer to one request of a URL scheme the shell serves, whichever endpoint made it:
// the ipc endpoint produces it and both back ends deliver it as it is.
#include <cstdint>
#include <string>

#include "support/header_list.h"

namespace vantoro {

// A network failure carries nothing else; any other answer is status, headers as handed
// to the web view, and body.
struct SchemeAnswer {
    // A refusal the page must not tell apart from an endpoint that cannot be reached: the
    // back end fails the request as a network error, with no status, headers or body.
    bool network_failure = false;
    std::uint16_t status = 200;
    HeaderList headers;
    std::string body;
};

}  // namespace vantoro
