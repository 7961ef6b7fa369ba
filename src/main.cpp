// Vantoro: the desktop shell of the option-chain web application.
#if defined(__APPLE__)
#include "shell/cocoa/cocoa_backend.h"
#else
#include "shell/gtk/gtk_backend.h"
#endif
#include "shell/app/startup.h"

int main() {
#if defined(__APPLE__)
    vantoro::cocoa::CocoaBackend backend;
#else
    vantoro::gtk::GtkBackend backend;
#endif
    return vantoro::run_main(backend, vantoro::default_seams());
}
