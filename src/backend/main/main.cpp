// The back end as its own program: dorvik-backend --data <folder> [--port N] [--listen address].
#include "backend/backend_server.h"
#include "app_indexes/application_indexes.h"
#include "clock/clock.h"
#include "docdb/local_client.h"
#include "docdb/owner_only_files.h"
#include "platform/deployment_settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

// Runs in a fixed order: command line, settings, data folder, database, server, event loop. Exits
// with 2 when --data, --port or --listen is missing or wrong, and with 1 when start-up fails after
// that.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dorvik-backend"));
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Dorvik back end"));
    cli.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Data folder (accounts, token key, documents)."),
                                  QStringLiteral("folder"));
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address to listen on (default: loopback)."),
                                    QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Document database file (default: <data>/dorvik.sqlite, the application's own)."),
                                      QStringLiteral("file"));
    cli.addOption(port);
    cli.addOption(data);
    cli.addOption(listen);
    cli.addOption(database);
    // Ends the program by itself for --help and for unknown options, so nothing below runs then.
    cli.process(app);
    if (!cli.isSet(data)) {
        std::fputs("dorvik-backend: --data is required\n", stderr);
        return 2;
    }
    bool portOk = false;
    // Read as a wider number first, so that 70000 is refused below and not cut down to a valid
    // port by the cast to quint16.
    const uint portValue = cli.value(port).toUInt(&portOk);
    // Takes a numeric address only; a host name is not looked up and leaves the address null.
    const QHostAddress address(cli.value(listen));
    if (!portOk || portValue > 65535 || address.isNull()) {
        std::fputs("dorvik-backend: invalid --port or --listen\n", stderr);
        return 2;
    }
    // Read once here; everything below is handed what it needs of them.
    platform::DeploymentSettings settings;
    settings.load();
    // Declared outside the try block, as settings is, because the server is given pointers to both
    // and must be gone before them.
    platform::SystemClock clock;  // the back end's time, for as long as it runs
    const QString folder = QDir(cli.value(data)).absolutePath();
    // Has to come before the database is opened, whose default file lies in this folder.
    docdb::owner_only::makeFolder(folder);
    try {
        backend::BackendDeps deps;
        deps.dataFolder = folder;
        deps.settings = &settings;
        deps.smsSettings = backend::SmsSettings::from(settings);
        deps.clock = &clock;
        auto db = openApplicationDatabase(cli.isSet(database) ? cli.value(database)
                                                              : QDir(folder).filePath(kApplicationDatabaseFile),
                                          clock);
        deps.db = db;
        backend::BackendServer server(deps);
        // Returns the port really bound, which is the one to print: with --port 0 the system picks
        // it.
        const quint16 bound = server.listen(address, quint16(portValue));
        if (!bound) {
            std::fputs("dorvik-backend: cannot listen\n", stderr);
            return 1;
        }
        std::printf("dorvik-backend listening on %s port %u\n", qPrintable(address.toString()), unsigned(bound));
        // Into a pipe or a file stdout is buffered, and exec does not return while the server
        // runs; without the flush, a program waiting for this line to learn the port would not see
        // it.
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception& e) {
        // Errors thrown while the database is opened or the server is set up end here as one line
        // on stderr.
        std::fprintf(stderr, "dorvik-backend: %s\n", e.what());
        return 1;
    }
}
