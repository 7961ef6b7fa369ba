#pragma once
// The two ends of a WebKitGTK URI scheme that both of the shell's schemes share: what is
// read of a request, and how a scheme is registered (secure and CORS-enabled).
#include <webkit/webkit.h>

#include <string>

#include "support/header_list.h"

namespace vantoro::gtk {

// The request's headers, in the engine's order.
HeaderList scheme_request_headers(WebKitURISchemeRequest* request);
// The request's method; "" when the engine gives none.
std::string scheme_request_method(WebKitURISchemeRequest* request);

// Hands the scheme's requests to on_request with data, which free_data releases with the
// context.
void register_scheme(WebKitWebContext* context, const char* scheme, WebKitURISchemeRequestCallback on_request,
                     gpointer data, GDestroyNotify free_data);

}  // namespace vantoro::gtk
