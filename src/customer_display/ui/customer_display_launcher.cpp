#include "customer_display/ui/customer_display_launcher.h"

#include "customer_display/ui/customer_display_window_app.h"
#include "foundation/app_translations.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/theme.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

#include <QCoro/QCoroSignal>

#include <memory>

namespace {

QStringList screenNames() {
    QStringList out;
    for (QScreen* s : QGuiApplication::screens()) out << s->name();
    return out;
}

QString primaryName() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->name() : QString();
}

// One button per screen and a cancel, in the alert dialog of the view kit.
QCoro::Task<std::optional<QString>> chooseScreen(QStringList candidates) {
    auto* dialog = new MessageBoxDialog(AppTranslations::tr(QStringLiteral("customer_display_menu")),
                                        AppTranslations::tr(QStringLiteral("customer_display_detach")));
    auto picked = std::make_shared<std::optional<QString>>();
    for (const QString& name : candidates)
        dialog->addAction(name, Theme::brand, [dialog, picked, name] {
            *picked = name;
            dialog->close();
        });
    dialog->addAction(AppTranslations::tr(QStringLiteral("cancel")), Theme::slate, [dialog] { dialog->close(); });
    dialog->open();
    co_await qCoro(dialog, &ModalOverlay::closed);
    co_return *picked;
}

QWidget* openDisplayWindow(QString screen) {
    auto* window = new CustomerDisplayWindowApp;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->prepareStandalone(screen);
    return window;
}

bool startDisplayProcess(QString screen) {
    return QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                   {QStringLiteral("--customer-display"), QStringLiteral("--display=") + screen});
}

}  // namespace

CustomerDisplayWindowLauncher::CustomerDisplayWindowLauncher(std::shared_ptr<CustomerDisplayService> feed,
                                                             std::shared_ptr<KitchenDisplayService> kitchen)
    : CustomerDisplayWindowLauncher(std::move(feed),
                                    Seams{screenNames, primaryName, chooseScreen, openDisplayWindow, startDisplayProcess},
                                    std::move(kitchen)) {}

CustomerDisplayWindowLauncher::CustomerDisplayWindowLauncher(std::shared_ptr<CustomerDisplayService> feed, Seams seams,
                                                             std::shared_ptr<KitchenDisplayService> kitchen)
    : feed_(std::move(feed)), kitchen_(std::move(kitchen)), seams_(std::move(seams)) {}

void CustomerDisplayWindowLauncher::ensureRemoteSync(const Boutique& shop) {
    if (kitchen_) kitchen_->ensureRemoteSync(shop);
}

std::vector<docdb::Map> CustomerDisplayWindowLauncher::readyTicketsSince(qint64 ms) {
    return kitchen_ ? kitchen_->readyTicketsSince(ms) : std::vector<docdb::Map>{};
}

void CustomerDisplayWindowLauncher::syncFromCommande(const Boutique& shop, const Commande& commande) {
    if (kitchen_) kitchen_->syncFromCommande(shop, commande);
}

std::optional<docdb::Map> CustomerDisplayWindowLauncher::readState() {
    return kitchen_ ? kitchen_->readState() : std::nullopt;
}

std::optional<QString> CustomerDisplayWindowLauncher::statusForCommande(const QString& commandeId) {
    return kitchen_ ? kitchen_->statusForCommande(commandeId) : std::nullopt;
}

void CustomerDisplayWindowLauncher::publishCart(const Boutique& shop, bool venteEnGros, const QList<Panier>& lines,
                                                qint64 reduction, qint64 total) {
    if (feed_) feed_->publishCart(shop, venteEnGros, lines, reduction, total);
}

void CustomerDisplayWindowLauncher::showThankYou(const Boutique& shop, qint64 amount, const QString& numero) {
    if (feed_) feed_->showThankYou(shop, amount, numero);
}

bool CustomerDisplayWindowLauncher::extraScreen() const { return seams_.screens().size() > 1; }

QCoro::Task<CustomerDisplayOpenResult> CustomerDisplayWindowLauncher::open(Boutique shop) {
    const QStringList screens = seams_.screens();
    if (screens.size() < 2) co_return CustomerDisplayOpenResult::cancelled;
    // The display already shown on its screen stays where it is.
    if (window_) co_return CustomerDisplayOpenResult::alreadyOpen;
    QStringList candidates = screens;
    candidates.removeAll(seams_.primary());
    if (candidates.isEmpty()) co_return CustomerDisplayOpenResult::cancelled;
    std::optional<QString> target;
    if (candidates.size() == 1) {
        target = candidates.front();
    } else {
        auto choosing = seams_.choose(candidates);
        target = co_await choosing;
    }
    if (!target) co_return CustomerDisplayOpenResult::cancelled;
    if (feed_) feed_->ensureWelcome(shop);
    if (QWidget* w = seams_.openWindow(*target)) {
        window_ = w;
        co_return CustomerDisplayOpenResult::opened;
    }
    co_return seams_.startProcess(*target) ? CustomerDisplayOpenResult::opened : CustomerDisplayOpenResult::failed;
}

bool CustomerDisplayWindowLauncher::launchOnStartup(const platform::DorvikSharedStorage& storage) {
    try {
        const platform::SharedFileRead read = storage.read(launchOnStartupFile);
        return read.state == platform::SharedFileRead::State::text && read.text.trimmed() == QLatin1String("true");
    } catch (const std::exception&) {
        return false;  // no shared folder: nothing asks for the display
    }
}

QCoro::Task<std::optional<CustomerDisplayOpenResult>> CustomerDisplayWindowLauncher::openOnLaunch(Boutique shop) {
    launchShop_ = shop;
    if (launched_) co_return std::nullopt;
    launched_ = true;
    bool wanted = false;
    if (seams_.launchOnStartup) {
        wanted = seams_.launchOnStartup();
    } else if (feed_) {
        wanted = launchOnStartup(feed_->storage());
    }
    if (!wanted || !extraScreen()) co_return std::nullopt;
    auto opening = open(std::move(shop));
    co_return co_await opening;
}
