#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "shell/gtk/gtk_app_scheme.h"
#include "tests/engine/harness.h"

namespace vantoro::test {
namespace {

using nlohmann::json;

const char* kPage = "<!doctype html><title>start</title><p>start page</p>";

EngineOptions starting_at(const std::string& url) {
    EngineOptions options;
    options.start_url = url;
    return options;
}

// VANTORO_SOURCE_DIR has to be a string literal, as it is joined to the path at compile time. The
// size comes from the source tree while the answers come from the embedded copy, so the two must
// have the same length.
std::size_t offline_page_size() { return std::filesystem::file_size(VANTORO_SOURCE_DIR "/www/index.html"); }

// Runs fetch() for each URL and reports what the page can see of the answer.
const char* kFetchAll = R"(
  const out = [];
  for (const [url, method] of %s) {
    try {
      const r = await fetch(url, method === 'POST' ? {method, body: 'ignored'} : {method});
      const body = await r.arrayBuffer();
      out.push({status: r.status, type: r.headers.get('content-type'),
                length: r.headers.get('content-length'), size: body.byteLength});
    } catch (e) {
      out.push({error: e.name});
    }
  }
  return out;
)";

// Dumped JSON is also a valid JavaScript array literal, so the list becomes the value the script's
// loop runs over. Only the first "%s" is replaced, so the script can hold one list.
std::string fetch_all(const json& list) {
    std::string body = kFetchAll;
    body.replace(body.find("%s"), 2, list.dump());
    return body;
}

TEST(AppScheme, pages_of_the_start_origin_fetch_the_embedded_assets) {
    HttpServer server;
    server.html("/", kPage);
    // json::array is needed: a bare brace list of pairs that start with a string would become a
    // JSON object. The addresses cover the root, a missing extension, a trailing slash, an escaped
    // letter (%69 is "i"), image paths, a query with a fragment, and a POST whose body makes no
    // difference.
    const json list = json::array({{"vantoro://localhost/", "GET"},
                                   {"vantoro://localhost/index", "GET"},
                                   {"vantoro://localhost/index/", "GET"},
                                   {"vantoro://localhost/%69ndex.html", "GET"},
                                   {"vantoro://localhost/chart.svg", "GET"},
                                   {"vantoro://localhost/images/brand-logo.png", "GET"},
                                   {"vantoro://localhost/?x=1#y", "GET"},
                                   {"vantoro://localhost/index.html", "POST"}});
    const std::size_t size = offline_page_size();
    EngineRun run = run_engine(starting_at(server.url("/")), [&](Engine& e) {
        // Earlier requests may already have raised these counters, so only the differences across
        // the fetches are compared.
        const gtk::AppSchemeCounters before = gtk::app_scheme_counters();
        json results = e.js(fetch_all(list));
        ASSERT_EQ(results.size(), list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE(list[i].dump());
            // The .svg address changes the declared type, but its length is still that of
            // index.html; the .png address keeps text/html as well.
            const char* type = list[i][0] == "vantoro://localhost/chart.svg" ? "image/svg+xml" : "text/html";
            // Comparing the whole object also catches a fetch that threw, because its entry holds
            // only "error".
            EXPECT_EQ(results[i], json({{"status", 200}, {"type", type}, {"length", std::to_string(size)}, {"size", size}}));
        }
        const gtk::AppSchemeCounters after = gtk::app_scheme_counters();
        // One start and one finish per address: a request answered twice, or started and left
        // open, would upset one of the two counts.
        EXPECT_EQ(after.starts - before.starts, list.size());
        EXPECT_EQ(after.finishes - before.finishes, list.size());
        EXPECT_EQ(after.dropped, before.dropped);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.body_failed);
}

// The answer names the start origin, so a page of any other origin is refused by CORS.
TEST(AppScheme, pages_of_another_origin_are_refused_by_cors) {
    HttpServer start, other;
    start.html("/", kPage);
    other.html("/", kPage);
    EngineRun run = run_engine(starting_at(start.url("/")), [&](Engine& e) {
        webkit_web_view_load_uri(e.webview(), other.url("/").c_str());
        // The count includes the start page, so 2 means that the other origin's page has finished
        // loading and the script below runs there.
        ASSERT_TRUE(e.wait_loads(2));
        // fetch reports a CORS refusal as a bare TypeError, with no status or body for the page to
        // read.
        EXPECT_EQ(e.js(fetch_all(json::array({{"vantoro://localhost/", "GET"}}))),
                  json::array({{{"error", "TypeError"}}}));
    });
    EXPECT_EQ(run.exit_code, 0);
}

struct Pixel {
    // Minus one lies outside the 0 to 255 of a colour channel, so the empty Pixel returned after a
    // failed snapshot cannot equal an expected colour.
    int r = -1, g = -1, b = -1;
    bool operator==(const Pixel&) const = default;
};
// Lets a failed comparison print the colour; without it GoogleTest would show the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "rgb(" << p.r << ", " << p.g << ", " << p.b << ")";
}

// One pixel of a snapshot of the visible page, in CSS pixels (the virtual screen has scale 1).
Pixel snapshot_pixel(Engine& e, int x, int y) {
    struct Shot {
        GdkTexture* texture = nullptr;
        bool done = false;
    } shot;
    webkit_web_view_get_snapshot(
        e.webview(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* view, GAsyncResult* res, gpointer data) {
            auto* s = static_cast<Shot*>(data);
            s->texture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), res, nullptr);
            s->done = true;
        },
        &shot);
    // The wait is on `done` and not on the texture, because a failed snapshot finishes with a null
    // texture, and waiting for that to change would be in vain.
    if (!e.wait_until([&] { return shot.done; }) || !shot.texture) {
        ADD_FAILURE() << "no snapshot";
        return {};
    }
    const int w = gdk_texture_get_width(shot.texture), h = gdk_texture_get_height(shot.texture);
    std::vector<guchar> pixels(std::size_t(w) * h * 4);
    gdk_texture_download(shot.texture, pixels.data(), std::size_t(w) * 4);  // B8G8R8A8 premultiplied
    // The pixels are copied by now, so the texture is released before the bounds check and its
    // early return does not leak it.
    g_object_unref(shot.texture);
    if (x >= w || y >= h) {
        ADD_FAILURE() << "pixel outside the snapshot";
        return {};
    }
    // Rows follow each other without padding, since the download used a stride of w * 4. In a
    // picture 100 wide, pixel (4, 4) starts at byte (4 * 100 + 4) * 4 = 1616.
    const guchar* p = &pixels[(std::size_t(y) * w + x) * 4];
    // The bytes lie in the order blue, green, red, alpha, so they are read backwards. Alpha is
    // left out, and premultiplied values equal the plain colour only where the page is opaque.
    return {p[2], p[1], p[0]};
}

