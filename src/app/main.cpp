#include "app/app_entry.h"
#include "app/window_host.h"

#include <QApplication>

// The desktop host: one application whose event loop ends with its last window; the main
// window runs the entry point with no engine arguments.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    nameApplication();
    QApplication::setQuitOnLastWindowClosed(true);
    WindowHost::install(app);
    auto start = dorvikMain(QApplication::arguments().mid(1));
    return app.exec();
}
