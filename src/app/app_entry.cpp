#include "app/app_entry.h"

#include "app/app_context.h"
#include "app/app_routes.h"
#include "app/app_services.h"
#include "app/dorvik_pos.h"
#include "app/startup_failure.h"
#include "app/window_host.h"
#include "customer_display/customer_display_window.h"
#include "customer_display/ui/customer_display_window_app.h"
#include "app_indexes/application_indexes.h"
#include "catalogue/produit_image_loader.h"
#include "docdb/database.h"
#include "foundation/app_translations.h"
#include "foundation/dorvik_key_value_store.h"
#include "foundation/local_keys.h"
#include "foundation/qt_translations.h"
#include "foundation/write_guard_service.h"
#include "platform/auth_service.h"
#include "platform/deployment_settings.h"
#include "platform/key_value_store.h"
#include "pdf/ui/desktop_print_service.h"
#include "platform/single_instance.h"
#include "platform/dorvik_shared_storage.h"
#include "platform/termination_signals.h"
#include "ui/desktop_browser_launcher.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/theme.h"
#include "clock/clock.h"

#include <QDebug>
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {
QPointer<DorvikPos> g_pos;
QPointer<CustomerDisplayWindowApp> g_display;

// Maximise, show and focus once the window system is ready for it.
void initDesktopWindow(QWidget* window) {
    QTimer::singleShot(0, window, [window] {
        // Without a window manager a maximise request does nothing: take the screen first.
        if (QScreen* screen = window->screen()) window->setGeometry(screen->availableGeometry());
        window->showMaximized();
        window->raise();
        window->activateWindow();
    });
}

// One till per data folder. A second start asks the running one to come forward and leaves;
// when the running one does not answer, it says so in a window instead of starting beside it.
bool holdDataFolder(const QString& folder) {
    auto* guard = new platform::SingleInstance(folder, QCoreApplication::instance());
    if (guard->acquire()) {
        QObject::connect(guard, &platform::SingleInstance::activationRequested, guard, [] {
            if (!g_pos) return;
            g_pos->showMaximized();
            g_pos->raise();
            g_pos->activateWindow();
        });
        return true;
    }
    const bool told = guard->notifyRunning();
    delete guard;
    if (told) {
        qInfo("Dorvik already runs on %s: its window was brought forward.", qPrintable(folder));
        // The event loop has not started yet: quit once it does.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        return false;
    }
    StartupFailure failure;
    failure.title = QStringLiteral("Dorvik est déjà ouvert");
    failure.message = QStringLiteral("Dorvik fonctionne déjà sur ce dossier de données, mais ne répond pas. "
                                     "Fermez-le, puis relancez l'application.");
    failure.file = folder;
    showStartupFailure(failure, [](int code) { QCoreApplication::exit(code); });
    return false;
}
}  // namespace

// A static library's resources must be registered by hand (outside any namespace).
static void loadAppResources() { Q_INIT_RESOURCE(app_resources); }

DorvikPos* mainPosWindow() { return g_pos; }

void nameApplication() {
    // The name tills have always run under. No organisation: on this desktop it would become a
    // parent folder and move every till's data and settings.
    QCoreApplication::setApplicationName(QStringLiteral("dorvik"));
    QCoreApplication::setOrganizationName(QString());
}

QString embeddedProfile() {
    loadAppResources();
    return QStringLiteral(":/config/embedded.ini");
}

