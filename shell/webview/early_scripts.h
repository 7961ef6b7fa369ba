#pragma once
// Scripts the shell evaluates in the web view: held until the first navigation commits
// (there is no document to run them in before), then run in order; later ones run at once.
#include <functional>
#include <string>
#include <vector>

namespace vantoro {

class EarlyScriptQueue {
public:
    using Runner = std::function<void(const std::string& script)>;

    explicit EarlyScriptQueue(Runner run) : run_(std::move(run)) {}

    void evaluate(std::string script);
    // Called on every commit; only the first one releases the queue.
    void navigation_committed();

    bool committed() const { return committed_; }

private:
    Runner run_;
    std::vector<std::string> pending_;
    bool committed_ = false;
    bool flushing_ = false;
};

}  // namespace vantoro
