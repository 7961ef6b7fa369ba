#pragma once
// A menu key equivalent pressed while a web view has the focus. As on macOS the page sees
// it first and may cancel it, and the item runs only when the engine hands the key back;
// but a page whose process has stopped answering never hands anything back, so it gets
// a bounded turn: Quit and Close stay the user's.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "shell/webview/delay_port.h"

namespace vantoro {

enum class KeyRoute {
    ToPage,   // the platform passes the key on to the web view
    Handled,  // the item ran now, or ran before, or the key is spent: the key stops here
};

class PageKeyTurns {
public:
    // How long a press waits for the page's process to show that it answers.
    static constexpr std::chrono::milliseconds kTurn{1000};
    // Presses remembered for their hand-back; older ones are forgotten first.
    static constexpr std::size_t kRemembered = 64;

    struct Page {
        // True when the engine already says the page's process has stopped answering.
        std::function<bool()> known_unresponsive;
        // Runs a script that does nothing; `answered` is called if the page's process ran
        // it, which it does only after the keys sent before it.
        std::function<void(std::function<void()> answered)> probe;
    };

    PageKeyTurns(DelayPort& delays, Page page);
    ~PageKeyTurns();
    PageKeyTurns(const PageKeyTurns&) = delete;
    PageKeyTurns& operator=(const PageKeyTurns&) = delete;

    // A key equivalent reached the focused web view. `stamp` names the key event; the
    // engine hands an unhandled key back as the same event, which this call lets pass
    // on to the web view again. `run` may end the web view and this object.
    KeyRoute pressed(std::uint64_t stamp, std::function<void()> run);
    // The web view let a key pass, handing it back: true when it was a press of ours,
    // whose item runs now unless it has run already.
    bool handed_back(std::uint64_t stamp);

private:
    struct Press {
        std::uint64_t stamp;
        std::function<void()> run;  // empty once it ran
        DelayPort::TaskId deadline = 0;
    };
    struct Alive {
        PageKeyTurns* turns;
    };
    Press* find(std::uint64_t stamp);
    void answered(std::uint64_t stamp);
    void turn_over(std::uint64_t stamp);

    DelayPort& delays_;
    Page page_;
    std::deque<Press> presses_;
    std::shared_ptr<Alive> alive_;
};

}  // namespace vantoro
