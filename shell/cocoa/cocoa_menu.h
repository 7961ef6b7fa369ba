#pragma once
// The application's main menu, built from the core's menu model.
#include "shell/app/shell.h"
#include "support/result.h"

namespace vantoro::cocoa {

// Builds the default menu and installs it as the main menu, registering its window,
// help and services menus. Main thread only.
Result<void> install_menu(const Shell& shell);

}  // namespace vantoro::cocoa
