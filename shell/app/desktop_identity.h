#pragma once
// How the running program names itself to a Linux desktop. Docks and launch feedback tie
// a window to its desktop entry (<identifier>.desktop, StartupWMClass) by these names, so
// all of them are the bundle identifier, on X11 and on Wayland, with or without a session
// bus (GTK otherwise falls back to the executable's name when it has no bus).
#include <string>

#include "config/app_config.h"

namespace vantoro {

struct DesktopIdentity {
    std::string application_id;  // the single-instance name on the session bus
    std::string program_name;    // the Wayland app id without a bus; the X11 class's instance part
    std::string window_class;    // the X11 class's class part
};

DesktopIdentity desktop_identity(const Config& config);

}  // namespace vantoro
