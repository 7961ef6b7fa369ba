// Translates a WebKitURISchemeRequest's method and headers, and registers a scheme.
#include "shell/gtk/gtk_scheme_request.h"

#include <libsoup/soup.h>

namespace vantoro::gtk {

HeaderList scheme_request_headers(WebKitURISchemeRequest* request) {
    HeaderList headers;
    // Without a header block the list stays empty. The foreach finishes before it returns, so
    // passing the address of the local list is sound; the lambda captures nothing because it must
    // convert to a C callback.
    if (SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request)) {
        soup_message_headers_foreach(
            h,
            [](const char* name, const char* value, gpointer out) { static_cast<HeaderList*>(out)->add(name, value); },
            &headers);
    }
    return headers;
}

std::string scheme_request_method(WebKitURISchemeRequest* request) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    // A std::string cannot be built from a null pointer, hence the test.
    return method ? method : "";
}

void register_scheme(WebKitWebContext* context, const char* scheme, WebKitURISchemeRequestCallback on_request,
                     gpointer data, GDestroyNotify free_data) {
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Both marks belong to the context's security manager and cover the scheme in the whole
    // context. Secure keeps https pages from treating its loads as mixed content; CORS-enabled
    // lets pages of other origins send it CORS requests.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    webkit_web_context_register_uri_scheme(context, scheme, on_request, data, free_data);
}

}  // namespace vantoro::gtk
