#include "bridge/script_batch.h"

namespace vantoro {
namespace {

// Long answers are not joined: one copy of a large script is enough.
constexpr std::size_t kJoinLimit = 1 << 20;

constexpr std::size_t kCallSize = kAnswersOpen.size() + kAnswersClose.size();

}  // namespace

bool ScriptBatch::add(PageAnswer script) {
    queued_.push_back(std::move(script));
    return queued_.size() == 1;
}

std::vector<std::string> ScriptBatch::take() {
    std::vector<PageAnswer> queued;
    queued.swap(queued_);
    std::vector<std::string> out;
    std::vector<CallbackAnswer> run;
    std::size_t run_size = 0;  // of the run rendered as one call
    const auto end_run = [&] {
        if (run.empty()) return;
        out.push_back(render_answers(run));
        run.clear();
    };
    for (PageAnswer& script : queued) {
        CallbackAnswer* answer = script.answer();
        if (!answer) {
            end_run();
            out.push_back(std::move(script).render());
            continue;
        }
        // The limit counts the joined call and this answer as a call of its own.
        const std::size_t size = rendered_answer_size(*answer);
        if (!run.empty() && run_size + kCallSize + size > kJoinLimit) end_run();
        run_size = run.empty() ? kCallSize + size : run_size + 1 + size;
        run.push_back(std::move(*answer));
    }
    end_run();
    return out;
}

void PageAnswers::document_changed() {
    ++document_;
    batch_.take();
}

PageAnswers::Added PageAnswers::add(Document document, PageAnswer script) {
    if (document != document_) return Added::Dropped;
    return batch_.add(std::move(script)) ? Added::First : Added::Queued;
}

}  // namespace vantoro
