#pragma once
// How the shell answers a page that asks the user something: JavaScript dialogs are
// answered without showing anything; camera and microphone go to the user.
#include <optional>
#include <string>
#include <string_view>

namespace vantoro {

enum class ScriptDialogKind { Alert, Confirm, Prompt, BeforeUnload };

// confirm() and leaving the page get `confirmed`; prompt() gets `text` (none: null).
struct ScriptDialogAnswer {
    bool confirmed = false;
    std::optional<std::string> text;
};

ScriptDialogAnswer script_dialog_answer(ScriptDialogKind kind);

// The question put to the user for a capture request; "deny" is the safe default.
struct MediaPrompt {
    std::string message;
    std::string detail;
    std::string deny = "Don't Allow";
    std::string allow = "Allow";
};

MediaPrompt media_permission_prompt(std::string_view page_url, bool audio, bool video, bool screen = false);

}  // namespace vantoro
