// Vantoro: the desktop shell of the option-chain web application.
#include "shell/gtk/gtk_app.h"
#include "shell/startup.h"

int main() {
    vantoro::gtk::GtkBackend backend;
    return vantoro::run_main(backend, vantoro::default_seams());
}
