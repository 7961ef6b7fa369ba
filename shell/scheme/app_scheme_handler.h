#pragma once
// The app-scheme handler: holds the start origin and the asset table, and serves each
// request as a job on the asynchronous task pool, never on the calling thread.
#include <functional>
#include <memory>
#include <string>

#include "shell/scheme/app_scheme.h"
#include "shell/scheme/assets.h"
#include "shell/scheme/live_requests.h"

namespace vantoro {

class TaskPool;

class AppSchemeHandler {
public:
    // `pool` null means the process-wide pool, created on the first request.
    AppSchemeHandler(AssetTable assets, std::string start_origin, std::string scheme,
                     TaskPool* pool = nullptr);

    // Returns at once; the responder gets the answer on a worker thread.
    void handle(SchemeRequest request, Responder responder);

    // Runs on the worker before each job is served (tests hold jobs back with it).
    void set_before_serve(std::function<void()> hook);

    const std::string& start_origin() const;

private:
    struct State {
        AssetTable assets;
        std::string start_origin;
        std::string scheme;
        std::function<void()> before_serve;
    };
    // Jobs share the state, so a job still running after the handler is gone stays sound.
    std::shared_ptr<State> state_;
    TaskPool* pool_;
};

}  // namespace vantoro