// Computed colours come back as "rgb(r, g, b)" strings. The sample point for the snapshot lies 3
// pixels inside the button's left edge at half its height: a button at left 100, top 200 and 40
// high gives (103, 220).
const char* kStyles = R"(
  const css = (sel, prop) => getComputedStyle(document.querySelector(sel))[prop];
  const b = document.querySelector('button').getBoundingClientRect();
  return {dark: matchMedia('(prefers-color-scheme: dark)').matches,
          html: css('html', 'backgroundColor'), body: css('body', 'backgroundColor'),
          text: css('body', 'color'), heading: css('h1', 'color'), paragraph: css('p', 'color'),
          button: css('button', 'backgroundColor'), label: css('button', 'color'),
          buttonX: Math.round(b.left + 3), buttonY: Math.round(b.top + b.height / 2)};
)";

void open_offline_page(Engine& e) {
    // Taken before the new load begins, so that waiting for one more cannot be satisfied by a load
    // that had already finished.
    const int loads = e.loads_finished();
    webkit_web_view_load_uri(e.webview(), "vantoro://localhost/");
    ASSERT_TRUE(e.wait_loads(loads + 1));
    ASSERT_EQ(e.js("return location.href"), "vantoro://localhost/");
}

// The dark half runs first and sets nothing, so it also shows that the application starts dark.
// Computed styles tell what the style sheet resolves to, and the snapshot pixels tell what was
// really painted.
TEST(OfflinePage, shows_the_dark_column_in_the_dark_application_and_the_light_one_otherwise) {
    HttpServer server;
    server.html("/", kPage);
    EngineRun run = run_engine(starting_at(server.url("/")), [&](Engine& e) {
        open_offline_page(e);
        EXPECT_EQ(e.js("return document.title"), "Offline \u00b7 Vantoro");
        // The window keeps its own title although the document has another, so the page's title
        // must not be copied to the window.
        EXPECT_STREQ(gtk_window_get_title(e.window()), "Vantoro");
        json dark = e.js(kStyles);
        EXPECT_EQ(dark["dark"], true);
        EXPECT_EQ(dark["html"], "rgb(10, 12, 16)");
        EXPECT_EQ(dark["body"], "rgb(10, 12, 16)");
        EXPECT_EQ(dark["heading"], "rgb(230, 233, 239)");
        EXPECT_EQ(dark["paragraph"], "rgb(152, 161, 176)");
        EXPECT_EQ(dark["button"], "rgb(110, 160, 255)");
        EXPECT_EQ(dark["label"], "rgb(255, 255, 255)");
        // The same colour as the computed background, in hexadecimal: 0x0a, 0x0c, 0x10 is 10, 12,
        // 16.
        EXPECT_EQ(snapshot_pixel(e, 4, 4), (Pixel{0x0a, 0x0c, 0x10}));
        EXPECT_EQ(snapshot_pixel(e, dark["buttonX"], dark["buttonY"]), (Pixel{0x6e, 0xa0, 0xff}));

        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", FALSE, nullptr);
        // The setting is changed in the shell but the page is rendered in another process, so the
        // styles are read only once the page's own media query has switched.
        ASSERT_TRUE(e.wait_until([&] { return e.js("return matchMedia('(prefers-color-scheme: light)').matches") == true; }));
        json light = e.js(kStyles);
        EXPECT_EQ(light["body"], "rgb(244, 245, 247)");
        EXPECT_EQ(light["text"], "rgb(26, 31, 42)");
        EXPECT_EQ(light["heading"], "rgb(26, 31, 42)");
        EXPECT_EQ(light["paragraph"], "rgb(90, 99, 114)");
        EXPECT_EQ(light["button"], "rgb(37, 99, 235)");
        EXPECT_EQ(light["label"], "rgb(255, 255, 255)");
        e.spin(0.3);  // let the new colours reach the screen
        EXPECT_EQ(snapshot_pixel(e, 4, 4), (Pixel{0xf4, 0xf5, 0xf7}));
    });
    EXPECT_EQ(run.exit_code, 0);
}

