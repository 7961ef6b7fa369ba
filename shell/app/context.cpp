/*
 * Builds the shell's Context from the embedded configuration text and the caller's asset table,
 * and later answers questions from it. The text passes through the JSON parser, the config reader
 * and the checks here in turn, and the first failure returns an error instead of a partly filled
 * Context. An optional start URL replaces that of the first window before the URL is checked, so
 * both sources meet the same rule.
 */
#include "shell/app/context.h"

#include "shell/app/default_icon.h"
#include "shell/app/shell.h"
#include "shell/scheme/app_scheme.h"
#include "shell/window/window_geometry.h"

namespace vantoro {

// The span points at pixels kept until the process exits, so the Icon may outlive this Context. If
// decoding failed the span is empty while both sizes still read 512.
Icon Context::default_window_icon() const {
    return Icon{default_window_icon_rgba(), kDefaultIconSize, kDefaultIconSize};
}

Result<Context> build_context(AssetTable assets, const ContextOptions& options) {
    nlohmann::json document = nlohmann::json::parse(embedded_config_text(), nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) return make_error("the embedded configuration is not valid JSON");
    auto read = read_config_document(document, kOsName);
    if (!read) return make_error("the embedded configuration is invalid: " + read.error().message);

    Context ctx;
    ctx.config = std::move(read->config);
    // A reference into ctx, not a copy: the URL replaced below lands in the finished
    // configuration.
    auto& windows = ctx.config.app.windows;
    if (windows.empty()) return make_error("the embedded configuration defines no window");

    WindowDefinition& main_window = windows.front();
    if (options.start_url) {
        auto url = read_window_url(*options.start_url);
        if (!url) return url.error();
        main_window.url = std::move(*url);
    }
    // The start URL is a constant; if it does not parse, the build is broken.
    if (main_window.url.kind == WindowUrl::Kind::App)
        return make_error("the start URL \"" + main_window.url.value + "\" is not an absolute URL");

    // Both are optional in the configuration, and the dereferences below rely on this check.
    if (!ctx.config.product_name || !ctx.config.version)
        return make_error("the embedded configuration lacks the product name or version");
    auto version = parse_semver(*ctx.config.version);
    if (!version) return version.error();
    ctx.package = PackageInfo{*ctx.config.product_name, std::move(*version), std::move(read->package.authors),
                              std::move(read->package.description), std::move(read->package.package_name)};

    ctx.assets = std::move(assets);
    ctx.pattern = ctx.config.app.security.pattern;
    // No capability names a grant, so the table stays empty; the catalogue is data only.
    ctx.catalogue = build_permission_catalogue();
    return ctx;
}

std::string start_origin_for_window(const Context& context, std::string_view label) {
    const auto& windows = context.config.app.windows;
    if (windows.empty()) return "null";
    const WindowDefinition* def = &windows.front();
    // The loop runs on after a match, so with duplicate labels the last definition counts.
    for (const WindowDefinition& w : windows)
        if (w.label == label) def = &w;
    return start_origin(std::string_view(initial_url(*def, kAppSchemeRoot)));
}

}  // namespace vantoro
