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

std::optional<CashDevice>& deviceSlot() {
    static std::optional<CashDevice> d;
    return d;
}

// Every decision rests on the device's mirror alone, never on a query; uninstalled, nothing is open.
bool openHere(const Boutique& shop) { return deviceSlot() && Caisse::haveOpenCashRegister(shop.id, *deviceSlot()); }

// Awaited only to refresh the mirror from the stored session: a failure changes nothing.
QCoro::Task<void> refreshMirror(Boutique shop) {
    if (!deviceSlot()) co_return;
    try {
        auto load = Caisse::loadOpenSession(shop, *deviceSlot());
        co_await load;
    } catch (const std::exception& e) {
        qWarning() << "cash session refresh failed:" << e.what();
    }
}

// Best effort: a shop that does not manage cash goes on even when no id comes back.
QCoro::Task<void> openSilently(Boutique shop) {
    if (!deviceSlot() || openHere(shop)) co_return;
    auto opening = Caisse::openDailyCashRegister(shop, 0, *deviceSlot());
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
    explicit CaisseSessions(CashDevice device) : device_(std::move(device)) {}
    bool haveOpenCashRegister(const QString& shopId) override { return Caisse::haveOpenCashRegister(shopId, device_); }
    void openDailyCashRegister(const Boutique& shop, qint64 amount) override {
        runInBackground(
            [](Boutique s, qint64 a, CashDevice d) -> QCoro::Task<void> {
                auto opening = Caisse::openDailyCashRegister(s, a, d);
                co_await opening;
            }(shop, amount, device_),
            logBackgroundFailure(QStringLiteral("cash session opening")));
    }

private:
    CashDevice device_;
};

}  // namespace

void install(std::shared_ptr<Presenter> presenter, CashDevice device) {
    presenterSlot() = std::move(presenter);
    deviceSlot() = device;
    setImplementation(openSellingEntry);
    CashSessions::setSeam(std::make_shared<CaisseSessions>(std::move(device)));
}

void uninstall() {
    presenterSlot() = nullptr;
    deviceSlot().reset();
    setImplementation({});
    CashSessions::setSeam(nullptr);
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
