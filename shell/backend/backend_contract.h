#pragma once
// What a native back end is, in one place: the interfaces it implements, the core calls it
// makes, and on which thread. A back end decides nothing: it turns each native event into
// one call of the core and each request of the core into native calls. Everything below
// happens on the main thread unless it says otherwise.
//
// It implements
//   Backend       construct (application object, menu, termination signals) then run the
//                 native loop until it ends; the exit status comes from the Lifecycle.
//                 remove_left_downloads runs on a thread of its own beside both.
//   Platform      the display that holds the menu bar; a window and its web view made from a
//                 WindowPlan (with its WebViewSettings), nothing decided on the way; destroy
//                 it; end its page processes; stop the loop.
//   WebViewPort   one per web view, for its WebViewController: evaluate a script, reload,
//                 later work, delayed work (DelayPort), probe and end the page's process.
//
// It calls
//   Lifecycle     once per batch of native events: begin_event before it and
//                 events_cleared after it (the GTK back end wraps both around each event;
//                 the macOS one has run-loop observers). Between them, one call per event:
//                 ready when launching has finished, close_requested and destroyed per
//                 window, reopen or launched_again, opened_urls, terminate for Quit and the
//                 system's requests to end. After the loop, exit, then end_process_work.
//   WebViewController
//                 one call per engine callback of its web view: documents and loads,
//                 navigation and responses, the ipc requests (ipc_head and ipc_body, or
//                 ipc_request when the body is read at once) and posted messages, drags,
//                 the extra mouse buttons, key equivalents (route_key_equivalent), the
//                 appearance and the content process ending.
//   process_downloads
//                 the engine's download begun, finished and failed.
//   AppSchemeHandler
//                 each app-scheme request; its answer may come from a worker thread, and
//                 a back end hands it to the engine on the main thread.
//
// Every answer of a URL scheme is one SchemeAnswer, delivered through LiveRequests once
// and only while the request is live; an ipc body is pulled into an IpcBody until that
// says stop.
#include "bridge/ipc_request.h"
#include "shell/app/lifecycle.h"
#include "shell/app/platform.h"
#include "shell/app/shell.h"
#include "shell/app/startup.h"
#include "shell/scheme/app_scheme_handler.h"
#include "shell/scheme/live_requests.h"
#include "shell/webview/delay_port.h"
#include "shell/webview/download_session.h"
#include "shell/webview/webview_controller.h"
#include "shell/window/window_geometry.h"
