#include "app/app_entry.h"
#include "app/app_services.h"
#include "app/modules_command.h"
#include "platform/termination_signals.h"

#include <QApplication>

// The desktop host: one application whose event loop ends with its last window; the main
// window runs the entry point with no engine arguments.
int main(int argc, char** argv) {
    // The operator's module switches need no window.
    if (ModulesCommand::asked(argc, argv)) return ModulesCommand::main(argc, argv);
    QApplication app(argc, argv);
    nameApplication();
    QApplication::setQuitOnLastWindowClosed(true);
    // A system shutting down asks with SIGTERM: the till quits as from its window, its database
    // left as a clean stop leaves it.
    platform::TerminationSignals stop;
    QObject::connect(&stop, &platform::TerminationSignals::requested, &app, [] { QCoreApplication::quit(); });
    // Lives as long as the process: the windows and the services it hands out may be torn down
    // after the event loop ends.
    auto* services = new AppServices(embeddedProfile());
    services->windows().install(app);
    auto start = dorvikMain(*services, QApplication::arguments().mid(1));
    const int code = app.exec();
    services->closeStoreForExit();
    return code;
}
