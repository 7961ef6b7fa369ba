/*
 * Checks the listener registry, which yields a script for the page only when a listener is
 * registered for that label and event name, and the separate script that registers a listener.
 */
#include "bridge/events.h"

#include <gtest/gtest.h>

#include <string>

namespace vantoro {
namespace {

TEST(EventPath, emits_only_to_registered_listeners) {
    EventListeners listeners;
    EXPECT_FALSE(listeners.emit_event("main", "vantoro://theme-changed", "dark"));
    listeners.add("main", "vantoro://theme-changed", 5);
    listeners.add("main", "vantoro://theme-changed", 9);
    EXPECT_FALSE(listeners.emit_event("other", "vantoro://theme-changed", "dark"));
    EXPECT_FALSE(listeners.emit_event("main", "vantoro://drag-drop", nullptr));
    // Both handler ids share one script, in the order they were added. The payload is written as
    // JSON, hence the quotes around dark.
    auto script = listeners.emit_event("main", "vantoro://theme-changed", "dark");
    ASSERT_TRUE(script);
    EXPECT_NE(script->find(R"({"event":"vantoro://theme-changed","payload":"dark"}, [5,9])"), std::string::npos);
    EXPECT_NE(script->find("__internal_unstable_listeners_function_id__"), std::string::npos);
    listeners.remove("main", "vantoro://theme-changed", 5);
    listeners.remove("main", "vantoro://theme-changed", 9);
    EXPECT_FALSE(listeners.emit_event("main", "vantoro://theme-changed", "dark"));

    const std::string listen = render_listen_script("a'b", 3, 77, {{"kind", "Any"}});
    EXPECT_NE(listen.find(R"({ value: {"handlerId":77,"target":{"kind":"Any"}}, configurable: true })"),
              std::string::npos);
    // The name is written as a double-quoted string, so the single quote in it cannot end the
    // string early.
    EXPECT_NE(listen.find(R"(listeners["a'b"])"), std::string::npos);
}

}  // namespace
}  // namespace vantoro
