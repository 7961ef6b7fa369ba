/*
 * Collects scripts in arrival order and, on take, splices the argument lists of neighbouring
 * answer calls into one call; any other script ends the run, so nothing is reordered.
 */
#include "bridge/answer_batch.h"

namespace vantoro {
namespace {

constexpr std::string_view kOpen = "window.__VANTORO_BRIDGE__.runCallbacks([";
constexpr std::string_view kClose = "])";
// Long answers are not joined: one copy of a large script is enough.
constexpr std::size_t kJoinLimit = 1 << 20;

// The answers inside one answer script: "[id,value],[id,value]".
std::string_view answers_of(std::string_view script) {
    // Only valid after is_answer_script: on a shorter script the length would wrap around.
    return script.substr(kOpen.size(), script.size() - kOpen.size() - kClose.size());
}

}  // namespace

bool is_answer_script(std::string_view script) {
    // Strictly longer, so a call with an empty list doesn't count and joining can't leave a stray
    // comma.
    return script.size() > kOpen.size() + kClose.size() && script.starts_with(kOpen) && script.ends_with(kClose);
}

bool ScriptBatch::add(std::string script) {
    queued_.push_back(std::move(script));
    return queued_.size() == 1;
}

std::vector<std::string> ScriptBatch::take() {
    std::vector<std::string> out;
    std::vector<std::string> queued;
    // Leaves queued_ empty, so the next add returns true again.
    queued.swap(queued_);
    for (std::string& script : queued) {
        if (is_answer_script(script) && !out.empty() && is_answer_script(out.back()) &&
            out.back().size() + script.size() <= kJoinLimit) {
            std::string& joined = out.back();
            // Dropping "])" reopens the list: "[1,a" + "]" stays, then ",[2,b]" and "])" follow.
            joined.resize(joined.size() - kClose.size());
            joined.push_back(',');
            joined += answers_of(script);
            joined += kClose;
        } else {
            out.push_back(std::move(script));
        }
    }
    return out;
}

}  // namespace vantoro
