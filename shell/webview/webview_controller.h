#pragma once
// Everything the shell does for one web view, in the order it does it: scripts held until
// the first document, bridge answers batched per loop turn for the document that asked,
// the ipc and message call sequences, shell events into the page, file drags, the extra
// mouse buttons, page loads and crash reloads. A back end translates the engine's
// callbacks into these calls and implements the port; nothing here knows the platform.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/script_batch.h"
#include "bridge/bridge.h"
#include "bridge/ipc_request.h"
#include "bridge/message_endpoint.h"
#include "bridge/request_work.h"
#include "shell/window/appearance.h"
#include "shell/webview/crash_reload.h"
#include "shell/webview/delay_port.h"
#include "shell/webview/drag.h"
#include "shell/webview/early_scripts.h"
#include "shell/webview/key_equivalents.h"
#include "shell/webview/mouse_buttons.h"
#include "shell/webview/navigation.h"
#include "shell/webview/shell_event.h"
#include "shell/webview/theme_event.h"
#include "shell/window/window_definition.h"

namespace vantoro {

// What the controller asks of the platform's web view. Main thread only.
class WebViewPort {
public:
    virtual ~WebViewPort() = default;
    // Runs a script in the page's main frame now.
    virtual void evaluate(const std::string& script) = 0;
    virtual void reload() = 0;
    virtual DelayPort& delays() = 0;
    // Runs a job on a later turn of the main loop, after the events already queued.
    virtual void later(std::function<void()> job) = 0;
    // Whether the engine says that the page's process has stopped answering; false where
    // the platform cannot tell.
    virtual bool process_unresponsive() = 0;
    // Runs a script that does nothing; `answered` runs on the main loop once the page's
    // process has run it, never if it does not.
    virtual void probe(std::function<void()> answered) = 0;
    // Ends the page's content process now, whatever its page is doing.
    virtual void end_content_process() = 0;
};

// One press or release of a mouse button, as the platform reports it.
struct PlatformButton {
    unsigned button = 0;             // the platform's number
    unsigned back = 0, forward = 0;  // the platform's numbers of the two extra buttons
    // Bit n while button n is held (0 left, 1 right, 2 middle, 3 back, 4 forward); the
    // extra buttons' bits may be missing where the platform does not report them.
    std::uint64_t held = 0;
    // The page's event: press or release, clicks, modifiers and positions (points from the
    // web view's top-left corner and from the top of the screen). Its button and held
    // buttons are the controller's to fill in.
    ExtraButtonEvent event;
};

class WebViewController {
public:
    struct Setup {
        Bridge& bridge;
        DispatchTarget target;
        std::optional<Theme> theme;
        // Runs a job on the main thread, at once when called there; callable from any
        // thread and kept by jobs after the controller is gone.
        std::function<void(std::function<void()>)> to_main;
        CrashReloader::Now now = CrashClock::now;
    };

    WebViewController(WebViewPort& port, Setup setup);
    ~WebViewController();
    WebViewController(const WebViewController&) = delete;
    WebViewController& operator=(const WebViewController&) = delete;

    // ---- scripts and answers ----
    // Runs a script of the shell's in the page; held until the first document commits.
    void evaluate(std::string script);
    // The document the page shows now: the one a call arriving now belongs to.
    PageAnswers::Document document() const { return answers_.document(); }
    // Queues an answer or a script for that document; answers of one loop turn go as one
    // evaluation, and nothing reaches a later document. Main thread.
    void answer(PageAnswers::Document document, PageAnswer script);
    // The same from any thread, for as long as anything holds it.
    std::function<void(PageAnswer script)> answer_sink(PageAnswers::Document document);

