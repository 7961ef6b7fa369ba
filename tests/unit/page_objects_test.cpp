/*
 * Checks that the release observer ignores a destroyed window and empties the shell, window and
 * webview tables on the exit event.
 */
#include "bridge/page_objects.h"

#include <gtest/gtest.h>

#include <memory>

#include "shell/app/startup.h"

namespace vantoro {
namespace {

TEST(PageObjects, exit_event_releases_every_table) {
    PageObjects objects;
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    const auto id = objects.shell().add(held);
    objects.window("main").add(held);
    // Moving the last reference leaves the tables as sole owners, so the weak pointer expires only
    // once all three have let go.
    objects.webview("main").add(std::move(held));
    EXPECT_NE(objects.shell().get(id), nullptr);
    const Lifecycle::Observer release = page_objects_release(objects);
    release({LifecycleEventKind::WindowEvent, "main", WindowEventKind::Destroyed, {}, false, {}});
    EXPECT_FALSE(watch.expired());
    release({LifecycleEventKind::Exit, {}, {}, {}, false, {}});
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(objects.shell().size(), 0u);
    EXPECT_EQ(objects.window("main").size(), 0u);
}

}  // namespace
}  // namespace vantoro
