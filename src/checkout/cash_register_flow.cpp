#include "checkout/cash_register_flow.h"

#include "cash/caisse.h"
#include "foundation/dates.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "shell/shell_routes.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QPointer>

#include <exception>

using Mode = CashRegisterFlow::Mode;
using PriorOrderCashTarget = CashRegisterFlow::PriorOrderCashTarget;
using Presenter = CashRegisterFlow::Presenter;

// The coroutines take the till and presenter by value, never the flow: a task may outlive the
// wiring that made it (a test's next wiring replaces it).
namespace {

bool openHere(const Boutique& shop, const CashDevice& device) { return Caisse::haveOpenCashRegister(shop.id, device); }

// Awaited only to refresh the mirror from the stored session: a failure changes nothing.
QCoro::Task<void> refreshMirror(Boutique shop, CashDevice device) {
    try {
        auto load = Caisse::loadOpenSession(shop, device);
        co_await load;
    } catch (const std::exception& e) {
        qWarning() << "cash session refresh failed:" << e.what();
    }
}

// Best effort: a shop that does not manage cash goes on even when no id comes back.
QCoro::Task<void> openSilently(Boutique shop, CashDevice device) {
    if (openHere(shop, device)) co_return;
    auto opening = Caisse::openDailyCashRegister(shop, 0, device);
    co_await opening;
}

QCoro::Task<bool> showSheet(Boutique shop, Mode mode, CashDevice device, std::shared_ptr<Presenter> presenter) {
    if (!shop.caisse) {
        auto silent = openSilently(shop, device);
        co_await silent;
        co_return true;
    }
    const Mode resolved = mode == Mode::Auto ? (openHere(shop, device) ? Mode::Close : Mode::Open) : mode;
    // Only a closing may be dismissed by a tap outside: the opening must be answered.
    const bool dismissible = resolved == Mode::Close;
    auto sheet = presenter->showSheet(shop, resolved, dismissible);
    const bool ended = co_await sheet;
    co_return ended;
}

QCoro::Task<bool> ensureOpenOn(Boutique shop, CashDevice device, std::shared_ptr<Presenter> presenter) {
    if (!shop.caisse) {
        auto silent = openSilently(shop, device);
        co_await silent;
        co_return true;
    }
    if (!openHere(shop, device)) {
        auto sheet = showSheet(shop, Mode::Open, device, presenter);
        const bool opened = co_await sheet;
        co_return opened;
    }
    auto refresh = refreshMirror(shop, device);
    co_await refresh;
    co_return true;
}

QCoro::Task<void> openSellingEntry(Navigator& nav, Boutique shop, SellingEntry::Options o, CashDevice device,
                                   std::shared_ptr<Presenter> presenter) {
    if (shop.caisse) {
        // Named tasks, one per branch: g++ 12 frees a task awaited inside a condition twice.
        if (openHere(shop, device)) {
            auto refresh = refreshMirror(shop, device);
            co_await refresh;
        } else {
            auto ensure = ensureOpenOn(shop, device, presenter);
            const bool opened = co_await ensure;
            if (!opened) co_return;
        }
    } else {
        auto silent = openSilently(shop, device);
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

QCoro::Task<std::optional<PriorOrderCashTarget>> askPrior(QString orderDateIso, std::shared_ptr<Presenter> presenter) {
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

}  // namespace

CashRegisterFlow::CashRegisterFlow(CashDevice device, std::shared_ptr<Presenter> presenter)
    : device_(std::move(device)), presenter_(std::move(presenter)) {}

QCoro::Task<void> CashRegisterFlow::navigateToHome(Navigator& nav, Boutique shop, Options options) {
    return openSellingEntry(nav, std::move(shop), std::move(options), device_, presenter_);
}

bool CashRegisterFlow::haveOpenCashRegister(const QString& shopId) { return Caisse::haveOpenCashRegister(shopId, device_); }

void CashRegisterFlow::openDailyCashRegister(const Boutique& shop, qint64 amount) {
    runInBackground(
        [](Boutique s, qint64 a, CashDevice d) -> QCoro::Task<void> {
            auto opening = Caisse::openDailyCashRegister(s, a, d);
            co_await opening;
        }(shop, amount, device_),
        logBackgroundFailure(QStringLiteral("cash session opening")));
}

QCoro::Task<bool> CashRegisterFlow::ensureOpen(Boutique shop) { return ensureOpenOn(std::move(shop), device_, presenter_); }

QCoro::Task<bool> CashRegisterFlow::show(Boutique shop, Mode mode) { return showSheet(std::move(shop), mode, device_, presenter_); }

QCoro::Task<bool> CashRegisterFlow::guardSale(Boutique shop, bool proformat) {
    if (!shop.caisse || proformat || openHere(shop, device_)) return []() -> QCoro::Task<bool> { co_return true; }();
    return ensureOpenOn(std::move(shop), device_, presenter_);
}

QCoro::Task<std::optional<PriorOrderCashTarget>> CashRegisterFlow::askPriorOrderCashTarget(QString orderDateIso) {
    return askPrior(std::move(orderDateIso), presenter_);
}
