/*
 * Turns a response served for the app scheme into the answer a back end passes on: status,
 * delivery headers and a copy of the body bytes.
 */
#include "shell/scheme/scheme_answer.h"

namespace vantoro {

SchemeAnswer scheme_answer(SchemeResponse response) {
    SchemeAnswer out;
    out.status = response.status;
    out.headers = delivery_headers(response);
    out.body.assign(response.body.begin(), response.body.end());
    return out;
}

SchemeAnswer unrepresentable_request_answer() {
    const SchemeResponse response = unrepresentable_request_response();
    SchemeAnswer out;
    out.status = response.status;
    return out;
}

}  // namespace vantoro
