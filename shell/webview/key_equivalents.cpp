#include "shell/webview/key_equivalents.h"

#include <utility>

namespace vantoro {

PageKeyTurns::PageKeyTurns(DelayPort& delays, Page page)
    : delays_(delays), page_(std::move(page)), alive_(std::make_shared<Alive>(Alive{this})) {}

PageKeyTurns::~PageKeyTurns() {
    alive_->turns = nullptr;
    for (const Press& p : presses_)
        if (p.deadline) delays_.cancel(p.deadline);
}

PageKeyTurns::Press* PageKeyTurns::find(std::uint64_t stamp) {
    for (Press& p : presses_)
        if (p.stamp == stamp) return &p;
    return nullptr;
}

bool PageKeyTurns::handed_back(std::uint64_t stamp) {
    Press* p = find(stamp);
    if (!p) return false;
    // Taken out first: running may end the web view and this object with it.
    std::function<void()> item = std::move(p->run);
    p->run = nullptr;
    if (p->deadline) delays_.cancel(std::exchange(p->deadline, 0));
    if (item) item();
    return true;
}

KeyRoute PageKeyTurns::pressed(std::uint64_t stamp, std::function<void()> run) {
    if (find(stamp)) return KeyRoute::ToPage;  // handed back, on its way through the window
    if (page_.known_unresponsive && page_.known_unresponsive()) {
        run();
        return KeyRoute::Handled;
    }
    if (presses_.size() == kRemembered) {
        if (presses_.front().deadline) delays_.cancel(presses_.front().deadline);
        presses_.pop_front();
    }
    presses_.push_back(Press{stamp, std::move(run)});
    presses_.back().deadline = delays_.post_after(kTurn, [alive = alive_, stamp] {
        if (alive->turns) alive->turns->turn_over(stamp);
    });
    page_.probe([alive = alive_, stamp] {
        if (alive->turns) alive->turns->answered(stamp);
    });
    return KeyRoute::ToPage;
}

// The page's process has seen the key: it keeps its say, handing the key back or not.
void PageKeyTurns::answered(std::uint64_t stamp) {
    if (Press* p = find(stamp); p && p->deadline) delays_.cancel(std::exchange(p->deadline, 0));
}

// No answer within the turn: the item runs, and a late hand-back finds it spent.
void PageKeyTurns::turn_over(std::uint64_t stamp) {
    Press* p = find(stamp);
    if (!p) return;
    p->deadline = 0;
    std::function<void()> item = std::move(p->run);
    p->run = nullptr;
    if (item) item();
}

}  // namespace vantoro
