#pragma once
// Scripts bound for one page, held until the current main-loop turn ends and then
// evaluated together: answers that finished in the same turn become a single call of the
// bridge, so a page with many calls in flight pays the engine's cost per evaluation once
// per turn instead of once per answer. Order is kept; other scripts go as they are.
#include <string>
#include <string_view>
#include <vector>

namespace vantoro {

class ScriptBatch {
public:
    // Queues a script. True when the batch was empty: the caller schedules one flush.
    bool add(std::string script);
    // Everything queued, in order, with runs of answer scripts joined into one.
    std::vector<std::string> take();
    bool empty() const { return queued_.empty(); }

private:
    std::vector<std::string> queued_;
};

// Whether script is one answer call as render_answers writes it.
bool is_answer_script(std::string_view script);

}  // namespace vantoro
