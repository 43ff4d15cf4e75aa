// The shared server: dorvik-server --data <folder>. The back end's "/api/" endpoints and the
// document API over a PostgreSQL database that every till, phone and second screen of the
// deployment reaches. Its database, schema, listen address and port come from the deployment
// settings (config file or DORVIK_SERVER_* variables).
// dorvik-server modules <enterprise or owner's phone> [+rh -camions …]: lists or switches an
// enterprise's modules in that database, beside the running server, whose devices follow.
// dorvik-server upgrade-store: brings the database's store to this version's form and says
// what it did (the server does it too as it starts).
#include "backend/backend_server.h"
#include "backend/document_api.h"
#include "backend/enterprise_modules.h"
#include "backend/file_api.h"
#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "docdb/owner_only_files.h"
#include "docdb/pg_engine.h"
#include "platform/deployment_settings.h"
#include "platform/server_deployment_settings.h"
#include "platform/database_file_storage.h"
#include "platform/file_storage.h"
#include "platform/server_state_db.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSslConfiguration>
#include <QTextStream>

#include <cstdio>

namespace {
bool readDatabase(const platform::DeploymentSettings& settings, docdb::store::PgSettings& pg) {
    pg.conninfo = settings.value(platform::Setting::serverDatabase);
    pg.schema = settings.value(platform::Setting::serverSchema);
    if (!pg.conninfo.isEmpty()) return true;
    std::fputs("dorvik-server: the setting server/database (DORVIK_SERVER_DATABASE) is not set\n", stderr);
    return false;
}

int switchModules(const QStringList& arguments) {
    namespace M = backend::EnterpriseModules;
    QTextStream out(stdout), err(stderr);
    const std::optional<M::Command> command = M::parse(arguments, err);
    if (!command) return 2;
    platform::DeploymentSettings settings;
    settings.load();
    platform::SystemClock clock;
    docdb::store::PgSettings pg;
    if (!readDatabase(settings, pg)) return 2;
    try {
        // Its commits reach the running server through the change log, and its devices by the feed.
        auto db = docdb::LocalClient::openShared(pg, clock, docdb::LocalClient::OthersCommits::Ignored);
        declareApplicationIndexes(*db);
        backend::logByEnterprise(*db);
        return M::execute(docdb::Database(db), *command, out, err);
    } catch (const std::exception& e) {
        err << M::errorText(e) << Qt::endl;
        return 1;
    }
}
int upgradeStore() {
    platform::DeploymentSettings settings;
    settings.load();
    docdb::store::PgSettings pg;
    if (!readDatabase(settings, pg)) return 2;
    try {
        const QString done = docdb::store::upgradeSharedStore(pg);
        QTextStream(stdout) << (done.isEmpty() ? QStringLiteral("the store of schema %1 is of this version's form").arg(pg.schema)
                                               : done)
                            << Qt::endl;
        return 0;
    } catch (const std::exception& e) {
        QTextStream(stderr) << "dorvik-server: " << e.what() << Qt::endl;
        return 1;
    }
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dorvik-server"));
    if (const QStringList args = QCoreApplication::arguments(); args.size() > 1 && args.at(1) == QLatin1String("modules"))
        return switchModules(args.mid(2));
    if (const QStringList args = QCoreApplication::arguments(); args.size() == 2 && args.at(1) == QLatin1String("upgrade-store"))
        return upgradeStore();
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Dorvik shared server"));
    cli.addHelpOption();
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Data folder (this server's logs and caches)."),
                                  QStringLiteral("folder"));
    cli.addOption(data);
    cli.process(app);
    if (!cli.isSet(data)) {
        std::fputs("dorvik-server: --data is required\n", stderr);
        return 2;
    }
    platform::DeploymentSettings settings;  // read once, for as long as the server runs
    settings.load();
    platform::SystemClock clock;  // the server's time, for as long as it runs
    docdb::store::PgSettings pg;
    if (!readDatabase(settings, pg)) return 2;
    bool workersOk = false, timeoutOk = false;
    const int workers = settings.value(platform::Setting::serverWorkers).toInt(&workersOk);
    pg.statementTimeoutMs = settings.value(platform::Setting::serverStatementTimeoutMs).toInt(&timeoutOk);
    if (!workersOk || workers < 1 || workers > 64 || !timeoutOk || pg.statementTimeoutMs < 0) {
        std::fputs("dorvik-server: server/workers must be 1 to 64 and server/statement_timeout_ms 0 or more\n", stderr);
        return 2;
    }
    bool portOk = false;
    const uint port = settings.value(platform::Setting::serverPort).toUInt(&portOk);
    const QHostAddress address(settings.value(platform::Setting::serverListen));
    bool feedOk = false;
    const uint feedPort = settings.value(platform::Setting::serverFeedPort).toUInt(&feedOk);
    if (!portOk || port > 65535 || !feedOk || feedPort > 65535 || address.isNull()) {
        std::fputs("dorvik-server: invalid server/listen, server/port or server/feed_port\n", stderr);
        return 2;
    }
    backend::AccountLimits::Budget budget;
    bool failuresOk = false, accountOk = false, signUpsOk = false;
    budget.failuresPerAddress = settings.value(platform::Setting::serverSignInFailuresPerAddress).toInt(&failuresOk);
    budget.failuresPerAccount = settings.value(platform::Setting::serverSignInFailuresPerAccount).toInt(&accountOk);
    budget.signUpsPerAddress = settings.value(platform::Setting::serverSignUpsPerAddress).toInt(&signUpsOk);
    if (!failuresOk || !accountOk || !signUpsOk || budget.failuresPerAddress < 1 || budget.failuresPerAccount < 1 ||
        budget.signUpsPerAddress < 1) {
        std::fputs("dorvik-server: server/sign_in_failures_per_address, server/sign_in_failures_per_account and "
                   "server/sign_ups_per_address must be whole numbers from 1\n", stderr);
        return 2;
    }
    const QString folder = QDir(cli.value(data)).absolutePath();
    docdb::owner_only::makeFolder(folder);
    try {
        auto db = docdb::LocalClient::openShared(pg, clock);
        declareApplicationIndexes(*db);
        backend::BackendDeps deps;
        deps.dataFolder = folder;
        // Accounts, keys, codes and limits are the deployment's: any server answers as any other.
        deps.sharedState = std::make_shared<platform::ServerStateDb>(pg);
        deps.db = db;
        deps.clock = &clock;
        deps.settings = &settings;
        deps.smsSettings = backend::SmsSettings::from(settings);
        deps.codesToConsole = settings.value(platform::Setting::serverDevelopmentConsoleCodes).trimmed() == QLatin1String("true");
        // The workers' stores serve requests only; this one keeps the device feed and the
        // notification writer, and hears of the workers' commits through the change feed.
        deps.storeWorkers = workers;
        deps.openWorkerStore = [pg, &clock] {
            auto store = docdb::LocalClient::openShared(pg, clock, docdb::LocalClient::OthersCommits::Ignored);
            declareApplicationIndexes(*store);
            return store;
        };
        deps.documentFeed = true;
        deps.feedPort = quint16(feedPort);
        deps.limits = backend::ConnectionLimits::fromSettings(settings);
        // In the database, as every server of the deployment must read them, over a connection
        // of their own: a large upload holds no token's check. A files folder of an earlier
        // version moves in first.
        auto files = std::make_shared<platform::DatabaseFileStorage>(std::make_shared<platform::ServerStateDb>(pg),
                                                                     backend::kServerFilesBase, clock);
        files->importFolder(folder + QStringLiteral("/files"));
        deps.files = files;
        deps.publicUrl = settings.value(platform::Setting::serverPublicUrl);
        deps.accountLimits = budget;
        const QString certificate = settings.value(platform::Setting::serverTlsCertificate);
        const QString key = settings.value(platform::Setting::serverTlsKey);
        if (certificate.isEmpty() != key.isEmpty()) {
            std::fputs("dorvik-server: server/tls_certificate and server/tls_key go together\n", stderr);
            return 2;
        }
        if (!certificate.isEmpty()) deps.tls = std::make_shared<const QSslConfiguration>(backend::BackendServer::loadTls(certificate, key));
        backend::BackendServer server(deps);
        const quint16 bound = server.listen(address, quint16(port));
        if (!bound) {
            std::fputs("dorvik-server: cannot listen\n", stderr);
            return 1;
        }
        // The database is named by host and name only: the connection string may hold a password.
        std::printf("dorvik-server listening on %s port %u (device feed on %u)%s, documents in %s (%d workers)\n",
                    qPrintable(address.toString()), unsigned(bound), unsigned(server.feedPort()),
                    deps.tls ? " over TLS" : "", qPrintable(db->storeName()), workers);
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dorvik-server: %s\n", e.what());
        return 1;
    }
}
