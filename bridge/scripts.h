#pragma once
// Rendering of the page scripts the bridge installs at document start.
#include <string>
#include <string_view>
#include <vector>

namespace vantoro {

// The channel-fetch command; the only group command the permission table never gates.
inline constexpr std::string_view kChannelFetchCommand = "plugin:channel|fetch";

// The transport script with the invoke key, the OS name and the channel-fetch command
// inserted. Rendered once per process at start-up.
std::string render_transport_script(std::string_view invoke_key);
std::string render_transport_script(std::string_view invoke_key, std::string_view os_name);

std::string render_metadata_script(std::string_view window_label, std::string_view webview_label);

// pattern_json is the pattern record, e.g. {"pattern":"brownfield"}.
std::string render_core_script(std::string_view pattern_json, bool freeze_prototype);

struct StartupScriptInputs {
    std::string_view transport_script;  // from render_transport_script
    std::string_view window_label;
    std::string_view webview_label;
    std::string_view pattern = "brownfield";
    bool freeze_prototype = false;
    std::string_view os_name;  // empty: this platform's
};

// Every start-up script in the order the page must run them.
std::vector<std::string> render_startup_scripts(const StartupScriptInputs& inputs);

// Replaces each placeholder once, in a single left-to-right pass, so an inserted value
// can never be taken for another placeholder.
std::string fill_template(std::string_view text,
                          const std::vector<std::pair<std::string_view, std::string_view>>& values);

// A JSON string literal, which is also a valid JavaScript string literal.
std::string js_string_literal(std::string_view text);

// Functions a back end evaluates in the page's context to read a long string value out
// of the engine a piece at a time: its length up to the first U+0000, where a piece ends
// (never inside a surrogate pair), and the piece itself.
std::string_view string_text_end_function();
std::string_view string_piece_end_function();
std::string_view string_piece_function();

}  // namespace vantoro
