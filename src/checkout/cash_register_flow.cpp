#include "checkout/cash_register_flow.h"

#include "cash/caisse.h"
#include "foundation/dates.h"
#include "foundation/offline_safe.h"
#include "shell/cash_session_seam.h"
#include "shell/shell_routes.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QPointer>

#include <exception>

namespace CashRegisterFlow {

namespace {

std::shared_ptr<Presenter>& presenterSlot() {
    static std::shared_ptr<Presenter> p;
    return p;
}

// Every decision rests on the device's mirror alone, never on a query.
bool openHere(const Boutique& shop) { return Caisse::haveOpenCashRegister(shop.id); }

// Awaited only to refresh the mirror from the stored session: a failure changes nothing.
QCoro::Task<void> refreshMirror(Boutique shop) {
    try {
        co_await Caisse::loadOpenSession(shop);
    } catch (const std::exception& e) {
        qWarning() << "cash session refresh failed:" << e.what();
    }
}

// Best effort: a shop that does not manage cash goes on even when no id comes back.
QCoro::Task<void> openSilently(Boutique shop) {
    if (!openHere(shop)) co_await Caisse::openDailyCashRegister(shop, 0);
}

QCoro::Task<void> openSellingEntry(Navigator& nav, Boutique shop, Options o) {
    if (shop.caisse) {
        if (openHere(shop)) co_await refreshMirror(shop);
        else if (!co_await ensureOpen(shop)) co_return;
    } else {
        co_await openSilently(shop);
    }
    const docdb::Map args = ModuleArgs::forSellingEntry(shop, o.fromBottom, o.commande, o.remboursement, o.commandeBrouillon);
    if (o.replaceAll) nav.replaceAll(ModuleRoutes::boutiqueSale, args);
    else nav.push(ModuleRoutes::boutiqueSale, args);
    QPointer<QObject> page = nav.topPage();
    if (!page) co_return;
    // Awaited through an object of our own: the page's own signals die with it.
    QObject relay;
    QObject::connect(page.data(), &QObject::destroyed, &relay, [&relay] { relay.setObjectName(QStringLiteral("closed")); });
    co_await qCoro(&relay, &QObject::objectNameChanged);
}

// The shell's seam over the real sessions.
class CaisseSessions : public CashSessionSeam {
public:
    bool haveOpenCashRegister(const QString& shopId) override { return Caisse::haveOpenCashRegister(shopId); }
    void openDailyCashRegister(const Boutique& shop, qint64 amount) override {
        runInBackground(
            [](Boutique s, qint64 a) -> QCoro::Task<void> { co_await Caisse::openDailyCashRegister(s, a); }(shop, amount),
            logBackgroundFailure(QStringLiteral("cash session opening")));
    }
};

}  // namespace

void install(std::shared_ptr<Presenter> presenter) {
    presenterSlot() = presenter;
    if (presenter) {
        setImplementation(openSellingEntry);
        CashSessions::setSeam(std::make_shared<CaisseSessions>());
    } else {
        setImplementation({});
        CashSessions::setSeam(nullptr);
    }
}

QCoro::Task<bool> show(Boutique shop, Mode mode) {
    if (!shop.caisse) {
        co_await openSilently(shop);
        co_return true;
    }
    const Mode resolved = mode == Mode::Auto ? (openHere(shop) ? Mode::Close : Mode::Open) : mode;
    const std::shared_ptr<Presenter> presenter = presenterSlot();
    if (!presenter) co_return false;
    // Only a closing may be dismissed by a tap outside: the opening must be answered.
    co_return co_await presenter->showSheet(shop, resolved, resolved == Mode::Close);
}

QCoro::Task<bool> ensureOpen(Boutique shop) {
    if (!shop.caisse) {
        co_await openSilently(shop);
        co_return true;
    }
    if (!openHere(shop)) co_return co_await show(shop, Mode::Open);
    co_await refreshMirror(shop);
    co_return true;
}

QCoro::Task<bool> guardSale(Boutique shop, bool proformat) {
    if (shop.caisse && !proformat && !openHere(shop)) co_return co_await ensureOpen(shop);
    co_return true;
}

QCoro::Task<std::optional<PriorOrderCashTarget>> askPriorOrderCashTarget(QString orderDateIso) {
    const std::shared_ptr<Presenter> presenter = presenterSlot();
    if (!presenter) co_return std::nullopt;
    QString shown = orderDateIso;
    try {
        shown = Dates::dateFormat(orderDateIso);
    } catch (const std::exception&) {
        // an unreadable date is asked about as stored
    }
    co_return co_await presenter->askPriorOrderCashTarget(shown);
}

}  // namespace CashRegisterFlow
