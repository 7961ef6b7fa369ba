#pragma once
// The configuration record: the build-time settings the shell configures itself from.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/window/window_definition.h"
#include "support/result.h"

namespace vantoro {

struct SecurityConfig {
    std::optional<nlohmann::json> csp;      // a policy string, or directive -> sources
    std::optional<nlohmann::json> development_csp;  // same form
    bool freeze_prototype = false;
    bool disable_asset_csp_modification = false;
    bool asset_protocol_enabled = false;
    std::vector<std::string> asset_protocol_scope;
    std::string pattern = "brownfield";
    std::vector<nlohmann::json> capabilities;
    std::optional<nlohmann::json> headers;
};

struct AppConfig {
    std::vector<WindowDefinition> windows;
    SecurityConfig security;
    std::optional<nlohmann::json> tray_icon;
    bool private_window_api = false;
    bool global_script_object = false;
    bool gtk_application_id = false;
};

// Carried for tooling; nothing reads it at run time.
struct BuildConfig {
    std::string frontend_directory = "../www";
    std::optional<std::string> development_url;
    std::optional<std::string> runner;
    std::optional<std::string> development_command;
    std::optional<std::string> build_command;
    std::optional<std::string> bundle_command;
    std::optional<std::vector<std::string>> features;
    std::vector<std::string> watched_folders;
};

// Packaging settings; carried, never read at run time.
struct BundleConfig {
    struct Pair {
        std::uint32_t a = 0, b = 0;
        bool operator==(const Pair&) const = default;
    };
    struct WebviewInstallMode {
        std::string method = "bootstrapper-download";
        bool silent = true;
    };
    std::string targets = "all";
    std::vector<std::string> icons;
    std::optional<std::string> publisher;
    std::optional<std::string> copyright;
    std::string macos_minimum_system_version;
    bool macos_hardened_runtime = true;
    std::map<std::string, std::string> macos_files;
    Pair dmg_window_size;                 // width, height
    Pair dmg_app_position;                // x, y
    Pair dmg_applications_link_position;  // x, y
    std::optional<Pair> dmg_window_position;
    std::optional<std::string> dmg_background;
    std::string ios_minimum_system_version;
    std::uint32_t android_min_sdk_version = 0;
    std::string rpm_release;
    std::uint32_t rpm_epoch = 0;
    WebviewInstallMode windows_webview_install_mode;
};

struct Config {
    std::optional<std::string> schema;
    std::optional<std::string> product_name;
    std::optional<std::string> main_binary_name;
    std::optional<std::string> version;
    std::string identifier;
    AppConfig app;
    BuildConfig build;
    BundleConfig bundle;
    std::map<std::string, nlohmann::json> plugins;
};

// The fixed package strings the document carries beside the configuration record.
struct PackageText {
    std::string authors;
    std::string description;
    std::string package_name;
};

struct ConfigDocument {
    Config config;
    PackageText package;
};

// The text of config/vantoro.conf.json, embedded at build time.
std::string_view embedded_config_text();

// Reads the document; "${os}" in a window URL becomes `os_name`.
Result<ConfigDocument> read_config_document(const nlohmann::json& document, std::string_view os_name);

}  // namespace vantoro
