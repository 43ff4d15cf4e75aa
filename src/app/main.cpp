#include "app/app_entry.h"
#include "app/app_services.h"

#include <QApplication>

// The desktop host: one application whose event loop ends with its last window; the main
// window runs the entry point with no engine arguments.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    nameApplication();
    QApplication::setQuitOnLastWindowClosed(true);
    // Lives as long as the process: the windows and the services it hands out may be torn down
    // after the event loop ends.
    auto* services = new AppServices(embeddedProfile());
    services->windows().install(app);
    auto start = dorvikMain(*services, QApplication::arguments().mid(1));
    const int code = app.exec();
    services->closeStoreForExit();
    return code;
}
