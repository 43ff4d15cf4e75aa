/*
 * Runs the module switches straight on the till's database file, without a window. main gathers
 * the settings, the output streams and the arguments, and run works only on what it is handed. Run
 * checks in a fixed order, arguments, configured server, database file, then the hold on the
 * folder, and opens the database only when all four pass.
 */
#include "app/modules_command.h"

#include "app/app_entry.h"
#include "app/app_services.h"
#include "app_indexes/application_indexes.h"
#include "backend/enterprise_modules.h"
#include "clock/clock.h"
#include "docdb/local_client.h"
#include "foundation/app_translations.h"
#include "platform/deployment_settings.h"
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>


namespace ModulesCommand {

namespace M = backend::EnterpriseModules;

// argv[0] is the program itself, so the option counts only in first place; anywhere later it is
// ignored here.
bool asked(int argc, char** argv) { return argc > 1 && kOption == QLatin1String(argv[1]); }

int run(const QString& dataFolder, const platform::DeploymentSettings& settings, const QStringList& arguments,
        QTextStream& out, QTextStream& err) {
    const std::optional<M::Command> command = M::parse(arguments, err);
    if (!command) return 2;
    const QString server = settings.value(platform::Setting::apiBaseUrl);
    if (!server.isEmpty()) {
        err << trParams(QStringLiteral("modules_command_shared_device"), {{QStringLiteral("value"), server}}) << Qt::endl;
        return 1;
    }
    const QString folder = QDir(dataFolder).absolutePath();
    const QString file = QDir(folder).filePath(kApplicationDatabaseFile);
    if (!QFileInfo::exists(file)) {
        err << trParams(QStringLiteral("modules_command_no_data"), {{QStringLiteral("value"), QDir::toNativeSeparators(folder)}})
            << Qt::endl;
        return 1;
    }
    // A running till keeps the session's copies in memory and writes them back: it must be closed.
    platform::SingleInstance guard(folder);
    // The guard is declared before the database is opened and lives until run returns, so the
    // folder stays held through the close below.
    if (!guard.acquire()) {
        err << trParams(QStringLiteral("modules_command_folder_held"), {{QStringLiteral("value"), QDir::toNativeSeparators(folder)}})
            << Qt::endl;
        return 1;
    }
    platform::SystemClock clock;
    try {
        auto db = openApplicationDatabase(file, clock);
        const int code = M::execute(docdb::Database(db), *command, out, err);
        db->closeForExit();
        return code;
    } catch (const std::exception& e) {
        err << M::errorText(e) << Qt::endl;
        return 1;
    }
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    nameApplication();
    platform::DeploymentSettings settings;
    settings.setProfile(embeddedProfile());
    settings.load();
    QTextStream out(stdout), err(stderr);
    // Drops the program and the option: "dorvik --modules 42 +rh" hands run "42" and "+rh".
    return run(AppServices::defaultDataFolder(), settings, QCoreApplication::arguments().mid(2), out, err);
}

}  // namespace ModulesCommand
