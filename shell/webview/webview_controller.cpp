/*
 * Joins one web view's page to the shell: every input, whether a posted message, an IPC request, a
 * drag, a mouse button or a page-load report, enters here and leaves as a script, a scheme answer
 * or a port call. Calls from the page are checked, parsed, then dispatched, and their answers come
 * back through a sink tied to the document that asked. Answers, bridge events and button scripts
 * all pass through one script queue, which holds them until the first commit. Work that finishes
 * later carries a shared `alive_` record instead of the controller, so it can outlast it.
 */
#include "shell/webview/webview_controller.h"

#include <utility>

#include "shell/webview/held_buttons.h"

namespace vantoro {

// The callbacks given to the script queue and the crash handling capture this object, and those
// given to the key turns capture the port by reference, so the port has to stay valid for as long
// as they can be called.
WebViewController::WebViewController(WebViewPort& port, Setup setup)
    : port_(port),
      bridge_(setup.bridge),
      target_(std::move(setup.target)),
      places_{std::move(setup.to_main), nullptr},
      alive_(std::make_shared<Alive>(Alive{this})),
      scripts_([this](const std::string& script) { port_.evaluate(script); }),
      navigation_(builtin_navigation_chain()),
      background_(setup.theme),
      now_(std::move(setup.now)),
      keys_(port.delays(), {[&port] { return port.process_unresponsive(); },
                            [&port](std::function<void()> answered) { port.probe(std::move(answered)); }}),
      crashes_(
          port.delays(),
          [this] {
              // Asked again at reload time, since the end of the process may have been requested
              // after the reload was arranged.
              if (!ending_) port_.reload();
          },
          [this] { return now_(); }) {}

// Tasks still waiting share the record and find null in it, so each drops its work instead of
// reaching a destroyed controller.
WebViewController::~WebViewController() { alive_->controller = nullptr; }

// ---- scripts and answers ----

void WebViewController::evaluate(std::string script) { scripts_.evaluate(std::move(script)); }

// Only the add that reports `First` posts a flush; answers added before that flush runs are taken
// along by it, so three in one turn cost one posted task.
void WebViewController::answer(PageAnswers::Document document, PageAnswer script) {
    if (answers_.add(document, std::move(script)) != PageAnswers::Added::First) return;
    // The flush runs after what this loop turn still has to dispatch, so that answers
    // finishing in the same turn reach the page as one evaluation.
    port_.later([alive = alive_] {
        if (alive->controller) alive->controller->flush_answers();
    });
}

// Goes through the script queue, not straight to the port, so an answer ready before the first
// commit waits its turn behind earlier scripts.
void WebViewController::flush_answers() {
    for (std::string& script : answers_.take()) scripts_.evaluate(std::move(script));
}

// The sink copies `to_main` and the record, so calling it touches no member of the controller; the
// pointer is looked at only inside the task given to `to_main`.
std::function<void(PageAnswer)> WebViewController::answer_sink(PageAnswers::Document document) {
    return [alive = alive_, to_main = places_.to_main, document](PageAnswer script) {
        to_main([alive, document, script = std::move(script)]() mutable {
            if (alive->controller) alive->controller->answer(document, std::move(script));
        });
    };
}

// ---- calls from the page ----

void WebViewController::message_posted(PostingFrame frame, std::string frame_url, PageAnswers::Document document,
                                       std::size_t size, std::function<ParsedPostedCall()> parse) {
    // Refused frames stop here, before any parsing is paid for.
    if (!accept_post(frame)) return;
    parse_then<ParsedPostedCall>(
        size, places_, std::move(parse),
        [alive = alive_, frame, frame_url = std::move(frame_url), document](ParsedPostedCall parsed) {
            WebViewController* self = alive->controller;
            if (!self) return;  // the page went away while its message was read
            dispatch_posted_message(std::move(parsed), frame_url, self->target_, self->bridge_.dispatcher(),
                                    self->answer_sink(document), frame);
        });
}

IpcHeadCheck WebViewController::ipc_head(const IpcRequest& head, bool web_view_present) {
    return check_ipc_head(head, web_view_present, bridge_.dispatcher());
}

void WebViewController::ipc_body(IpcCallHead head, IpcBody body, std::function<void(SchemeAnswer)> send) {
    // An oversized body is answered at once and never joined or parsed.
    if (body.over_cap()) return send(ipc_body_too_large());
    // Read before the pieces are moved out below, as the size is still needed for `parse_then`.
    const std::size_t size = body.size();
    // Head and pieces sit behind shared pointers so that copying the parse step copies neither.
    // The step moves out of both, so it may run only once.
    auto shared_head = std::make_shared<IpcCallHead>(std::move(head));
    auto shared_pieces = std::make_shared<std::vector<std::string>>(std::move(body.pieces()));
    parse_then<ParsedIpcCall>(
        size, places_,
        [shared_head, shared_pieces] {
            // Joined where it is parsed: no main-loop turn copies a large body.
            return parse_ipc_call(std::move(*shared_head), join_pieces(*shared_pieces));
        },
        [alive = alive_, send = std::move(send)](ParsedIpcCall parsed) {
            WebViewController* self = alive->controller;
            if (!self) return;  // the page went away while its body was parsed
            dispatch_ipc_request(std::move(parsed), self->target_, self->bridge_.dispatcher(), send);
        });
}

void WebViewController::ipc_request(const IpcRequest& head, bool web_view_present,
                                    const std::function<void(IpcBody&)>& read_body,
                                    std::function<void(SchemeAnswer)> send) {
    IpcHeadCheck checked = ipc_head(head, web_view_present);
    // A head that already has its answer ends the request before `read_body` is called. Without a
    // reader the body stays empty and is dispatched as such.
    if (SchemeAnswer* answer = std::get_if<SchemeAnswer>(&checked)) return send(std::move(*answer));
    IpcBody body;
    if (read_body) read_body(body);
    ipc_body(std::get<IpcCallHead>(std::move(checked)), std::move(body), std::move(send));
}

// ---- shell events ----

void WebViewController::emit(ShellEvent event) {
    // Platform events reach the window on a later turn of the loop, as the platform posts them.
    port_.later([alive = alive_, event = std::move(event)] {
        if (alive->controller) alive->controller->deliver(event);
    });
}

// Posts one task per event, in list order, so a drag's enter is queued ahead of the drop that
// follows it.
void WebViewController::emit_all(std::vector<ShellEvent> events) {
    for (ShellEvent& event : events) emit(std::move(event));
}

// A sink, when set, takes the event instead of the bridge. Otherwise the script is filed under the
// document current at delivery, not the one shown when the event was emitted.
void WebViewController::deliver(const ShellEvent& event) {
    if (sink_) return sink_->emit_to(target_.window_label, event);
    // Nothing is evaluated unless the page registered a listener through the bridge.
    if (std::optional<std::string> script = bridge_.events().emit_event(target_.webview_label, event.name, event.payload))
        answer(answers_.document(), std::move(*script));
}

void WebViewController::appearance_changed(bool dark) {
    if (std::optional<ShellEvent> event = appearance_.update(dark)) emit(std::move(*event));
}

// ---- file drags ----

void WebViewController::drag_entered(DragPosition position, std::optional<std::vector<std::string>> paths) {
    emit_all(drag_.entered(position, std::move(paths)));
}
void WebViewController::drag_files_arrived(std::vector<std::string> paths) {
    emit_all(drag_.files_arrived(std::move(paths)));
}
void WebViewController::drag_moved(DragPosition position) { emit_all(drag_.moved(position)); }
void WebViewController::drag_dropped(DragPosition position, std::vector<std::string> paths) {
    emit_all(drag_.dropped(position, std::move(paths)));
}
void WebViewController::drag_left() { emit_all(drag_.left()); }

// ---- mouse ----

bool WebViewController::button(const PlatformButton& in) {
    // False tells the caller that this is not an extra button and nothing was sent to the page.
    const std::optional<int> dom = extra_button_for(in.button, in.back, in.forward);
    if (!dom) return false;
    const bool pressed = in.event.pressed;
    const unsigned bit = *dom == kBackButton ? (1u << 3) : (1u << 4);
    // Kept across calls so that an extra button counts as held even if the platform's mask leaves
    // it out. With back down (8), pressing forward gives 8 | 16 = 24; releasing back then leaves
    // 16.
    extra_held_ = pressed ? (extra_held_ | bit) : (extra_held_ & ~bit);
    ExtraButtonEvent e = in.event;
    e.button = *dom;
    e.buttons = held_buttons(in.held | extra_held_, *dom, pressed);
    scripts_.evaluate(extra_button_script(e));
    return true;
}

// ---- navigation and loads ----

NavigationDecision WebViewController::navigation_action(std::string_view url, bool marked_as_download,
                                                        bool downloads_supported) const {
    return decide_navigation_action(navigation_, url, marked_as_download, downloads_supported);
}

NavigationDecision WebViewController::response(bool engine_can_show_type) const {
    return decide_response(engine_can_show_type);
}

std::optional<Rgba> WebViewController::document_committed(std::string_view url) {
    // The answers switch documents before the queue is released, and the started hooks run before
    // any held script does.
    answers_.document_changed();
    report_page_load(page_load_hooks_, PageLoadEvent::Started, url);
    scripts_.navigation_committed();
    return background_.document_committed();
}

void WebViewController::load_finished(std::string_view url) {
    report_page_load(page_load_hooks_, PageLoadEvent::Finished, url);
}

void WebViewController::content_process_ended() {
    // An end the shell asked for is not treated as a crash, so it leads to no reload.
    if (!ending_) crashes_.content_process_ended();
}

void WebViewController::end_content_process() {
    // The flag is set before the port is called, so an end reported during that call is already
    // expected; a second request does nothing.
    if (std::exchange(ending_, true)) return;
    port_.end_content_process();
}

// With no web view focused there is no page to ask, so the item runs at once. Since it may destroy
// the focused controller, nothing here touches that pointer after handing the key over.
KeyRoute route_key_equivalent(WebViewController* focused, std::uint64_t stamp, std::function<void()> run_item) {
    if (focused) return focused->key_equivalent(stamp, std::move(run_item));
    run_item();
    return KeyRoute::Handled;
}

}  // namespace vantoro
