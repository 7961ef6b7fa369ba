#pragma once
// Scripts bound for one page, held until the current main-loop turn ends and then
// evaluated together: answers that finished in the same turn become a single call of the
// bridge, so a page with many calls in flight pays the engine's cost per evaluation once
// per turn instead of once per answer. Order is kept; other scripts go as they are.
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/page_answer.h"

namespace vantoro {

class ScriptBatch {
public:
    // Queues an answer or a script. True when the batch was empty: the caller schedules
    // one flush.
    bool add(PageAnswer script);
    // Everything queued, in order, each run of answers rendered as one call.
    std::vector<std::string> take();
    bool empty() const { return queued_.empty(); }

private:
    std::vector<PageAnswer> queued_;
};

// The scripts bound for one web view's page, each for the document that asked: when the
// main frame commits a new document, what the old one asked for is dropped, queued or
// still to come, so an answer never reaches a document (and an origin) it was not for.
// Main thread only.
class PageAnswers {
public:
    using Document = std::uint64_t;
    enum class Added { Dropped, First, Queued };

    // The document the page shows now; taken when a request arrives.
    Document document() const { return document_; }
    // A new document committed in the main frame.
    void document_changed();
    // Queues an answer or a script for `document`. First: the caller schedules one flush.
    Added add(Document document, PageAnswer script);
    std::vector<std::string> take() { return batch_.take(); }

private:
    Document document_ = 0;
    ScriptBatch batch_;
};

}  // namespace vantoro
