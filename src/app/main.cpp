#include "diagnostics/diagnostics_runtime.h"
#include "ui/shell/main_window.h"
#include "ui/shell/selvane_application.h"

int main(int argc, char** argv) {
    // Diagnostics come first so that even a failing start-up leaves a record.
    norvale::initialize_diagnostics();
    norvale::SelvaneApplication app(argc, argv);
    norvale::MainWindow window;
    window.show();
    return app.exec();
}
