/*
 * Converts what each back end produced into the one SchemeAnswer form that delivery takes.
 */
#include "shell/scheme/scheme_answer.h"

#include "bridge/ipc_request.h"

namespace vantoro {

SchemeAnswer scheme_answer(SchemeResponse response) {
    SchemeAnswer out;
    out.status = response.status;
    out.headers = delivery_headers(response);
    out.body.assign(response.body.begin(), response.body.end());
    return out;
}

SchemeAnswer scheme_answer(IpcAnswer answer) {
    SchemeAnswer out;
    // Status keeps its default 200 here, so readers must test network_failure before they trust
    // it.
    if (answer.network_failure) {
        out.network_failure = true;
        return out;
    }
    out.status = static_cast<std::uint16_t>(answer.status);
    out.headers = std::move(answer.headers);
    out.body = std::move(answer.body);
    return out;
}

SchemeAnswer unrepresentable_request_answer() {
    const SchemeResponse response = unrepresentable_request_response();
    SchemeAnswer out;
    // Only the status is taken over; headers and body stay empty.
    out.status = response.status;
    return out;
}

}  // namespace vantoro