QCoro::Task<void> dorvikMain(AppServices& services, QStringList arguments) {
    // Every process of the till, the customer display's included, reads the same deployment.
    if (customer_display_window::isCustomerDisplayEngine(arguments)) {
        // The display meets the till through the shared files only: no store, database,
        // back end or sign-in here.
        auto* display = new CustomerDisplayWindowApp(
            platform::DorvikSharedStorage::fromSettings(services.settings()), services.clock(),
            services.images(), *qGuiApp);
        display->setAttribute(Qt::WA_DeleteOnClose);
        g_display = display;
        services.windows().attach(display);
        // Asked to stop, the display quits as a closed one does: its heartbeat says "0".
        auto* stop = new platform::TerminationSignals(display);
        QObject::connect(stop, &platform::TerminationSignals::requested, display, [] { QCoreApplication::quit(); });
        // Only the two-process test sets it: the display writes its state and page there.
        display->setProbeFolder(qEnvironmentVariable("DORVIK_TEST_CUSTOMER_DISPLAY_PROBE"));
        co_await display->prepareStandaloneCustomerWindow(customer_display_window::customerDisplayIdFromEngineArgs(arguments));
        co_return;
    }

    if (!holdDataFolder(services.dataFolder())) co_return;
    QString storeError;
    try {
        co_await DorvikKeyValueStore::init(services.store(), services.clock());
    } catch (const std::exception& e) {
        storeError = QString::fromUtf8(e.what());
    }
    if (!storeError.isNull()) {
        qCritical("Start-up failed: the local store cannot be opened: %s", qPrintable(storeError));
        const QString folder = co_await DorvikKeyValueStore::storageDirectoryPath();
        showStartupFailure(describeStartupFailure(StartupFailure::Step::LocalStore,
                                                  QDir(folder).filePath(platform::KeyValueStore::dataFileName()),
                                                  storeError),
                           [](int code) { QCoreApplication::exit(code); });
        co_return;
    }
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    AppTranslations::setLocale(DorvikPos::localeFromStore(services.store()));
    QtTranslations::follow(*QCoreApplication::instance());

    try {
        co_await services.start();
    } catch (const std::exception& e) {
        qCritical("Start-up failed: %s", e.what());
        // The database opens first; its file is the one a damaged start names.
        const bool database = !services.hasDatabase();
        showStartupFailure(describeStartupFailure(
                               database ? StartupFailure::Step::Database : StartupFailure::Step::Services,
                               database ? QDir(services.dataFolder()).filePath(kApplicationDatabaseFile) : QString(),
                               QString::fromUtf8(e.what())),
                           [](int code) { QCoreApplication::exit(code); });
        co_return;
    }

    auto* pos = new DorvikPos(services.store(), services.guard(), services.sessionServices(), services.toasts(),
                              services.reachability());
    const AppContext context = makeAppContext(services, *pos);
    pos->setOrderStats(context.orderStats);
    // The routes' objects live with the services, beyond the window and its pages.
    pos->setSellingEntry(services.keepWiring(registerAppRoutes(context)).selling);
    pdf::DesktopPrintService::Ports documentPorts;
    documentPorts.notify = [&toasts = services.toasts()](const QString& message, bool failed) {
        if (failed)
            MakeForm::errorMessage(toasts, message, tr(QStringLiteral("error")));
        else
            MakeForm::successMessage(toasts, message, tr(QStringLiteral("success")));
    };
    documentPorts.browser = std::make_shared<DesktopBrowserLauncher>();
    documentPorts.whatsappClickToChatUrl = services.settings().value(platform::Setting::whatsappClickToChatUrl);
    documentPorts.look = {Icons::icon(QStringLiteral("print"), Theme::slateDark, 22), Icons::icon(QStringLiteral("save"), Theme::slateDark, 22),
                          Icons::icon(QStringLiteral("email"), Theme::slateDark, 22), Icons::icon(QStringLiteral("chat"), Theme::slateDark, 22),
                          Icons::icon(QStringLiteral("close"), Theme::slateDark, 22)};
    pdf::installDesktopPrintService(std::move(documentPorts));
    pos->setAttribute(Qt::WA_DeleteOnClose);
    g_pos = pos;
    services.windows().attach(pos);
    initDesktopWindow(pos);

    services.startBackgroundTasks();
    if (context.store.hasData(LocalKeys::connected) &&
        services.auth().currentUser()) {
        QTimer::singleShot(0, pos, [migration = context.orderStats, &services] {
            try {
                runOrderStatsMigration(migration);
                services.syncRolePermissions();
            } catch (const std::exception& e) {
                qWarning() << "start-up: the session's background refresh failed:" << e.what();
            }
        });
    }
    pos->startBoot();
}
