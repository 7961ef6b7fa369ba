/*
 * Builds the JavaScript text that the bridge runs in a page by filling placeholders in embedded
 * templates. Labels, keys and names become quoted literals first and then go through
 * fill_template, so a template must expect a complete expression there, not the inside of a quoted
 * string. render_startup_scripts collects the pieces in run order and takes the transport script
 * already rendered.
 */
#include "bridge/scripts.h"

#include <nlohmann/json.hpp>

#include "bridge/page_names.h"
#include "bridge/page_scripts.h"
#include "support/json_literal.h"

namespace vantoro {

// At each position the pairs are tried in list order and the first match wins, so a name that is a
// prefix of another must come after it. With __X__ mapped to 1, a__X__b copies a, appends 1, jumps
// from position 1 to 6 and copies b. Names must not be empty: an empty one matches without moving
// pos, and the loop would not end.
std::string fill_template(std::string_view text,
                          const std::vector<std::pair<std::string_view, std::string_view>>& values) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        bool replaced = false;
        for (const auto& [name, value] : values) {
            if (text.compare(pos, name.size(), name) == 0) {
                out.append(value);
                pos += name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out.push_back(text[pos++]);
    }
    return out;
}

std::string js_string_literal(std::string_view text) {
    // Invalid UTF-8 is replaced rather than rejected: these are our own labels and keys.
    return json_literal(std::string(text));
}

std::string render_transport_script(std::string_view invoke_key, std::string_view os_name) {
    const std::string key = js_string_literal(invoke_key);
    const std::string os = js_string_literal(os_name);
    const std::string channel = js_string_literal(kChannelFetchCommand);
    std::string encoder(embedded::payload_encoder);
    while (!encoder.empty() && (encoder.back() == '\n' || encoder.back() == ' ')) encoder.pop_back();
    // Inserted text is not scanned again, so a placeholder inside the encoder itself would reach
    // the page unfilled.
    return fill_template(embedded::transport, {{"__VT_PAYLOAD_ENCODER__", encoder},
                                               {"__VT_OS_NAME__", os},
                                               {"__VT_CHANNEL_FETCH_COMMAND__", channel},
                                               {"__VT_INVOKE_KEY__", key}});
}

std::string render_transport_script(std::string_view invoke_key) {
    return render_transport_script(invoke_key, kOsName);
}

std::string render_metadata_script(std::string_view window_label, std::string_view webview_label) {
    const std::string window = js_string_literal(window_label);
    const std::string webview = js_string_literal(webview_label);
    return fill_template(embedded::metadata, {{"__VT_WINDOW_LABEL__", window}, {"__VT_WEBVIEW_LABEL__", webview}});
}

std::string render_core_script(std::string_view pattern_json, bool freeze_prototype) {
    // pattern_json goes in verbatim, without quoting, so it must already be valid JSON.
    return fill_template(embedded::core, {{"__VT_FREEZE_PROTOTYPE__", freeze_prototype ? "Object.freeze(Object.prototype);" : ""},
                                          {"__VT_PATTERN__", pattern_json}});
}

namespace {
// The function wrapper keeps a group's var and function declarations out of the global scope. The
// closing text is added without a line break, so a body must not end in an unterminated line
// comment.
std::string group_script(std::string_view body) {
    std::string out = "(function () { ";
    out.append(body);
    out.append(" })();");
    return out;
}
}  // namespace

std::vector<std::string> render_startup_scripts(const StartupScriptInputs& in) {
    const std::string os = js_string_literal(in.os_name.empty() ? std::string_view(kOsName) : in.os_name);
    // dump() throws on invalid UTF-8 by default, so the pattern must be valid text.
    const std::string pattern = nlohmann::json{{"pattern", std::string(in.pattern)}}.dump();
    std::vector<std::string> scripts;
    scripts.emplace_back(embedded::message_shim);
    scripts.emplace_back(embedded::marker);
    scripts.emplace_back(in.transport_script);
    scripts.push_back(render_metadata_script(in.window_label, in.webview_label));
    scripts.push_back(render_core_script(pattern, in.freeze_prototype));
    // Command groups in registration order: path, event, window, webview.
    scripts.push_back(group_script(embedded::path_group));
    scripts.push_back(group_script(embedded::event_group));
    scripts.push_back(group_script(fill_template(embedded::window_group, {{"__VT_OS_NAME__", os}})));
    scripts.push_back(group_script(embedded::webview_group));
    return scripts;
}

std::string_view string_text_end_function() { return embedded::string_text_end; }
std::string_view string_piece_end_function() { return embedded::string_piece_end; }
std::string_view string_piece_function() { return embedded::string_piece; }

}  // namespace vantoro