    // ---- calls from the page ----
    // A message of `size` bytes posted by a frame of `document` (the one shown when it
    // arrived); parse() is pure and may run on a worker.
    void message_posted(PostingFrame frame, std::string frame_url, PageAnswers::Document document, std::size_t size,
                        std::function<ParsedPostedCall()> parse);
    // An ipc request, step by step: its head (`web_view_present` is false once the web
    // view is gone) gives an answer to send now, or the head of a call whose body the back
    // end then reads into an IpcBody, until that says stop, and hands over. send is called
    // once, from any thread, or dropped unanswered when the web view went away.
    IpcHeadCheck ipc_head(const IpcRequest& head, bool web_view_present);
    void ipc_body(IpcCallHead head, IpcBody body, std::function<void(SchemeAnswer)> send);
    // The same steps for a back end that reads the whole body where it is: read_body fills
    // the body, and runs only once the head has passed.
    void ipc_request(const IpcRequest& head, bool web_view_present, const std::function<void(IpcBody&)>& read_body,
                     std::function<void(SchemeAnswer)> send);

    // ---- shell events ----
    // Hands an event to the window's pages on a later loop turn.
    void emit(ShellEvent event);
    // Replaces where the events go (tests); null restores the page's bridge listeners.
    void set_event_sink(ShellEventSink* sink) { sink_ = sink; }
    // The effective appearance, whenever the platform says it may have changed.
    void appearance_changed(bool dark);

    // ---- file drags ----
    void drag_entered(DragPosition position, std::optional<std::vector<std::string>> paths);
    void drag_files_arrived(std::vector<std::string> paths);
    void drag_moved(DragPosition position);
    void drag_dropped(DragPosition position, std::vector<std::string> paths);
    void drag_left();

    // ---- mouse ----
    // False when the button is not one of the extra two: it belongs to the web view.
    bool button(const PlatformButton& event);

    // ---- menu key equivalents ----
    // A key equivalent of a menu item while this web view has the focus, and the same
    // key as the engine hands it back (PageKeyTurns).
    KeyRoute key_equivalent(std::uint64_t stamp, std::function<void()> run_item) {
        return keys_.pressed(stamp, std::move(run_item));
    }
    bool key_handed_back(std::uint64_t stamp) { return keys_.handed_back(stamp); }

    // ---- navigation and loads ----
    NavigationDecision navigation_action(std::string_view url, bool marked_as_download, bool downloads_supported) const;
    NavigationDecision response(bool engine_can_show_type) const;
    // The web view's background before any document, if the theme sets one.
    std::optional<Rgba> initial_background() const { return background_.initial(); }
    // A document committed in the main frame; a background to set, if any.
    std::optional<Rgba> document_committed(std::string_view url);
    void load_finished(std::string_view url);
    void content_process_ended();
    // The shell is ending: the page's content process goes now, even a stuck one, and
    // its end is not a crash to reload from.
    void end_content_process();
    // Replaces the clock the crash back-off reads (tests).
    void set_clock(CrashReloader::Now now) { now_ = std::move(now); }
    bool reload_pending() const { return crashes_.reload_pending(); }

private:
    struct Alive {
        WebViewController* controller;
    };
    void deliver(const ShellEvent& event);
    void flush_answers();
    void emit_all(std::vector<ShellEvent> events);

    WebViewPort& port_;
    Bridge& bridge_;
    DispatchTarget target_;
    WorkPlaces places_;
    std::shared_ptr<Alive> alive_;
    EarlyScriptQueue scripts_;
    PageAnswers answers_;
    ShellEventSink* sink_ = nullptr;
    AppearanceTracker appearance_;
    DragSession drag_;
    unsigned extra_held_ = 0;  // platform bits 3 and 4, as this view saw them
    NavigationChain navigation_;
    std::vector<PageLoadHook> page_load_hooks_;  // none of the built-in groups watches loads
    ViewBackground background_;
    CrashReloader::Now now_;
    bool ending_ = false;
    PageKeyTurns keys_;
    CrashReloader crashes_;  // last: a waiting reload is cancelled first
};

// Where a key equivalent goes: to the focused web view's page first; with the focus
// outside every web view (null) the item runs at once.
KeyRoute route_key_equivalent(WebViewController* focused, std::uint64_t stamp, std::function<void()> run_item);

}  // namespace vantoro
