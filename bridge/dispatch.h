#pragma once
// The bridge's dispatcher: checks every request (origin, invoke key, permission table)
// and hands it to the application's handler or a command group, or refuses it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/permission_table.h"
#include "bridge/request.h"
#include "bridge/responder.h"

namespace vantoro {

// The window and web view a request arrived through.
struct DispatchTarget {
    std::string window_label;
    std::string webview_label;
};

// A named group of built-in commands ("webview" for "plugin:webview|print").
class CommandGroup {
public:
    virtual ~CommandGroup() = default;
    // Answers the command and returns true, or returns false (responder untouched) when
    // the group has no command of that name.
    virtual bool handle(std::string_view command, BridgeRequest& request, BridgeResponder& responder) = 0;
};

// The application's own commands; returns false when it does not take the command.
using AppCommandHandler = std::function<bool(BridgeRequest& request, BridgeResponder& responder)>;

struct SplitCommand {
    bool group = false;
    std::string group_name;  // "webview"
    std::string name;        // "print"
};
SplitCommand split_command(std::string_view command);

// Byte comparison whose time does not depend on where the strings differ.
bool constant_time_equals(std::string_view a, std::string_view b);

class Dispatcher {
public:
    using Log = std::function<void(std::string_view line)>;

    // app_scheme/app_host identify local pages (the app scheme's base URL).
    Dispatcher(std::string invoke_key, const PermissionTable& table, std::string app_scheme, std::string app_host,
               Log log = {});

    void register_group(std::string name, std::shared_ptr<CommandGroup> group);
    void set_app_handler(AppCommandHandler handler) { app_handler_ = std::move(handler); }

    bool is_local(const Url& origin) const;
    // Whether a request presenting this key may go on; a wrong one is logged (without
    // either key) and the request gets no answer.
    bool admit(std::string_view presented_key);
    void dispatch(const DispatchTarget& target, BridgeRequest request, BridgeResponder responder);

private:
    struct Lookup {
        bool granted;
        bool app_permissions;
    };
    Lookup look_up(const std::string& command, const RequestOrigin& origin, const DispatchTarget& target);
    void run_app_handler(BridgeRequest& request, BridgeResponder& responder);
    void run_group(const SplitCommand& split, BridgeRequest& request, BridgeResponder& responder);

    const std::string invoke_key_;
    const std::string app_scheme_;
    const std::string app_host_;
    Log log_;
    AppCommandHandler app_handler_;

    std::mutex table_mutex_;  // held only for the table lookup
    const PermissionTable& table_;

    std::mutex groups_mutex_;  // never held together with table_mutex_
    std::map<std::string, std::shared_ptr<CommandGroup>, std::less<>> groups_;
};

}  // namespace vantoro
