#pragma once
// The menu the shell installs when the program supplies none.
#include <optional>
#include <string_view>

#include "shell/app/context.h"
#include "shell/menu/menu_model.h"

namespace vantoro {

// Application menu (titled with the package name), File, Edit, View, Window, Help.
// `reported_app_name` is the running application's name as the system reports it.
Menu build_default_menu(const Context& context, std::optional<std::string_view> reported_app_name);

}  // namespace vantoro
