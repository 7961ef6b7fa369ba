/*
 * Plain value types that nest into Context, which holds the configuration next to package details,
 * icons, assets and the permission tables. Nothing here parses or checks a value; a field nobody
 * sets keeps the default written beside it. An optional keeps "not set" apart from an empty value,
 * and settings of free shape stay as JSON for their reader to interpret.
 */
#pragma once
// The application context: the one read-only record the shell configures itself from.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/permission_catalogue.h"
#include "bridge/permission_table.h"
#include "shell/assets.h"
#include "shell/window_definition.h"
#include "support/semver.h"

namespace vantoro {

struct SecurityConfig {
    // An empty optional means no setting, while a held JSON null still counts as a value, so test
    // the optional before looking at the JSON.
    std::optional<nlohmann::json> csp;
    std::optional<nlohmann::json> dev_csp;
    bool freeze_prototype = false;
    bool dangerous_disable_asset_csp_modification = false;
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
    bool mac_os_private_api = false;
    bool with_global_api = false;
    bool enable_gtk_app_id = false;
};

struct BuildConfig {
    std::string frontend_dist = "../www";
    std::optional<std::string> dev_url;
    std::vector<std::string> additional_watch_folders;
};

struct BundleConfig {
    std::string targets = "all";
    std::vector<std::string> icons;
    std::optional<std::string> publisher;
    std::optional<std::string> copyright;
    std::string macos_minimum_system_version;
    bool macos_hardened_runtime = true;
    struct Pair {
        std::uint32_t a = 0, b = 0;
        bool operator==(const Pair&) const = default;
    };
    Pair dmg_window_size;
    Pair dmg_app_position;
    Pair dmg_applications_link_position;
    std::string ios_minimum_system_version;
    std::uint32_t android_min_sdk_version = 0;
    std::string rpm_release;
    std::uint32_t rpm_epoch = 0;
    std::string windows_webview_install_mode;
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

struct PackageInfo {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string crate_name;
};

// RGBA pixels, rows top to bottom, referenced in place.
struct Icon {
    // A view, not a copy: the pixels must outlive this Icon and every Context copied with it. At
    // four bytes a pixel, a 2 by 3 icon spans 24 bytes.
    std::span<const std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct Context {
    Config config;
    PackageInfo package;
    // Owned bytes, unlike the window icon below, so copying a Context copies them too.
    std::optional<std::vector<std::uint8_t>> app_icon;
    Icon default_window_icon;
    AssetTable assets;
    // Held separately from config.security.pattern: changing one leaves the other as it was.
    std::string pattern;  // "brownfield"
    PermissionTable permissions;
    PermissionCatalogue catalogue;
};

}  // namespace vantoro
