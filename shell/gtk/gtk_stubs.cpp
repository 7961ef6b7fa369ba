// Empty installers until each concern's GTK file lands; each file then removes its stub here.
#include "shell/gtk/gtk_webview_host.h"

namespace vantoro::gtk {
}  // namespace vantoro::gtk
