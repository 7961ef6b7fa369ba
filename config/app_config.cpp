/*
 * Turns the parsed configuration JSON into typed records, stopping at the first error and naming
 * the path of the setting at fault. An object is wrapped in a Section that remembers which keys
 * were asked for. A reader checks that it has an object, reads the keys it knows, and calls
 * finish() last, which rejects the rest. Typed reads leave the output's default in place for an
 * absent or null key. read_config_document drives the section readers and returns the record only
 * when they all succeed.
 */
#include "config/app_config.h"

#include <limits>
#include <set>

namespace vantoro {
namespace {

using nlohmann::json;

// Reads the keys of one JSON object by name and rejects any key nobody asked for,
// so a misspelt setting fails the build's start-up instead of being ignored.
class Section {
public:
    // Keeps a reference, not a copy, so the JSON must outlive the Section and its children.
    Section(const json& object, std::string path) : object_(object), path_(std::move(path)) {}

    // Needed on every section: on a non-object, get() finds nothing and finish() succeeds, so
    // without this check a string in place of a section would pass as one with all defaults.
    Result<void> check_object() const {
        if (object_.is_object()) return {};
        return make_error(path_ + ": expected an object, got " + object_.type_name());
    }

    // The value under `key`, or nullptr when absent or null.
    const json* get(const std::string& key) {
        // Marked before the lookup, so asking for a key is what makes it legal, even when its
        // value is null.
        seen_.insert(key);
        auto it = object_.find(key);
        if (it == object_.end() || it->is_null()) return nullptr;
        return &*it;
    }

    Error wrong(const std::string& key, const char* expected, const json& j) const {
        // For example: configuration.bundle.windows.webviewInstall.silent: expected a boolean, got
        // string.
        return make_error(name(key) + ": expected " + expected + ", got " + j.type_name());
    }
    std::string name(const std::string& key) const { return path_ + "." + key; }

