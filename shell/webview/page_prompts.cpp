/*
 * Supplies the fixed answers to JavaScript dialogs and words the question for a capture request.
 */
#include "shell/webview/page_prompts.h"

#include <vector>

#include "support/url.h"

namespace vantoro {

ScriptDialogAnswer script_dialog_answer(ScriptDialogKind kind) {
    // With no panel to ask, leaving a page must not be blocked by its unload handler.
    if (kind == ScriptDialogKind::BeforeUnload) return {true, std::nullopt};
    // Not confirmed and no text, so prompt() returns null.
    return {};
}

MediaPrompt media_permission_prompt(std::string_view page_url, bool audio, bool video, bool screen) {
    std::string who = "this page";
    // An opaque origin serialises as "null", which would tell the user nothing, so the generic
    // wording stays.
    if (auto url = parse_url(page_url); url.ok() && url->origin() != "null") who = url->origin();

    std::vector<std::string> what;
    if (video) what.emplace_back("camera");
    if (audio) what.emplace_back("microphone");
    if (screen) what.emplace_back("screen");
    std::string devices;
    for (std::size_t i = 0; i < what.size(); ++i) {
        // The last item is joined with "and": all three give "camera, microphone and screen".
        if (i > 0) devices += i + 1 == what.size() ? " and " : ", ";
        devices += what[i];
    }
    if (devices.empty()) devices = "media devices";

    MediaPrompt p;
    p.message = "Allow " + who + " to use your " + devices + "?";
    p.detail = "Allow it only if you trust the page.";
    return p;
}

}  // namespace vantoro
