// Hands start-up's freed heap back to the system once the first frames are drawn.
#include "shell/gtk/gtk_heap.h"

#include <glib.h>
#include <malloc.h>

#include "shell/gtk/gtk_main_loop.h"

namespace vantoro::gtk {
namespace {

// A page's first frames are drawn well within this after it has loaded.
constexpr std::chrono::milliseconds kFirstFrames{1000};

}  // namespace

void release_start_up_heap_soon() {
#ifdef __GLIBC__
    static bool scheduled = false;
    if (scheduled) return;
    scheduled = true;
    run_after(kFirstFrames, [] { malloc_trim(0); });
#endif
}

}  // namespace vantoro::gtk
