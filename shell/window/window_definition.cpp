/*
 * Turns a JSON object into a WindowDefinition by walking a static table that pairs each camelCase
 * key with a function storing its value. Overloads of read, chosen by the type of the target
 * member, check and convert the JSON, with colours and window URLs handed on to the public parsers
 * at the end. The first error stops the read and is returned in place of the definition, so no
 * half-filled one reaches the caller. A last pass over the document rejects keys that no field
 * took.
 */
#include "shell/window/window_definition.h"

#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "support/url.h"

namespace vantoro {
namespace {

using nlohmann::json;

// Folds ASCII letters only and ignores the locale; other bytes, UTF-8 sequences included, pass
// through unchanged.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Puts a hyphen before each capital and lowers it, so "minWidth" gives "min-width". A key without
// capitals, such as "label", comes back unchanged, and read_window_definition has to allow for the
// two spellings being equal.
std::string kebab(std::string_view camel) {
    std::string out;
    for (char c : camel) {
        if (c >= 'A' && c <= 'Z') {
            out += '-';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

const char* type_name(const json& j) { return j.type_name(); }

Error wrong_type(const std::string& key, const char* expected, const json& j) {
    return make_error("window key \"" + key + "\": expected " + expected + ", got " + type_name(j));
}
Error bad_value(const std::string& key, const std::string& why) {
    return make_error("window key \"" + key + "\": " + why);
}

// One reader per value type; `key` is the form the document used, for messages.
Result<bool> read(const json& j, const std::string& key, bool*) {
    if (!j.is_boolean()) return wrong_type(key, "a boolean", j);
    return j.get<bool>();
}
Result<double> read(const json& j, const std::string& key, double*) {
    if (!j.is_number()) return wrong_type(key, "a number", j);
    return j.get<double>();
}
Result<std::string> read(const json& j, const std::string& key, std::string*) {
    if (!j.is_string()) return wrong_type(key, "a string", j);
    return j.get<std::string>();
}
// Whole numbers only; JSON readers may store a non-negative integer as signed.
bool in_range(const json& j, std::uint64_t max) {
    // Unsigned storage is tested first, because a value above the signed 64-bit range would turn
    // negative in the signed read below. A number stored as floating point, such as 5.0, is
    // refused even though it is whole.
    if (j.is_number_unsigned()) return j.get<std::uint64_t>() <= max;
    return j.is_number_integer() && j.get<std::int64_t>() >= 0 && static_cast<std::uint64_t>(j.get<std::int64_t>()) <= max;
}
Result<std::uint32_t> read_u32(const json& j, const std::string& key) {
    if (!in_range(j, std::numeric_limits<std::uint32_t>::max())) return wrong_type(key, "an unsigned 32-bit integer", j);
    return static_cast<std::uint32_t>(j.get<std::uint64_t>());
}
Result<std::uint8_t> read_u8(const json& j, const std::string& key) {
    if (!in_range(j, 255)) return wrong_type(key, "an integer from 0 to 255", j);
    return static_cast<std::uint8_t>(j.get<std::uint64_t>());
}
Result<WindowUrl> read(const json& j, const std::string& key, WindowUrl*) {
    if (!j.is_string()) return wrong_type(key, "a string", j);
    auto url = read_window_url(j.get_ref<const std::string&>());
    if (!url) return bad_value(key, url.error().message);
    return url;
}
Result<Theme> read(const json& j, const std::string& key, Theme*) {
    if (!j.is_string()) return wrong_type(key, "a string", j);
    // Any string but "dark", in whatever case, gives Light instead of an error; leaving the theme
    // unset takes null or an absent key.
    return lower(j.get_ref<const std::string&>()) == "dark" ? Theme::Dark : Theme::Light;
}
Result<TitleBarStyle> read(const json& j, const std::string& key, TitleBarStyle*) {
    if (!j.is_string()) return wrong_type(key, "a string", j);
    const std::string s = lower(j.get_ref<const std::string&>());
    if (s == "transparent") return TitleBarStyle::Transparent;
    if (s == "overlay") return TitleBarStyle::Overlay;
    // Unknown names fall back to Visible, whereas the throttling and scroll bar readers below
    // match case and reject what they do not know.
    return TitleBarStyle::Visible;
}
Result<PreventOverflow> read(const json& j, const std::string& key, PreventOverflow*) {
    if (j.is_boolean()) return PreventOverflow{j.get<bool>()};
    if (!j.is_object() || !j.contains("width") || !j.contains("height"))
        return wrong_type(key, "a boolean or an object with width and height", j);
    // The dotted name puts the nested member into the message, as in "preventOverflow.width";
    // read_u32 refuses negatives and fractions.
    auto w = read_u32(j["width"], key + ".width");
    if (!w) return w.error();
    auto h = read_u32(j["height"], key + ".height");
    if (!h) return h.error();
    return PreventOverflow{OverflowMargin{*w, *h}};
}
Result<LogicalPosition> read(const json& j, const std::string& key, LogicalPosition*) {
    if (!j.is_object() || !j.contains("x") || !j.contains("y"))
        return wrong_type(key, "an object with x and y", j);
    if (!j["x"].is_number()) return wrong_type(key + ".x", "a number", j["x"]);
    if (!j["y"].is_number()) return wrong_type(key + ".y", "a number", j["y"]);
    return LogicalPosition{j["x"].get<double>(), j["y"].get<double>()};
}
Result<Rgba> read(const json& j, const std::string& key, Rgba*) {
    if (j.is_string()) {
        auto c = parse_hex_colour(j.get_ref<const std::string&>());
        if (!c) return bad_value(key, c.error().message);
        return c;
    }
    // Alpha starts opaque and is overwritten only when given: [255, 0, 0] becomes red 255, green
    // 0, blue 0, alpha 255.
    std::uint8_t parts[4] = {0, 0, 0, 255};
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        for (std::size_t i = 0; i < j.size(); ++i) {
            auto v = read_u8(j[i], key + "[" + std::to_string(i) + "]");
            if (!v) return v.error();
            parts[i] = *v;
        }
    } else if (j.is_object() && j.contains("red") && j.contains("green") && j.contains("blue")) {
        static const char* const names[] = {"red", "green", "blue", "alpha"};
        for (int i = 0; i < 4; ++i) {
            // Only alpha can be absent here, as the branch condition required the other three.
            if (!j.contains(names[i])) continue;
            auto v = read_u8(j[names[i]], key + "." + names[i]);
            if (!v) return v.error();
            parts[i] = *v;
        }
    } else {
        return wrong_type(key, "a hex colour string or red, green, blue(, alpha) components", j);
    }
    return Rgba{parts[0], parts[1], parts[2], parts[3]};
}
Result<BackgroundThrottling> read(const json& j, const std::string& key, BackgroundThrottling*) {
    if (!j.is_string()) return wrong_type(key, "a string", j);
    const auto& s = j.get_ref<const std::string&>();
    if (s == "disabled") return BackgroundThrottling::Disabled;
    if (s == "suspend") return BackgroundThrottling::Suspend;
    if (s == "throttle") return BackgroundThrottling::Throttle;
    return bad_value(key, "expected \"disabled\", \"suspend\" or \"throttle\", got \"" + s + "\"");
}
Result<ScrollBarStyle> read(const json& j, const std::string& key, ScrollBarStyle*) {
    if (!j.is_string()) return wrong_type(key, "a string", j);
    const auto& s = j.get_ref<const std::string&>();
    if (s == "default") return ScrollBarStyle::Default;
    if (s == "fluentOverlay") return ScrollBarStyle::FluentOverlay;
    return bad_value(key, "expected \"default\" or \"fluentOverlay\", got \"" + s + "\"");
}
Result<DataStoreIdentifier> read(const json& j, const std::string& key, DataStoreIdentifier*) {
    if (!j.is_array() || j.size() != 16) return wrong_type(key, "an array of 16 bytes", j);
    DataStoreIdentifier id{};
    for (std::size_t i = 0; i < 16; ++i) {
        auto v = read_u8(j[i], key + "[" + std::to_string(i) + "]");
        if (!v) return v.error();
        id[i] = *v;
    }
    return id;
}
Result<json> read(const json& j, const std::string& key, json*) {
    if (!j.is_object()) return wrong_type(key, "an object", j);
    return j;
}

// Lets null clear an optional setting; for a plain member, null reaches that type's own reader and
// is a type error. Other values go to the reader for T, picked by the null T pointer, which
// carries a type and is never dereferenced.
template <class T>
Result<std::optional<T>> read(const json& j, const std::string& key, std::optional<T>*) {
    if (j.is_null()) return std::optional<T>{};
    auto v = read(j, key, static_cast<T*>(nullptr));
    if (!v) return v.error();
    return std::optional<T>{std::move(*v)};
}

using Apply = std::function<Result<void>(const json&, const std::string&, WindowDefinition&)>;

// Hides the member's type behind the one Apply signature. T is deduced from the member, so
// changing a field's type in WindowDefinition also changes the reader used, and a type without a
// reader fails to compile. The member is assigned only after a successful read.
template <class T>
Apply into(T WindowDefinition::*member) {
    return [member](const json& j, const std::string& key, WindowDefinition& def) -> Result<void> {
        auto v = read(j, key, static_cast<T*>(nullptr));
        if (!v) return v.error();
        def.*member = std::move(*v);
        return {};
    };
}

// One accepted key and the function that stores its value. extra_alias is a further spelling
// matched exactly as written, with no kebab form derived from it; null means none.
struct Field {
    const char* camel;
    Apply apply;
    const char* extra_alias = nullptr;
};

// Built on the first call and shared from then on. Each configuration key needs a row, since
// read_window_definition rejects keys that match none; row order decides which bad value is
// reported first.
const std::vector<Field>& fields() {
    using W = WindowDefinition;
    static const std::vector<Field> table = {
        {"label", into(&W::label)},
        {"create", into(&W::create)},
        {"url", into(&W::url)},
        {"userAgent", into(&W::user_agent)},
        {"dragDropEnabled", into(&W::drag_drop_enabled)},
        {"center", into(&W::center)},
        {"x", into(&W::x)},
        {"y", into(&W::y)},
        {"width", into(&W::width)},
        {"height", into(&W::height)},
        {"minWidth", into(&W::min_width)},
        {"minHeight", into(&W::min_height)},
        {"maxWidth", into(&W::max_width)},
        {"maxHeight", into(&W::max_height)},
        {"preventOverflow", into(&W::prevent_overflow)},
        {"resizable", into(&W::resizable)},
        {"maximizable", into(&W::maximizable)},
        {"minimizable", into(&W::minimizable)},
        {"closable", into(&W::closable)},
        {"title", into(&W::title)},
        {"fullscreen", into(&W::fullscreen)},
        {"focus", into(&W::focus)},
        {"focusable", into(&W::focusable)},
        {"transparent", into(&W::transparent)},
        {"maximized", into(&W::maximized)},
        {"visible", into(&W::visible)},
        {"decorations", into(&W::decorations)},
        {"alwaysOnBottom", into(&W::always_on_bottom)},
        {"alwaysOnTop", into(&W::always_on_top)},
        {"visibleOnAllWorkspaces", into(&W::visible_on_all_workspaces)},
        {"contentProtected", into(&W::content_protected)},
        {"skipTaskbar", into(&W::skip_taskbar)},
        {"windowClassname", into(&W::window_classname)},
        {"noRedirectionBitmap", into(&W::no_redirection_bitmap)},
        {"theme", into(&W::theme)},
        {"titleBarStyle", into(&W::title_bar_style)},
        {"trafficLightPosition", into(&W::traffic_light_position)},
        {"hiddenTitle", into(&W::hidden_title)},
        {"acceptFirstMouse", into(&W::accept_first_mouse)},
        {"tabbingIdentifier", into(&W::tabbing_identifier)},
        {"additionalBrowserArgs", into(&W::additional_browser_args)},
        {"shadow", into(&W::shadow)},
        {"windowEffects", into(&W::window_effects)},
        {"incognito", into(&W::incognito)},
        {"parent", into(&W::parent)},
        {"proxyUrl",
         [](const json& j, const std::string& key, WindowDefinition& def) -> Result<void> {
             // Handled by hand because the member is an optional string, whose general reader
             // would take any text; this one also demands that parse_url accepts it, and stores
             // the serialised form.
             if (j.is_null()) {
                 def.proxy_url.reset();
                 return {};
             }
             if (!j.is_string()) return wrong_type(key, "a URL string", j);
             auto url = parse_url(j.get_ref<const std::string&>());
             if (!url) return bad_value(key, "not a valid URL: " + url.error().message);
             def.proxy_url = url->href();
             return {};
         }},
        {"zoomHotkeysEnabled", into(&W::zoom_hotkeys_enabled)},
        {"browserExtensionsEnabled", into(&W::browser_extensions_enabled)},
        {"useHttpsScheme", into(&W::use_https_scheme)},
        {"devtools", into(&W::devtools)},
        {"backgroundColor", into(&W::background_color)},
        {"backgroundThrottling", into(&W::background_throttling)},
        {"javascriptDisabled", into(&W::javascript_disabled)},
        {"allowLinkPreview", into(&W::allow_link_preview)},
        {"disableInputAccessoryView", into(&W::disable_input_accessory_view), "disable_input_accessory_view"},
        {"dataDirectory", into(&W::data_directory)},
        {"dataStoreIdentifier", into(&W::data_store_identifier)},
        {"scrollBarStyle", into(&W::scroll_bar_style)},
        {"limitNavigationsToAppBoundDomains", into(&W::limit_navigations_to_app_bound_domains)},
        {"activityName", into(&W::activity_name)},
        {"createdByActivityName", into(&W::created_by_activity_name)},
        {"requestedBySceneIdentifier", into(&W::requested_by_scene_identifier)},
        {"generalAutofillEnabled", into(&W::general_autofill_enabled)},
    };
    return table;
}

// Gives 0 to 15, or -1 for any other character; callers must rule out -1 before doing arithmetic
// with the result.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// A parse failure is no error here but the mark of an app path, which is kept exactly as written.
// Parsed URLs are kept in serialised form, and schemes other than http and https become Custom.
Result<WindowUrl> read_window_url(std::string_view text) {
    auto url = parse_url(text);
    if (!url) return WindowUrl{WindowUrl::Kind::App, std::string(text)};  // not absolute: an app path
    const bool web = url->scheme == "http" || url->scheme == "https";
    return WindowUrl{web ? WindowUrl::Kind::External : WindowUrl::Kind::Custom, url->href()};
}

Result<Rgba> parse_hex_colour(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits[0] == '#') digits.remove_prefix(1);
    // One '#' at most has been dropped, so "##fff" still counts four characters and fails here; so
    // does a four-digit form with alpha.
    if (digits.size() != 3 && digits.size() != 6 && digits.size() != 8)
        return make_error("colour \"" + std::string(text) + "\" must have 3, 6 or 8 hex digits");
    std::uint8_t parts[4] = {0, 0, 0, 255};
    // Checks every digit before converting, so hex_digit cannot return -1 in the sums below, where
    // the cast would turn it into a wrong byte.
    for (char c : digits)
        if (hex_digit(c) < 0) return make_error("colour \"" + std::string(text) + "\" has a non-hex digit");
    if (digits.size() == 3) {
        // Multiplying by 17 repeats the digit: 'a' is 10, and 10 * 17 = 170 = 0xaa.
        for (int i = 0; i < 3; ++i) parts[i] = static_cast<std::uint8_t>(hex_digit(digits[i]) * 17);
    } else {
        // Six digits fill three parts and leave alpha at 255; eight fill all four. The pair "80"
        // gives 8 * 16 + 0 = 128.
        for (std::size_t i = 0; i < digits.size() / 2; ++i)
            parts[i] = static_cast<std::uint8_t>(hex_digit(digits[2 * i]) * 16 + hex_digit(digits[2 * i + 1]));
    }
    return Rgba{parts[0], parts[1], parts[2], parts[3]};
}

Result<WindowDefinition> read_window_definition(const json& document) {
    if (!document.is_object()) return make_error(std::string("window definition: expected an object, got ") + type_name(document));
    WindowDefinition def;
    std::set<std::string> used;
    for (const Field& field : fields()) {
        const std::string camel = field.camel;
        std::string names[3] = {camel, kebab(camel), field.extra_alias ? field.extra_alias : ""};
        const std::string* found = nullptr;
        for (const std::string& name : names) {
            // A key without capitals has equal camel and kebab forms; skipping a name equal to the
            // one found keeps "label" from clashing with itself. Two different spellings together,
            // such as "minWidth" and "min-width", are an error even if their values agree.
            if (name.empty() || (found && name == *found) || !document.contains(name)) continue;
            if (found) return make_error("window keys \"" + *found + "\" and \"" + name + "\" name the same setting");
            // Points into names, which lives until the end of this iteration; used therefore keeps
            // its own copy of the string.
            found = &name;
        }
        if (!found) continue;
        // An absent key never gets here, so its default stays. The spelling found is passed on for
        // messages.
        if (auto r = field.apply(document.at(*found), *found, def); !r) return r.error();
        used.insert(*found);
    }
    // Runs after the fields, so a bad value or a doubled setting is reported before an unknown
    // key.
    for (auto it = document.begin(); it != document.end(); ++it)
        if (!used.contains(it.key())) return make_error("window definition: unknown key \"" + it.key() + "\"");
    return def;
}

}  // namespace vantoro
