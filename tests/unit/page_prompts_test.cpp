/*
 * Checks the fixed answers given to script dialogs and the wording of the media capture prompt,
 * which is built from the page's URL and the requested devices.
 */
#include "shell/webview/page_prompts.h"

#include <gtest/gtest.h>

namespace vantoro {
namespace {

TEST(PagePrompts, dialogs_are_answered_without_asking_and_unload_is_never_blocked) {
    EXPECT_FALSE(script_dialog_answer(ScriptDialogKind::Confirm).confirmed);
    EXPECT_FALSE(script_dialog_answer(ScriptDialogKind::Prompt).text.has_value());
    EXPECT_TRUE(script_dialog_answer(ScriptDialogKind::BeforeUnload).confirmed);
}

TEST(PagePrompts, capture_prompt_names_the_origin_and_the_devices) {
    // The flags are microphone, camera and, optionally, screen. Only scheme, host and port survive
    // from the URL; path and query are dropped.
    EXPECT_EQ(media_permission_prompt("https://app.vantoro.tech/optionchain/nifty?source=linux", true, true).message,
              "Allow https://app.vantoro.tech to use your camera and microphone?");
    EXPECT_EQ(media_permission_prompt("http://127.0.0.1:8080/", true, false).message,
              "Allow http://127.0.0.1:8080 to use your microphone?");
    // No origin to show: the page is named generically rather than by a misleading URL.
    EXPECT_EQ(media_permission_prompt("data:text/html,x", false, true).message, "Allow this page to use your camera?");
    // An empty URL gets the same generic wording as one without an origin.
    EXPECT_EQ(media_permission_prompt("", false, false, true).message, "Allow this page to use your screen?");
}

}  // namespace
}  // namespace vantoro
