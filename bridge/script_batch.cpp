#include "bridge/script_batch.h"

#include "bridge/message_endpoint.h"

namespace vantoro {
namespace {

// Long answers are not joined: one copy of a large script is enough.
constexpr std::size_t kJoinLimit = 1 << 20;

// The answers inside one answer script: "[id,value],[id,value]".
std::string_view answers_of(std::string_view script) {
    return script.substr(kAnswersOpen.size(), script.size() - kAnswersOpen.size() - kAnswersClose.size());
}

}  // namespace

bool is_answer_script(std::string_view script) {
    return script.size() > kAnswersOpen.size() + kAnswersClose.size() && script.starts_with(kAnswersOpen) &&
           script.ends_with(kAnswersClose);
}

bool ScriptBatch::add(std::string script) {
    queued_.push_back(std::move(script));
    return queued_.size() == 1;
}

std::vector<std::string> ScriptBatch::take() {
    std::vector<std::string> out;
    std::vector<std::string> queued;
    queued.swap(queued_);
    for (std::string& script : queued) {
        if (is_answer_script(script) && !out.empty() && is_answer_script(out.back()) &&
            out.back().size() + script.size() <= kJoinLimit) {
            std::string& joined = out.back();
            joined.resize(joined.size() - kAnswersClose.size());
            joined.push_back(',');
            joined += answers_of(script);
            joined += kAnswersClose;
        } else {
            out.push_back(std::move(script));
        }
    }
    return out;
}

void PageAnswers::document_changed() {
    ++document_;
    batch_.take();
}

PageAnswers::Added PageAnswers::add(Document document, std::string script) {
    if (document != document_) return Added::Dropped;
    return batch_.add(std::move(script)) ? Added::First : Added::Queued;
}

}  // namespace vantoro