TEST(OfflinePage, logo_shows_its_alternative_text_and_retry_reloads_the_page_itself) {
    HttpServer server;
    server.html("/", kPage);
    EngineRun run = run_engine(starting_at(server.url("/")), [&](Engine& e) {
        open_offline_page(e);
        // The logo's path falls back to the page's own HTML, which is no image.
        json logo = e.js(R"(
          const img = document.querySelector('img');
          if (!img.complete) await new Promise(r => { img.onerror = img.onload = r; });
          const box = img.getBoundingClientRect();
          return {alt: img.alt, natural: img.naturalWidth, height: box.height, width: box.width};
        )");
        EXPECT_EQ(logo["alt"], "Vantoro");
        // A natural width of 0 is how an image that could not be decoded reports itself; the box
        // width above 0 then shows that the alternative text takes up room.
        EXPECT_EQ(logo["natural"], 0);
        EXPECT_GT(logo["width"].get<double>(), 0);

        // Marks this document's window. A reload creates a new window object, so finding
        // "undefined" afterwards proves that the page was loaded again and not merely left as it
        // was.
        e.js("window.before_retry = true");
        const int loads = e.loads_finished();
        e.js("document.querySelector('button').click()");
        ASSERT_TRUE(e.wait_loads(loads + 1));
        EXPECT_EQ(e.js("return [location.href, typeof window.before_retry, document.querySelector('h1').textContent]"),
                  json::array({"vantoro://localhost/", "undefined", "You're offline"}));
    });
    EXPECT_EQ(run.exit_code, 0);
    // The single request is the first load of the start page.
    EXPECT_EQ(server.count("/"), 1);  // Retry never goes back to the start URL
}

