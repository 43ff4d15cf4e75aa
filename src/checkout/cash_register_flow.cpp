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
        auto load = Caisse::loadOpenSession(shop);
        co_await load;
    } catch (const std::exception& e) {
        qWarning() << "cash session refresh failed:" << e.what();
    }
}

// Best effort: a shop that does not manage cash goes on even when no id comes back.
QCoro::Task<void> openSilently(Boutique shop) {
    if (openHere(shop)) co_return;
    auto opening = Caisse::openDailyCashRegister(shop, 0);
    co_await opening;
}

QCoro::Task<void> openSellingEntry(Navigator& nav, Boutique shop, Options o) {
    if (shop.caisse) {
        // Named tasks, one per branch: g++ 12 frees a task awaited inside a condition twice.
        if (openHere(shop)) {
            auto refresh = refreshMirror(shop);
            co_await refresh;
        } else {
            auto ensure = ensureOpen(shop);
            const bool opened = co_await ensure;
            if (!opened) co_return;
        }
    } else {
        auto silent = openSilently(shop);
        co_await silent;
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
            [](Boutique s, qint64 a) -> QCoro::Task<void> {
                auto opening = Caisse::openDailyCashRegister(s, a);
                co_await opening;
            }(shop, amount),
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
        auto silent = openSilently(shop);
        co_await silent;
        co_return true;
    }
    const Mode resolved = mode == Mode::Auto ? (openHere(shop) ? Mode::Close : Mode::Open) : mode;
    const std::shared_ptr<Presenter> presenter = presenterSlot();
    if (!presenter) co_return false;
    // Only a closing may be dismissed by a tap outside: the opening must be answered.
    const bool dismissible = resolved == Mode::Close;
    auto sheet = presenter->showSheet(shop, resolved, dismissible);
    const bool ended = co_await sheet;
    co_return ended;
}

QCoro::Task<bool> ensureOpen(Boutique shop) {
    if (!shop.caisse) {
        auto silent = openSilently(shop);
        co_await silent;
        co_return true;
    }
    if (!openHere(shop)) {
        auto sheet = show(shop, Mode::Open);
        const bool opened = co_await sheet;
        co_return opened;
    }
    auto refresh = refreshMirror(shop);
    co_await refresh;
    co_return true;
}

QCoro::Task<bool> guardSale(Boutique shop, bool proformat) {
    if (!shop.caisse || proformat || openHere(shop)) co_return true;
    auto ensure = ensureOpen(shop);
    const bool opened = co_await ensure;
    co_return opened;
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
    auto ask = presenter->askPriorOrderCashTarget(shown);
    const std::optional<PriorOrderCashTarget> answer = co_await ask;
    co_return answer;
}

}  // namespace CashRegisterFlow
