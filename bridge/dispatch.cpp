#include "bridge/dispatch.h"

#include "bridge/scripts.h"
#include "support/diagnostics.h"

namespace vantoro {

SplitCommand split_command(std::string_view command) {
    constexpr std::string_view prefix = "plugin:";
    if (!command.starts_with(prefix)) return {false, {}, std::string(command)};
    std::string_view rest = command.substr(prefix.size());
    const std::size_t bar = rest.find('|');
    if (bar == std::string_view::npos) return {true, std::string(rest), {}};
    std::string_view name = rest.substr(bar + 1);
    name = name.substr(0, name.find('|'));
    return {true, std::string(rest.substr(0, bar)), std::string(name)};
}

bool constant_time_equals(std::string_view a, std::string_view b) {
    // The loop runs over b (the shell's key) whatever a holds, so the time tells at most
    // whether the lengths differ, never where the first differing byte is.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const unsigned char presented = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        diff |= presented ^ static_cast<unsigned char>(b[i]);
    }
    return diff == 0;
}

Dispatcher::Dispatcher(std::string invoke_key, const PermissionTable& table, std::string app_scheme,
                       std::string app_host, Log log)
    : invoke_key_(std::move(invoke_key)),
      app_scheme_(std::move(app_scheme)),
      app_host_(std::move(app_host)),
      log_(std::move(log)),
      table_(table) {
    // A page can send wrong-key requests at any rate: the line is throttled and never
    // blocks the loop.
    if (!log_) log_ = [](std::string_view line) { report_diagnostic("wrong-invoke-key", std::string(line)); };
}

void Dispatcher::register_group(std::string name, std::shared_ptr<CommandGroup> group) {
    std::lock_guard lock(groups_mutex_);
    groups_[std::move(name)] = std::move(group);
}

bool Dispatcher::is_local(const Url& origin) const {
    // The front end is served by the app scheme, so (b) and (c) of the rule add nothing.
    return origin.scheme == app_scheme_ && origin.host && *origin.host == app_host_;
}

Dispatcher::Lookup Dispatcher::look_up(const std::string& command, const RequestOrigin& origin,
                                       const DispatchTarget& target) {
    std::lock_guard lock(table_mutex_);
    return {!resolve_grant(table_, command, origin, target.window_label, target.webview_label).empty(),
            table_.has_app_permissions};
}

void Dispatcher::run_app_handler(BridgeRequest& request, BridgeResponder& responder) {
    if (app_handler_ && app_handler_(request, responder)) return;
    responder.respond(BridgeResponse::refusal("Command " + request.command + " not found"));
}

void Dispatcher::run_group(const SplitCommand& split, BridgeRequest& request, BridgeResponder& responder) {
    std::lock_guard lock(groups_mutex_);
    auto it = groups_.find(split.group_name);
    if (it == groups_.end()) {
        responder.respond(BridgeResponse::refusal("plugin " + split.group_name + " not found"));
        return;
    }
    if (!it->second->handle(split.name, request, responder))
        responder.respond(BridgeResponse::refusal("Command " + split.name + " not found"));
}

bool Dispatcher::admit(std::string_view presented_key) {
    if (constant_time_equals(presented_key, invoke_key_)) return true;
    // Neither key is written: the line is for whoever reads the terminal.
    log_("vantoro: ignored a bridge request with a wrong invoke key");
    return false;
}

void Dispatcher::dispatch(const DispatchTarget& target, BridgeRequest request, BridgeResponder responder) {
    const RequestOrigin origin{is_local(request.origin), request.origin};
    if (!admit(request.invoke_key)) return;  // the responder goes unanswered
    const auto [granted, app_permissions] = look_up(request.command, origin, target);
    const SplitCommand split = split_command(request.command);
    if (origin.local && !app_permissions && !split.group) {
        run_app_handler(request, responder);
    } else if (request.command == kChannelFetchCommand || granted) {
        if (split.group)
            run_group(split, request, responder);
        else
            run_app_handler(request, responder);
    } else {
        responder.respond(BridgeResponse::refusal("Command " + request.command + " not allowed by ACL"));
    }
}

}  // namespace vantoro
