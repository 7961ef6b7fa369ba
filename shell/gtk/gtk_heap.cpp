#include "shell/gtk/gtk_heap.h"

#include <glib.h>
#include <malloc.h>

namespace vantoro::gtk {
namespace {

// A page's first frames are drawn well within this after it has loaded.
constexpr guint kFirstFramesMs = 1000;

}  // namespace

void release_start_up_heap_soon() {
#ifdef __GLIBC__
    static bool scheduled = false;
    if (scheduled) return;
    scheduled = true;
    g_timeout_add_once(kFirstFramesMs, [](gpointer) { malloc_trim(0); }, nullptr);
#endif
}

}  // namespace vantoro::gtk