// The page fills the view exactly (nothing to scroll) and its items sit in the middle.
TEST(OfflinePage, fits_the_view_without_scrolling_with_its_content_centred_both_ways) {
    HttpServer server;
    server.html("/", kPage);
    EngineRun run = run_engine(starting_at(server.url("/")), [&](Engine& e) {
        open_offline_page(e);
        json layout = e.js(R"(
          const img = document.querySelector('img');
          if (!img.complete) await new Promise(r => { img.onerror = img.onload = r; });
          const root = document.scrollingElement;
          const main = document.querySelector('main').getBoundingClientRect();
          const items = [...document.querySelector('main').children].map(el => el.getBoundingClientRect());
          const top = Math.min(...items.map(r => r.top)), bottom = Math.max(...items.map(r => r.bottom));
          const left = Math.min(...items.map(r => r.left)), right = Math.max(...items.map(r => r.right));
          return {innerWidth, innerHeight, scrollWidth: root.scrollWidth, scrollHeight: root.scrollHeight,
                  main: [main.left, main.top, main.width, main.height],
                  above: top, below: innerHeight - bottom, before: left, after: innerWidth - right};
        )");
        SCOPED_TRACE(layout.dump());
        const int width = layout["innerWidth"], height = layout["innerHeight"];
        EXPECT_EQ(height, 800);
        EXPECT_EQ(layout["scrollHeight"], height);
        EXPECT_EQ(layout["scrollWidth"], width);
        // The main element must cover the view from corner to corner, since centring inside a
        // smaller box would not centre the items in the view.
        EXPECT_EQ(layout["main"], json::array({0, 0, width, height}));
        // Centred: the space above the items equals the space below, and left equals right.
        EXPECT_NEAR(layout["above"].get<double>(), layout["below"].get<double>(), 1.0);
        // One pixel of tolerance allows for space that does not divide evenly or is rounded in
        // layout.
        EXPECT_NEAR(layout["before"].get<double>(), layout["after"].get<double>(), 1.0);
        // Equal gaps alone would also pass if the items filled the view and both gaps were 0, so a
        // real margin is asked for too.
        EXPECT_GT(layout["above"].get<double>(), 24.0);
    });
    EXPECT_EQ(run.exit_code, 0);
}

TEST(AppScheme, an_aborted_request_gets_no_delivery_after_the_stop) {
    HttpServer server;
    server.html("/", kPage);
    EngineRun run = run_engine(starting_at(server.url("/")), [&](Engine& e) {
        // The delay keeps the job running long enough for the page to abort the fetch while its
        // answer is still outstanding.
        gtk::set_app_scheme_job_delay_for_testing(std::chrono::milliseconds(800));
        const gtk::AppSchemeCounters before = gtk::app_scheme_counters();
        // The promise is stored and not awaited, so this script returns while the request is
        // pending. Both outcomes become plain strings, so the later await cannot throw.
        e.js(R"(
          window.controller = new AbortController();
          window.outcome = fetch('vantoro://localhost/slow', {signal: controller.signal})
              .then(() => 'answered', err => err.name);
        )");
        // The abort has to wait for the request to reach the scheme handler; before that there
        // would be no running job to stop.
        ASSERT_TRUE(e.wait_until([&] { return gtk::app_scheme_counters().starts > before.starts; }));
        EXPECT_EQ(e.js("controller.abort(); return await outcome"), "AbortError");
        ASSERT_TRUE(e.wait_until([&] { return gtk::app_scheme_counters().stops > before.stops; }));
        // The job still runs to its end; its answer is dropped on the main thread.
        ASSERT_TRUE(e.wait_until([&] { return gtk::app_scheme_counters().dropped > before.dropped; }));
        // Read only after the drop was counted, when the job's answer has been dealt with.
        // Unchanged counts then mean that no response, data or finish was delivered, and not just
        // that none had come yet.
        const gtk::AppSchemeCounters after = gtk::app_scheme_counters();
        EXPECT_EQ(after.responses, before.responses);
        EXPECT_EQ(after.data, before.data);
        EXPECT_EQ(after.finishes, before.finishes);

        // A request that is not stopped is still answered with the delay in place.
        EXPECT_EQ(e.js("return (await fetch('vantoro://localhost/')).status"), 200);
        // The delay holds for later requests until it is set again, so it is put back to zero.
        gtk::set_app_scheme_job_delay_for_testing(std::chrono::milliseconds(0));
    });
    EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
}  // namespace vantoro::test
