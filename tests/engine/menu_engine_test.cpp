/*
 * Checks the shell's menu bar, its key equivalents and its shutdown by driving a real window. Each
 * test serves a page from the test process and passes a body to run_engine, which runs it in the
 * forked shell. Menu items are looked up by label in the rendered menu model and activated through
 * the application's action group, while keys are sent by xdotool through a private X server.
 * Effects arrive later through the main loop, so bodies wait for them with wait_until. Bodies work
 * on the child's copy of the test's variables, so changes made there do not reach the code after
 * run_engine.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/harness.h"

// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <gdk/x11/gdkx.h>

namespace vantoro::test {
namespace {

EngineOptions page_at(const std::string& url, bool close_after_body = true) {
    EngineOptions o;
    o.start_url = url;
    o.close_after_body = close_after_body;
    o.private_display = true;  // real key presses go to this run's window only
    return o;
}

const char* kPage =
    "<!doctype html><title>page</title><p id=a>first words</p><p id=b>second words</p>"
    "<textarea id=t></textarea>";

// A missing attribute and one that is not a string both give an empty string, so an item without
// an accelerator reads as "".
std::string string_attribute(GMenuModel* model, int i, const char* name) {
    gchar* value = nullptr;
    if (!g_menu_model_get_item_attribute(model, i, name, "s", &value)) return {};
    std::string out(value);
    g_free(value);
    return out;
}

// Top-level labels, left to right.
std::vector<std::string> bar_labels(GMenuModel* bar) {
    std::vector<std::string> out;
    for (int i = 0; i < g_menu_model_get_n_items(bar); ++i) out.push_back(string_attribute(bar, i, "label"));
    return out;
}

// The labels and actions of a submenu's items, sections flattened.
std::vector<std::pair<std::string, std::string>> items_of(GMenuModel* submenu) {
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < g_menu_model_get_n_items(submenu); ++i) {
        // Links come back with a reference of their own, hence the unref after the recursion. A
        // section's items are added where the section stands, which keeps the order the user sees.
        if (GMenuModel* section = g_menu_model_get_item_link(submenu, i, G_MENU_LINK_SECTION)) {
            for (auto& item : items_of(section)) out.push_back(item);
            g_object_unref(section);
        } else {
            out.emplace_back(string_attribute(submenu, i, "label"), string_attribute(submenu, i, "action"));
        }
    }
    return out;
}

// The caller owns a reference to the returned submenu and must release it. The result is null when
// no label matches, so callers that accept a missing submenu check for that.
GMenuModel* submenu_at(GMenuModel* bar, const std::string& label) {
    for (int i = 0; i < g_menu_model_get_n_items(bar); ++i)
        if (string_attribute(bar, i, "label") == label) return g_menu_model_get_item_link(bar, i, G_MENU_LINK_SUBMENU);
    return nullptr;
}

// The action ("app.<id>") behind Submenu > Item in the rendered menu bar.
std::string action_for(Engine& e, const std::string& submenu, const std::string& item) {
    GMenuModel* sub = submenu_at(gtk_application_get_menubar(e.backend().application()), submenu);
    if (!sub) return {};
    std::string action;
    // Labels are compared as stored, with the mnemonic underscore: "C_lose Window" matches and
    // "Close Window" does not.
    for (auto& [label, name] : items_of(sub))
        if (label == item) action = name;
    g_object_unref(sub);
    return action;
}

// The accelerator the menu shows beside Submenu > Item.
std::string accel_shown_for(Engine& e, const std::string& submenu, const std::string& item) {
    GMenuModel* bar = gtk_application_get_menubar(e.backend().application());
    GMenuModel* sub = submenu_at(bar, submenu);
    std::string accel;
    // A std::function, because the lambda has to call itself for nested sections. It looks at the
    // "accel" attribute, which is what the menu displays, and not at GTK's table of application
    // accelerators.
    std::function<void(GMenuModel*)> walk = [&](GMenuModel* m) {
        for (int i = 0; i < g_menu_model_get_n_items(m); ++i) {
            if (GMenuModel* section = g_menu_model_get_item_link(m, i, G_MENU_LINK_SECTION)) {
                walk(section);
                g_object_unref(section);
            } else if (string_attribute(m, i, "label") == item) {
                accel = string_attribute(m, i, "accel");
            }
        }
    };
    if (sub) {
        walk(sub);
        g_object_unref(sub);
    }
    return accel;
}

// Chooses a menu item as a click would, through the application's own action group.
void choose(Engine& e, const std::string& submenu, const std::string& item) {
    const std::string action = action_for(e, submenu, item);
    // An item that was not found gives an empty action and fails here, before the prefix is
    // skipped below: "app.copy" is activated as "copy". The assertion only leaves choose, so the
    // calling body goes on.
    ASSERT_EQ(action.rfind("app.", 0), 0u) << submenu << " > " << item;
    g_action_group_activate_action(G_ACTION_GROUP(e.backend().application()), action.c_str() + 4, nullptr);
}

// Real key presses through the X server (XTEST) into the focused main window.
void press(Engine& e, const char* keys) {
    // xdotool needs the X window id, which only an X11 surface has, so a run on Wayland stops
    // here.
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(e.window()));
    ASSERT_TRUE(GDK_IS_X11_SURFACE(surface)) << "engine tests need the X11 back end";
    const std::string xid = std::to_string(gdk_x11_surface_get_xid(surface));
    // The window is focused first, because a private display without a window manager has nobody
    // else to give it the keyboard focus. --clearmodifiers keeps modifiers that are already held
    // from changing the combination.
    const char* argv[] = {"xdotool", "windowfocus", "--sync", xid.c_str(), "key", "--clearmodifiers", keys, nullptr};
    gint status = -1;
    GError* error = nullptr;
    // Blocks without running the shell's main loop, so the key takes effect only once the body
    // waits again. Success here means that xdotool was started; its own exit status is checked
    // afterwards.
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                             nullptr, nullptr, &status, &error))
        << (error ? error->message : "");
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << "xdotool failed";
}

// Every lifecycle event kind the shell raised (and window event kinds) from now on.
struct Recorder {
    // Kept as a pointer of its own because the destructor often runs after the window is gone,
    // when e.shell() would go through a null host.
    Lifecycle* lifecycle;
    std::vector<LifecycleEventKind> kinds;
    int close_requests = 0;
    explicit Recorder(Engine& e) : lifecycle(e.shell().lifecycle) {
        // The observer holds this, so the recorder must stay where it is and has to unregister
        // itself before it goes. That is why it cannot be copied. Events raised before its
        // construction are not in the record.
        e.shell().lifecycle->set_observer([this](const LifecycleEvent& ev) {
            kinds.push_back(ev.kind);
            if (ev.kind == LifecycleEventKind::WindowEvent && ev.window_event == WindowEventKind::CloseRequested)
                ++close_requests;
        });
    }
    ~Recorder() { lifecycle->set_observer(nullptr); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
};

// Turns GDK's asynchronous read into a plain call by running the main loop until the callback has
// set done. A clipboard without text gives an empty string.
std::string clipboard_text(Engine& e) {
    struct Read {
        bool done = false;
        std::string text;
    } read;
    gdk_clipboard_read_text_async(
        gdk_display_get_clipboard(gdk_display_get_default()), nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
            auto* r = static_cast<Read*>(data);
            if (char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), res, nullptr)) {
                r->text = text;
                g_free(text);
            }
            r->done = true;
        },
        &read);
    e.wait_until([&] { return read.done; }, 5);
    return read.text;
}

// The page fills the clipboard some time after the key or menu choice, so the text is read again
// and again until it matches or 5 seconds pass.
bool clipboard_becomes(Engine& e, const std::string& want) {
    return e.wait_until([&] { return clipboard_text(e) == want; }, 5);
}

// Compares the menu with a fixed table, row by row: each item must exist, show the expected
// accelerator and have no application accelerator registered for its action.
TEST(MenuBar, shows_the_default_menu_with_linux_accelerators) {
    HttpServer server;
    server.html("/", kPage);
    EngineRun run = run_engine(page_at(server.url("/")), [&](Engine& e) {
        GtkApplication* app = e.backend().application();
        GMenuModel* bar = gtk_application_get_menubar(app);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(gtk_application_window_get_show_menubar(GTK_APPLICATION_WINDOW(e.window())));
        EXPECT_EQ(bar_labels(bar), (std::vector<std::string>{"Vantoro", "File", "Edit", "View", "Window", "Help"}));

        struct Row {
            std::string submenu, item;
            std::vector<std::string> accels;
        };
        const std::vector<Row> rows = {
            {"Vantoro", "About Vantoro", {}},          {"Vantoro", "Hide Vantoro", {"<Control>h"}},
            {"Vantoro", "Quit Vantoro", {"<Control>q"}}, {"File", "C_lose Window", {"<Control>w"}},
            {"Edit", "Undo", {"<Control>z"}},            {"Edit", "Redo", {"<Control><Shift>z"}},
            {"Edit", "Cu_t", {"<Control>x"}},            {"Edit", "_Copy", {"<Control>c"}},
            {"Edit", "_Paste", {"<Control>v"}},          {"Edit", "Select _All", {"<Control>a"}},
            {"View", "Toggle Full Screen", {"F11"}},     {"Window", "_Minimize", {"<Control>m"}},
            {"Window", "Zoom", {}},                      {"Window", "C_lose Window", {"<Control>w"}},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.submenu + " > " + row.item);
            const std::string action = action_for(e, row.submenu, row.item);
            ASSERT_FALSE(action.empty());
            const std::string shown = accel_shown_for(e, row.submenu, row.item);
            // An item that shows no accelerator becomes an empty list here, to match the {} in its
            // row.
            EXPECT_EQ(shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{shown}, row.accels);
            // Not application accelerators, which GTK runs before the page sees the key.
            gchar** accels = gtk_application_get_accels_for_action(app, action.c_str());
            // GTK returns a NULL-terminated array and not a null pointer, so a first entry of NULL
            // means that nothing is registered.
            EXPECT_EQ(accels[0], nullptr);
            g_strfreev(accels);
        }
        GMenuModel* app_menu = submenu_at(bar, "Vantoro");
        // The three are the About, Hide and Quit items from the rows above.
        EXPECT_EQ(items_of(app_menu).size(), 3u);  // no Services, no Hide Others
        g_object_unref(app_menu);
        GMenuModel* help = submenu_at(bar, "Help");
        EXPECT_TRUE(items_of(help).empty());
        g_object_unref(help);
    });
    EXPECT_EQ(run.exit_code, 0);
}

// Runs the shell twice, once for each way of closing. close_after_body is off, so the window
// closes only if the menu item or the key does it.
TEST(MenuBar, close_window_from_the_menu_and_from_ctrl_w_follows_the_close_path) {
    HttpServer server;
    server.html("/", kPage);
    for (const bool by_key : {false, true}) {
        SCOPED_TRACE(by_key ? "Ctrl+W" : "File > Close Window");
        EngineRun run = run_engine(page_at(server.url("/"), false), [&](Engine& e) {
            Recorder rec(e);
            if (by_key)
                press(e, "ctrl+w");
            else
                choose(e, "File", "C_lose Window");
            EXPECT_TRUE(e.wait_until([&] { return !e.window_open(); }));
            // Exactly one: none would mean that the window went away without being asked, two that
            // a single choice was handled twice.
            EXPECT_EQ(rec.close_requests, 1);
        });
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_FALSE(run.timed_out);
    }
}

// Tells quitting from closing: the shell must end with Exit as the only lifecycle event recorded,
// so no window event may come before it.
TEST(MenuBar, ctrl_q_terminates_with_status_zero_and_no_close_request) {
    HttpServer server;
    server.html("/", kPage);
    EngineRun run = run_engine(page_at(server.url("/"), false), [&](Engine& e) {
        Recorder rec(e);
        press(e, "ctrl+q");
        EXPECT_TRUE(e.wait_until([&] { return e.shell().lifecycle->exited(); }));
        EXPECT_EQ(rec.close_requests, 0);
        EXPECT_EQ(rec.kinds, (std::vector<LifecycleEventKind>{LifecycleEventKind::Exit}));
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.timed_out);
}

// Follows one text through the system clipboard: from the page by menu and by key, then back into
// a text area. The body selects text by script because copying acts on the page's current
// selection.
TEST(MenuBar, copy_puts_the_page_selection_on_the_clipboard) {
    HttpServer server;
    server.html("/", kPage);
    EngineRun run = run_engine(page_at(server.url("/")), [&](Engine& e) {
        e.js("getSelection().selectAllChildren(document.getElementById('a'))");
        choose(e, "Edit", "_Copy");
        EXPECT_TRUE(clipboard_becomes(e, "first words")) << clipboard_text(e);

        // A different paragraph from the first round, so text left over from the menu's copy
        // cannot make the key's copy pass.
        e.js("getSelection().selectAllChildren(document.getElementById('b'))");
        press(e, "ctrl+c");
        EXPECT_TRUE(clipboard_becomes(e, "second words")) << clipboard_text(e);

        // Paste and Undo reach the focused editable element of the page.
        e.js("document.getElementById('t').focus()");
        choose(e, "Edit", "_Paste");
        // The page reaches the text area as t, since browsers expose elements with an id as global
        // names. The paste arrives later, so the value is polled.
        EXPECT_TRUE(e.wait_until([&] { return e.js("return t.value") == "second words"; }));
        choose(e, "Edit", "Undo");
        EXPECT_TRUE(e.wait_until([&] { return e.js("return t.value") == ""; }));
    });
    EXPECT_EQ(run.exit_code, 0);
}

// The page records every keydown and cancels it while window.cancel is true.
const char* kKeyPage =
    "<!doctype html><title>keys</title><p id=a>first words</p><p id=b>second words</p>"
    "<script>window.keys = []; window.cancel = false;"
    "addEventListener('keydown', (ev) => {"
    "  if (ev.key === 'Control' || ev.key === 'Shift') return;"
    "  keys.push((ev.ctrlKey ? 'ctrl+' : '') + (ev.shiftKey ? 'shift+' : '') + ev.key.toLowerCase());"
    "  if (cancel) ev.preventDefault();"
    "});</script>";

// A window without a surface yet counts as not minimised.
bool minimised(GtkWindow* window) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    return surface && (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED);
}

// One body covers both halves of the rule. First the page cancels every key and nothing in the
// shell may happen; then it lets them through and the same shortcuts must work. The second half
// also shows that the first did not pass merely because the keys were dead.
TEST(MenuBar, key_equivalents_reach_the_page_first_and_a_cancelled_one_does_nothing) {
    HttpServer server;
    server.html("/", kKeyPage);
    EngineRun run = run_engine(page_at(server.url("/"), false), [&](Engine& e) {
        Recorder rec(e);
        // Cancelled by the page: no copy, no close, no minimise, no quit.
        e.js("cancel = true; getSelection().selectAllChildren(document.getElementById('a'))");
        // Each entry serves both as the xdotool argument and as the text the page records. For
        // "ctrl+shift+z" the page joins "ctrl+", "shift+" and the lower-cased key.
        const std::vector<std::string> keys = {"ctrl+a", "ctrl+c", "ctrl+x", "ctrl+v", "ctrl+z", "ctrl+shift+z",
                                               "ctrl+h", "ctrl+m", "ctrl+w", "ctrl+q"};
        for (const std::string& k : keys) press(e, k.c_str());
        // Waits until all ten presses have arrived, so the order check below and the checks that
        // nothing happened do not run too early.
        EXPECT_TRUE(e.wait_until([&] { return e.js("return keys.length") == keys.size(); }, 5));
        EXPECT_EQ(e.js("return keys"), nlohmann::json(keys));
        e.spin(1.5);  // past the page's turn: a page that answers keeps its cancel
        // "first words" is still selected in the page, so finding it on the clipboard would mean
        // that Ctrl+C was carried out despite the cancel.
        EXPECT_NE(clipboard_text(e), "first words");
        EXPECT_TRUE(e.window_open());
        EXPECT_FALSE(minimised(e.window()));
        EXPECT_EQ(rec.close_requests, 0);
        EXPECT_FALSE(e.shell().lifecycle->exited());

        // Left alone by the page: the items act as before.
        e.js("cancel = false; keys = []; getSelection().selectAllChildren(document.getElementById('b'))");
        press(e, "ctrl+c");
        EXPECT_TRUE(clipboard_becomes(e, "second words")) << clipboard_text(e);
        press(e, "ctrl+w");
        EXPECT_TRUE(e.wait_until([&] { return !e.window_open(); }));
        EXPECT_EQ(rec.close_requests, 1);
    });
    EXPECT_EQ(run.exit_code, 0);
}

TEST(MenuBar, key_equivalents_act_when_the_focus_is_outside_the_web_view) {
    HttpServer server;
    server.html("/", kKeyPage);
    EngineRun run = run_engine(page_at(server.url("/"), false), [&](Engine& e) {
        Recorder rec(e);
        // Makes the outcome tell: had the key gone to the page, it would have been cancelled and
        // the window would stay open.
        e.js("cancel = true");
        // A null widget clears the window's focus, so the web view no longer receives the keys
        // although the window itself still has them.
        gtk_window_set_focus(e.window(), nullptr);
        press(e, "ctrl+w");
        EXPECT_TRUE(e.wait_until([&] { return !e.window_open(); }));
        EXPECT_EQ(rec.close_requests, 1);
    });
    EXPECT_EQ(run.exit_code, 0);
}

// Only a visible dialog counts, so one that has been closed but still exists is not found. The
// reference taken from the list is dropped at once, so the returned pointer is borrowed and holds
// good only as long as GTK keeps the dialog.
GtkAboutDialog* find_about() {
    GListModel* tops = gtk_window_get_toplevels();
    GtkAboutDialog* found = nullptr;
    for (guint i = 0; i < g_list_model_get_n_items(tops); ++i) {
        GObject* w = G_OBJECT(g_list_model_get_item(tops, i));
        if (GTK_IS_ABOUT_DIALOG(w) && gtk_widget_get_visible(GTK_WIDGET(w))) found = GTK_ABOUT_DIALOG(w);
        g_object_unref(w);
    }
    return found;
}

TEST(MenuBar, about_shows_name_version_and_icon) {
    HttpServer server;
    server.html("/", kPage);
    EngineRun run = run_engine(page_at(server.url("/")), [&](Engine& e) {
        choose(e, "Vantoro", "About Vantoro");
        // An assertion and not an expectation, because the calls below would be given a null
        // dialog.
        ASSERT_TRUE(e.wait_until([] { return find_about() != nullptr; }));
        GtkAboutDialog* about = find_about();
        EXPECT_STREQ(gtk_about_dialog_get_program_name(about), "Vantoro");
        EXPECT_STREQ(gtk_about_dialog_get_version(about), "27.2.0");
        GdkPaintable* logo = gtk_about_dialog_get_logo(about);
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(gdk_paintable_get_intrinsic_width(logo), 512);
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(about)), e.window());

        // Choosing it again brings back the same panel rather than a second one.
        gtk_window_close(GTK_WINDOW(about));
        // Waits for the first panel to go, since otherwise the search after the second choice
        // could find it still open and prove nothing.
        EXPECT_TRUE(e.wait_until([] { return find_about() == nullptr; }));
        choose(e, "Vantoro", "About Vantoro");
        // Compares addresses: the dialog that comes back has to be the very object that was
        // closed.
        EXPECT_TRUE(e.wait_until([&] { return find_about() == about; }));
    });
    EXPECT_EQ(run.exit_code, 0);
}

// Wraps the page's callback lookup and listens for window messages, then makes a series of menu
// choices. Each delivery the page notices adds an entry to __heard, which must still be empty at
// the end.
TEST(MenuBar, no_menu_choice_reaches_the_page) {
    HttpServer server;
    server.html("/", kPage);
    EngineRun run = run_engine(page_at(server.url("/")), [&](Engine& e) {
        // The page listens everywhere a shell event could arrive: window messages, and
        // every delivery the shell makes through the bridge's callback registry.
        e.js(R"(
            window.__heard = [];
            addEventListener('message', (ev) => __heard.push('message'));
            const bridge = window.__VANTORO_BRIDGE__;
            if (bridge && bridge.callbacks) {
              const get = bridge.callbacks.get.bind(bridge.callbacks);
              bridge.callbacks.get = (id) => { __heard.push('callback'); return get(id); };
            })");
        for (const auto& [submenu, item] : std::vector<std::pair<std::string, std::string>>{
                 {"Vantoro", "About Vantoro"}, {"Edit", "Select _All"}, {"Edit", "_Copy"}, {"Edit", "Undo"},
                 {"Edit", "Redo"}, {"Window", "Zoom"}, {"Window", "Zoom"}, {"View", "Toggle Full Screen"},
                 {"View", "Toggle Full Screen"}})
            choose(e, submenu, item);
        // That nothing arrives can only be checked after giving it time. choose returns without
        // waiting, so this is also where the main loop gets to deliver late effects.
        e.spin(0.5);
        EXPECT_EQ(e.js("return __heard"), nlohmann::json::array());
    });
    EXPECT_EQ(run.exit_code, 0);
}

// Every process below `root`, read from /proc (the engine's sandbox puts its own
// launchers between the shell and the content process).
std::vector<pid_t> descendants_of(pid_t root) {
    // Each process only names its parent, so one pass over /proc collects parent and child pairs,
    // and the tree is walked from root afterwards. The result leaves out root itself.
    std::multimap<pid_t, pid_t> children;
    GDir* dir = g_dir_open("/proc", 0, nullptr);
    if (!dir) return {};
    while (const char* name = g_dir_read_name(dir)) {
        // Names that are not numbers, such as "self" or "meminfo", give 0 and are skipped.
        const pid_t pid = pid_t(std::atoi(name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(name) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The line reads "pid (name) state ppid ...", and the name may itself contain spaces and
        // brackets, so parsing starts after the last bracket. "812 (a) b) S 640" gives state S and
        // parent 640. A process that ended since the listing gives an empty text and is skipped.
        const std::size_t end = text.rfind(')');
        if (end == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(text.c_str() + end + 1, " %c %d", &state, &ppid) == 2) children.emplace(pid_t(ppid), pid);
    }
    g_dir_close(dir);
    std::vector<pid_t> out;
    // Every process found is both reported and queued as a parent, so grandchildren behind a
    // launcher are found as well.
    std::vector<pid_t> todo{root};
    while (!todo.empty()) {
        const pid_t parent = todo.back();
        todo.pop_back();
        for (auto [it, end] = children.equal_range(parent); it != end; ++it) {
            out.push_back(it->second);
            todo.push_back(it->second);
        }
    }
    return out;
}

// Running: present and not a zombie waiting to be reaped.
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    // The state letter stands two characters after the closing bracket. For a process that is gone
    // the file cannot be read, so no bracket is found and the answer is false.
    return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z';
}

double monotonic_seconds() {
    // On Linux the steady clock is the same for all processes, so a time taken in the child can be
    // set against one taken in the parent.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The page's main thread spins for ever once the test says so.
const char* kStuckPage =
    "<!doctype html><title>stuck</title><p>stuck</p>"
    "<script>window.stick = () => setTimeout(() => { for (;;) {} }, 100);</script>";

// Blocks the page's script for good and then ends the shell by key or signal, once for each way.
// The body notes the engine's processes beforehand, and the test process checks after the run that
// they have gone.
TEST(StuckPage, quit_and_close_keys_still_end_the_shell_and_no_process_of_it_is_left) {
    HttpServer server;
    server.html("/", kStuckPage);
    const std::vector<std::string> ways = {"ctrl+q", "ctrl+w", "SIGTERM"};
    for (const std::string& way : ways) {
        SCOPED_TRACE(way);
        // The body runs in the child, so values assigned there would be lost to this process; the
        // file carries them over.
        const std::string record = make_temp_dir() + "/record";
        EngineOptions options = page_at(server.url("/"), false);
        // Shorter than the default 90 s, so a shell that hangs behind its page is killed sooner.
        options.timeout_seconds = 30;
        EngineRun run = run_engine(options, [&](Engine& e) {
            // The page starts its endless loop from a 100 ms timer, which lets this call return
            // before the script blocks. The half second after it makes sure that the page is stuck
            // when the key comes.
            e.js("stick()");
            e.spin(0.5);
            std::ofstream out(record);
            out << monotonic_seconds();
            // Listed before the shell is told to end: once it has gone, its orphans get another
            // parent and could no longer be traced back to it.
            for (const pid_t pid : descendants_of(::getpid())) out << ' ' << pid;
            out.close();
            if (way == "SIGTERM")
                ::kill(::getpid(), SIGTERM);
            else
                press(e, way.c_str());
            // The order of the two tests matters: after the window is destroyed host_ is null, and
            // e.shell() would go through it.
            EXPECT_TRUE(e.wait_until([&] { return !e.window_open() || e.shell().lifecycle->exited(); }, 2));
        });
        // Taken after run_engine returns, so the figure also includes the parent's 20 ms polling
        // and the stopping of the private X server.
        const double ended = monotonic_seconds();
        // For SIGTERM this means that the shell must handle the signal and leave in order; dying
        // of it would give 143.
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_FALSE(run.timed_out);
        std::ifstream in(record);
        double pressed = 0;
        in >> pressed;
        std::vector<pid_t> started;
        for (pid_t pid; in >> pid;) started.push_back(pid);
        // The loop ends within 2 s (checked in the body); the process a moment later.
        EXPECT_LT(ended - pressed, 2.5) << "the shell ended " << ended - pressed << " s after " << way;
        EXPECT_FALSE(started.empty()) << "no engine process was seen";
        // Generous: the engine's processes end within moments of being told.
        std::vector<pid_t> left = started;
        // At most 100 rounds of 20 ms, so 2 s in all, and it ends as soon as none is left.
        for (int i = 0; i < 100 && !left.empty(); ++i) {
            // Zombies count as ended: they hold no resources beyond their table entry, and reaping
            // them is up to their new parent.
            std::erase_if(left, [](pid_t pid) { return !running(pid); });
            if (!left.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::printf("[ figures  ] %s: shell ended after %.2f s, %zu of %zu processes left 2 s later\n", way.c_str(),
                    ended - pressed, left.size(), started.size());
        std::string names;
        for (const pid_t pid : left) {
            // The name is read only for the failure message, and stays empty if the process has
            // gone in the meantime.
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string name;
            std::getline(comm, name);
            names += " " + name;
        }
        EXPECT_TRUE(left.empty()) << "still running 2 s after the shell ended:" << names;
        // Reached even when the expectation above fails, because EXPECT does not leave the test.
        for (const pid_t pid : left) ::kill(pid, SIGKILL);  // nothing of this run burns a core afterwards
    }
}

}  // namespace
}  // namespace vantoro::test
