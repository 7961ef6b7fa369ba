#pragma once
// The application context: the one read-only record the shell configures itself from.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/permission_catalogue.h"
#include "bridge/permission_table.h"
#include "config/app_config.h"
#include "shell/scheme/assets.h"
#include "shell/window/window_definition.h"
#include "support/result.h"
#include "support/semver.h"

namespace vantoro {

// Identity of the application as the About panel and the bundle show it.
struct PackageInfo {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// RGBA pixels, rows top to bottom, referenced in place.
struct Icon {
    std::span<const std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Everything the shell configures itself from; built once, read-only afterwards.
struct Context {
    Config config;
    PackageInfo package;
    std::optional<std::vector<std::uint8_t>> app_icon;
    // The embedded icon, decoded on first use so that start-up does not pay for it.
    Icon default_window_icon() const;
    AssetTable assets;
    std::string pattern;  // "brownfield"
    PermissionTable permissions;
    PermissionCatalogue catalogue;
};

// What tests and the engine harness may change; a running shell always uses the defaults.
struct ContextOptions {
    std::optional<std::string> start_url;  // replaces the main window's URL
};

// Builds the context from the embedded configuration, taking ownership of the asset table.
Result<Context> build_context(AssetTable assets, const ContextOptions& options = {});

// The start origin kept with the app-scheme handler of the window `label` (the first
// window when no definition carries that label).
std::string start_origin_for_window(const Context& context, std::string_view label);

}  // namespace vantoro
