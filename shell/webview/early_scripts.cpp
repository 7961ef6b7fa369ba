#include "shell/webview/early_scripts.h"

#include <utility>

namespace vantoro {

void EarlyScriptQueue::evaluate(std::string script) {
    if (committed_) {
        run_(script);
        return;
    }
    pending_.push_back(std::move(script));
}

void EarlyScriptQueue::navigation_committed() {
    if (committed_ || flushing_) return;
    // A queued script that asks for another one appends it here, so order holds.
    flushing_ = true;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        const std::string script = pending_[i];
        run_(script);
    }
    pending_.clear();
    flushing_ = false;
    committed_ = true;
}

}  // namespace vantoro
