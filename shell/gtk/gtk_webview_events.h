#pragma once
// What other GTK concerns reach of the web view's event hooks.
#include <webkit/webkit.h>

#include <functional>

#include "shell/crash_reload.h"
#include "shell/shell_event.h"
#include "shell/early_scripts.h"

namespace vantoro::gtk {

// Scripts the shell wants run in the page; held until the first navigation commits.
// Null before install_webview_events has run on this web view.
EarlyScriptQueue* early_script_queue(WebKitWebView* webview);

// Redirects the shell events (drag and drop) of this web view, which otherwise go to the
// bridge's event channel; null restores that.
void set_shell_event_sink(WebKitWebView* webview, ShellEventSink* sink);

// Replaces the clock that the crash back-off of this web view reads; none restores the
// steady clock.
void set_crash_reload_clock(WebKitWebView* webview, std::function<CrashClock::time_point()> now);

}  // namespace vantoro::gtk