    Result<void> boolean(const std::string& key, bool& out) {
        if (const json* j = get(key)) {
            if (!j->is_boolean()) return wrong(key, "a boolean", *j);
            out = j->get<bool>();
        }
        return {};
    }
    Result<void> string(const std::string& key, std::string& out) {
        if (const json* j = get(key)) {
            if (!j->is_string()) return wrong(key, "a string", *j);
            out = j->get<std::string>();
        }
        return {};
    }
    // Goes through the plain overload with a temporary, so out is set only after a successful read
    // and an absent key stays distinct from an empty string.
    Result<void> string(const std::string& key, std::optional<std::string>& out) {
        if (get(key)) {
            std::string s;
            if (auto r = string(key, s); !r) return r;
            out = std::move(s);
        }
        return {};
    }
    Result<void> u32(const std::string& key, std::uint32_t& out) {
        if (const json* j = get(key)) {
            // Signed values are tested for being non-negative before the unsigned conversion,
            // which would otherwise turn -1 into a huge number. 4294967295 passes, 4294967296
            // fails, and 21.0 fails because a floating-point value does not count as an integer
            // here.
            const bool whole = j->is_number_unsigned() || (j->is_number_integer() && j->get<std::int64_t>() >= 0);
            if (!whole || j->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
                return wrong(key, "an unsigned 32-bit integer", *j);
            out = static_cast<std::uint32_t>(j->get<std::uint64_t>());
        }
        return {};
    }
    Result<void> strings(const std::string& key, std::vector<std::string>& out) {
        if (const json* j = get(key)) {
            if (!j->is_array()) return wrong(key, "a list of strings", *j);
            // A list in the document replaces the default instead of extending it. A bad item
            // further on leaves out partly filled, so the caller must drop the output on error.
            out.clear();
            for (const json& item : *j) {
                if (!item.is_string()) return wrong(key, "a list of strings", item);
                out.push_back(item.get<std::string>());
            }
        }
        return {};
    }
    Result<void> strings(const std::string& key, std::optional<std::vector<std::string>>& out) {
        if (get(key)) {
            std::vector<std::string> v;
            if (auto r = strings(key, v); !r) return r;
            out = std::move(v);
        }
        return {};
    }
    Result<void> any(const std::string& key, std::optional<json>& out) {
        if (const json* j = get(key)) out = *j;
        return {};
    }
    // A pair of unsigned numbers stored under the two given names.
    Result<void> pair(const std::string& key, const char* a, const char* b, BundleConfig::Pair& out) {
        if (const json* j = get(key)) {
            // The nested Section gives errors the full path and refuses a third key. A missing
            // half keeps its value: {"x": 10} read into a fresh Pair gives a = 10 and b = 0.
            Section s(*j, name(key));
            if (auto r = s.check_object(); !r) return r;
            if (auto r = s.u32(a, out.a); !r) return r;
            if (auto r = s.u32(b, out.b); !r) return r;
            return s.finish();
        }
        return {};
    }

    // Sub-section; absent or null behaves as an empty object.
    Section child(const std::string& key) {
        // get() marks the key as seen in this section, but the keys inside belong to the child,
        // which needs its own finish().
        const json* j = get(key);
        return Section(j ? *j : empty(), name(key));
    }

    Result<void> finish() const {
        if (!object_.is_object()) return {};
        for (auto it = object_.begin(); it != object_.end(); ++it)
            if (!seen_.contains(it.key())) return make_error(path_ + ": unknown key \"" + it.key() + "\"");
        return {};
    }

private:
    static const json& empty() {
        // Static because Section holds a reference, and a temporary would be gone once child()
        // returns.
        static const json e = json::object();
        return e;
    }
    const json& object_;
    std::string path_;
    std::set<std::string> seen_;
};

// Returns the Error rather than the failed Result, so a Result<void> failure can leave a function
// with another result type, as in read_config_document. The do/while makes the macro a single
// statement.
#define VANTORO_TRY(expr)              \
    do {                               \
        if (auto r_ = (expr); !r_) return r_.error(); \
    } while (false)

Result<void> read_security(Section s, SecurityConfig& out) {
    VANTORO_TRY(s.check_object());
    VANTORO_TRY(s.any("csp", out.csp));
    VANTORO_TRY(s.any("developmentCsp", out.development_csp));
    VANTORO_TRY(s.boolean("freezePrototype", out.freeze_prototype));
    VANTORO_TRY(s.boolean("disableAssetCspModification", out.disable_asset_csp_modification));
    {
        Section asset = s.child("assetProtocol");
        VANTORO_TRY(asset.check_object());
        VANTORO_TRY(asset.boolean("enabled", out.asset_protocol_enabled));
        VANTORO_TRY(asset.strings("scope", out.asset_protocol_scope));
        VANTORO_TRY(asset.finish());
    }
    // An absent pattern keeps the brownfield default, so it passes the check below; an empty
    // string does not.
    VANTORO_TRY(s.string("pattern", out.pattern));
    // Only the plain pattern exists in this shell.
    if (out.pattern != "brownfield")
        return make_error(s.name("pattern") + ": only \"brownfield\" is supported, got \"" + out.pattern + "\"");
    if (const json* caps = s.get("capabilities")) {
        if (!caps->is_array()) return s.wrong("capabilities", "a list", *caps);
        out.capabilities.assign(caps->begin(), caps->end());
    }
    VANTORO_TRY(s.any("headers", out.headers));
    return s.finish();
}

Result<void> read_app(Section s, std::string_view os_name, AppConfig& out) {
    VANTORO_TRY(s.check_object());
    if (const json* windows = s.get("windows")) {
        if (!windows->is_array()) return s.wrong("windows", "a list", *windows);
        for (std::size_t i = 0; i < windows->size(); ++i) {
            // A copy, since the document is const and the URL may be rewritten. A url that is not
            // a string goes on unchanged to read_window_definition.
            json window = (*windows)[i];
            if (window.is_object() && window.contains("url") && window["url"].is_string()) {
                std::string url = window["url"].get<std::string>();
                // Five is the length of ${os}; with linux, app-${os}/${os}.html becomes
                // app-linux/linux.html. Each search starts again from the front, so os_name must
                // not contain ${os} itself or the loop would never end.
                for (std::size_t at; (at = url.find("${os}")) != std::string::npos;) url.replace(at, 5, os_name);
                window["url"] = url;
            }
            auto def = read_window_definition(window);
            if (!def) return make_error(s.name("windows") + "[" + std::to_string(i) + "]: " + def.error().message);
            out.windows.push_back(std::move(*def));
        }
    }
    VANTORO_TRY(read_security(s.child("security"), out.security));
    VANTORO_TRY(s.any("trayIcon", out.tray_icon));
    VANTORO_TRY(s.boolean("privateWindowApi", out.private_window_api));
    VANTORO_TRY(s.boolean("globalScriptObject", out.global_script_object));
    VANTORO_TRY(s.boolean("gtkApplicationId", out.gtk_application_id));
    return s.finish();
}

// Checks types only: paths, URLs and commands are stored as written.
Result<void> read_build(Section s, BuildConfig& out) {
    VANTORO_TRY(s.check_object());
    VANTORO_TRY(s.string("frontendDirectory", out.frontend_directory));
    VANTORO_TRY(s.string("developmentUrl", out.development_url));
    VANTORO_TRY(s.string("runner", out.runner));
    VANTORO_TRY(s.string("developmentCommand", out.development_command));
    VANTORO_TRY(s.string("buildCommand", out.build_command));
    VANTORO_TRY(s.string("bundleCommand", out.bundle_command));
    VANTORO_TRY(s.strings("features", out.features));
    VANTORO_TRY(s.strings("watchedFolders", out.watched_folders));
    return s.finish();
}

Result<void> read_bundle(Section s, BundleConfig& out) {
    VANTORO_TRY(s.check_object());
    VANTORO_TRY(s.string("targets", out.targets));
    VANTORO_TRY(s.strings("icons", out.icons));
    VANTORO_TRY(s.string("publisher", out.publisher));
    VANTORO_TRY(s.string("copyright", out.copyright));
    {
        Section mac = s.child("macos");
        VANTORO_TRY(mac.check_object());
        VANTORO_TRY(mac.string("minimumSystemVersion", out.macos_minimum_system_version));
        VANTORO_TRY(mac.boolean("hardenedRuntime", out.macos_hardened_runtime));
        if (const json* files = mac.get("files")) {
            if (!files->is_object()) return mac.wrong("files", "an object", *files);
            for (auto it = files->begin(); it != files->end(); ++it) {
                // Unlike a setting read through get(), a null here is an error, because the
                // entries are walked directly.
                if (!it->is_string()) return mac.wrong("files." + it.key(), "a string", *it);
                out.macos_files[it.key()] = it->get<std::string>();
            }
        }
        Section dmg = mac.child("dmg");
        VANTORO_TRY(dmg.check_object());
        VANTORO_TRY(dmg.pair("windowSize", "width", "height", out.dmg_window_size));
        VANTORO_TRY(dmg.pair("appPosition", "x", "y", out.dmg_app_position));
        VANTORO_TRY(dmg.pair("applicationsLinkPosition", "x", "y", out.dmg_applications_link_position));
        // Asked for first so that absence stays an empty optional instead of a pair at 0, 0. The
        // second lookup inside pair() is harmless, as seen_ is a set.
        if (dmg.get("windowPosition")) {
            BundleConfig::Pair p;
            VANTORO_TRY(dmg.pair("windowPosition", "x", "y", p));
            out.dmg_window_position = p;
        }
        VANTORO_TRY(dmg.string("background", out.dmg_background));
        VANTORO_TRY(dmg.finish());
        VANTORO_TRY(mac.finish());
    }
    {
        Section ios = s.child("ios");
        VANTORO_TRY(ios.check_object());
        VANTORO_TRY(ios.string("minimumSystemVersion", out.ios_minimum_system_version));
        VANTORO_TRY(ios.finish());
    }
    {
        Section android = s.child("android");
        VANTORO_TRY(android.check_object());
        VANTORO_TRY(android.u32("minSdkVersion", out.android_min_sdk_version));
        VANTORO_TRY(android.finish());
    }
    {
        // A variable named plain linux would be replaced by 1 where GCC's GNU dialects predefine
        // that macro.
        Section linux_section = s.child("linux");
        VANTORO_TRY(linux_section.check_object());
        Section rpm = linux_section.child("rpm");
        VANTORO_TRY(rpm.check_object());
        VANTORO_TRY(rpm.string("release", out.rpm_release));
        VANTORO_TRY(rpm.u32("epoch", out.rpm_epoch));
        VANTORO_TRY(rpm.finish());
        VANTORO_TRY(linux_section.finish());
    }
    {
        Section windows = s.child("windows");
        VANTORO_TRY(windows.check_object());
        Section mode = windows.child("webviewInstall");
        VANTORO_TRY(mode.check_object());
        VANTORO_TRY(mode.string("method", out.windows_webview_install_mode.method));
        VANTORO_TRY(mode.boolean("silent", out.windows_webview_install_mode.silent));
        VANTORO_TRY(mode.finish());
        VANTORO_TRY(windows.finish());
    }
    return s.finish();
}

}  // namespace

Result<ConfigDocument> read_config_document(const json& document, std::string_view os_name) {
    ConfigDocument doc;
    Section top(document, "configuration");
    VANTORO_TRY(top.check_object());
    VANTORO_TRY(top.string("schema", doc.config.schema));
    VANTORO_TRY(top.string("productName", doc.config.product_name));
    VANTORO_TRY(top.string("executableName", doc.config.main_binary_name));
    VANTORO_TRY(top.string("version", doc.config.version));
    VANTORO_TRY(top.string("identifier", doc.config.identifier));
    // The field starts empty, so this one test catches an identifier that is absent, null or an
    // empty string.
    if (doc.config.identifier.empty()) return make_error("configuration.identifier: missing");
    VANTORO_TRY(read_app(top.child("app"), os_name, doc.config.app));
    VANTORO_TRY(read_build(top.child("build"), doc.config.build));
    VANTORO_TRY(read_bundle(top.child("bundle"), doc.config.bundle));
    if (const json* plugins = top.get("plugins")) {
        if (!plugins->is_object()) return top.wrong("plugins", "an object", *plugins);
        // Any plugin name is accepted, and its value is kept as raw JSON, null included.
        for (auto it = plugins->begin(); it != plugins->end(); ++it) doc.config.plugins[it.key()] = *it;
    }
    {
        Section package = top.child("package");
        VANTORO_TRY(package.check_object());
        VANTORO_TRY(package.string("authors", doc.package.authors));
        VANTORO_TRY(package.string("description", doc.package.description));
        VANTORO_TRY(package.string("packageName", doc.package.package_name));
        VANTORO_TRY(package.finish());
    }
    // Comes after every top-level key has been asked for; moved earlier, it would reject valid
    // sections such as package.
    VANTORO_TRY(top.finish());
    return doc;
}

}  // namespace vantoro
