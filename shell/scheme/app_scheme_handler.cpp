#include "shell/scheme/app_scheme_handler.h"

#include "support/task_pool.h"

namespace vantoro {

AppSchemeHandler::AppSchemeHandler(AssetTable assets, std::string start_origin, std::string scheme,
                                   TaskPool* pool)
    : state_(std::make_shared<State>(State{std::move(assets), std::move(start_origin), std::move(scheme), {}})),
      pool_(pool) {}

void AppSchemeHandler::handle(SchemeRequest request, Responder responder) {
    if (!pool_) pool_ = &async_task_pool();
    std::shared_ptr<const State> state = state_;
    // std::function needs a copyable callable; the move-only parts travel in a shared box.
    auto job = std::make_shared<std::pair<SchemeRequest, Responder>>(std::move(request), std::move(responder));
    pool_->spawn([state, job] {
        if (state->before_serve) state->before_serve();
        SchemeResponse response = serve_app_scheme(job->first, state->assets, state->start_origin, state->scheme);
        std::move(job->second)(std::move(response));
    });
}

void AppSchemeHandler::set_before_serve(std::function<void()> hook) {
    // Replace the shared state so jobs already queued keep the hook they were given.
    auto next = std::make_shared<State>(*state_);
    next->before_serve = std::move(hook);
    state_ = std::move(next);
}

const std::string& AppSchemeHandler::start_origin() const { return state_->start_origin; }

}  // namespace vantoro
