#pragma once
// Start-up's large buffers, handed back to the system once it is over.
namespace vantoro::gtk {

// Showing the window and the first frames of its page free surfaces of several
// megabytes, and glibc's sliding thresholds then keep up to twice the largest of them
// unused in the heap (8 MiB for a 1280 x 800 window). The thresholds themselves stay as
// they are: with them a busy page reuses its frame buffers instead of mapping and
// zeroing them every frame. Called when the first page has loaded; the freed memory is
// handed back once, shortly after, when the first frames have been drawn.
void release_start_up_heap_soon();

}  // namespace vantoro::gtk
