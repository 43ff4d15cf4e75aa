/*
 * Holds the orders and figures of the customer selected on the page. A change of selection or a
 * refresh leads to reload, which clears the old content and starts loadFor on the archive's orders
 * or the database's; a generation number keeps late answers out. Repayments build a
 * CreditRepayment from the page's present mode each time, and opening an order waits for its page
 * to close before renewing the refresh key.
 */
#include "customers/client_detail_state.h"

#include "cash/currency_archive_support.h"
#include "customers/client_page_state.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "shell/shell_routes.h"

#include <QCoro/QCoroSignal>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcClientDetail, "dorvik.customers.detail")
}  // namespace

ClientDetailState::ClientDetailState(ClientPageState& page, Navigator& nav, ClientDetailSources sources, QObject* parent)
    : QObject(parent), page_(page), nav_(nav), sources_(std::move(sources)) {
    connect(&page_, &ClientPageState::selectionChanged, this, &ClientDetailState::selectionOrKeyChanged);
    connect(&page_, &ClientPageState::refreshed, this, &ClientDetailState::selectionOrKeyChanged);
    // A customer may already be selected when this is built, and no signal would announce it.
    selectionOrKeyChanged();
}

ClientDetailState::~ClientDetailState() = default;

const Boutique& ClientDetailState::shop() const { return page_.shop(); }

std::optional<CreditRepayment> ClientDetailState::repayment() const {
    // Without a till or a writer there is no repayment, and the three paying methods then return
    // without doing anything.
    if (!sources_.till || !sources_.writer) return std::nullopt;
    std::optional<CreditRepayment::Archive> archive;
    if (page_.isArchiveMode()) {
        // The callback is handed over with the repayment and may be called once the page has gone,
        // so it holds a guarded pointer.
        QPointer<ClientPageState> page(&page_);
        archive = CreditRepayment::Archive{page_.archiveId(), page_.archiveCommandes(), [page](const Commande& paid) {
                                               if (page) page->archiveOrderPaid(paid);
                                           }};
    }
    return CreditRepayment(*sources_.till, sources_.writer, page_.shop(), std::move(archive));
}

void ClientDetailState::setTab(int tab) {
    if (tab < summary || tab > insights || tab == tab_) return;
    tab_ = tab;
    emit tabChanged();
}

void ClientDetailState::selectionOrKeyChanged() {
    // Phase::Empty does not count as loaded, because it also stands for orders that could not be
    // read: the same customer with the same key is then tried again.
    const QString client = page_.selectedClient() ? page_.selectedClient()->id : QString();
    // Loaded when the customer or the refresh key changes, not at every redraw.
    if (client == loadedClient_ && page_.refreshKey() == loadedKey_ && phase_ != Phase::Empty) return;
    reload();
}

void ClientDetailState::reload() {
    // Noted before loading starts, so a repeated notice for the same customer and key does not
    // start a second load while this one runs.
    loadedKey_ = page_.refreshKey();
    loadedClient_ = page_.selectedClient() ? page_.selectedClient()->id : QString();
    tab_ = summary;
    orders_.clear();
    figures_ = {};
    // If A is loading as number 1 and B is then selected as number 2, A's answer finds 1 against 2
    // and is dropped.
    const int generation = ++generation_;
    if (!page_.selectedClient()) {
        phase_ = Phase::Empty;
        emit changed();
        return;
    }
    phase_ = Phase::Loading;
    emit changed();
    runInBackground(loadFor(loadedClient_, generation), logBackgroundFailure(QStringLiteral("customers.detail")));
}

QCoro::Task<void> ClientDetailState::loadFor(QString clientId, int generation) {
    QPointer<ClientDetailState> self(this);
    std::vector<Commande> orders;
    bool failed = false;
    if (page_.isArchiveMode()) {
        // Nothing is awaited for an archive, whose orders the page already holds.
        orders = CurrencyArchiveSupport::commandesForClient(clientId, page_.archiveCommandes());
    } else {
        try {
            QCoro::Task<std::vector<Commande>> loading = ClientOrders::load(page_.directory().database(), page_.directory().guard(),
                                                                              page_.clock(), page_.shop().id, clientId);
            orders = co_await loading;
        } catch (const std::exception& e) {
            qCWarning(lcClientDetail) << "orders unreadable" << clientId << e.what();
            failed = true;
        }
    }
    if (!self || generation != generation_) co_return;
    // Unreadable orders and no orders look alike to the user; only the log tells them apart.
    // Phase::Failed is kept for figures that cannot be computed.
    if (failed || orders.empty()) {
        phase_ = Phase::Empty;
        emit changed();
        co_return;
    }
    try {
        // The figures come first because they can throw: orders_ then stays empty, as reload left
        // it, and the next line may move the orders away.
        figures_ = ClientOrders::figures(orders);
        orders_ = std::move(orders);
        phase_ = Phase::Ready;
    } catch (const std::exception& e) {
        qCWarning(lcClientDetail) << "figures failed" << clientId << e.what();
        phase_ = Phase::Failed;
    }
    emit changed();
}

QCoro::Task<void> ClientDetailState::payerCredit(Commande order, CreditRepayment::Presenter& presenter) {
    // The repayment is kept in a local for the whole wait, since the running task was started on
    // that object.
    const std::optional<CreditRepayment> r = repayment();
    if (!r) co_return;
    QCoro::Task<std::optional<Commande>> paying = r->payerCredit(std::move(order), presenter);
    co_await paying;
}

QCoro::Task<void> ClientDetailState::payerCreditPartiel(CreditRepayment::Presenter& presenter) {
    const std::optional<CreditRepayment> r = repayment();
    if (!r) co_return;
    QCoro::Task<bool> paying = r->payerCreditPartiel(page_.selectedClient(), presenter);
    co_await paying;
}

QCoro::Task<void> ClientDetailState::payerTousLesCredits(CreditRepayment::Presenter& presenter) {
    const std::optional<CreditRepayment> r = repayment();
    if (!r) co_return;
    QCoro::Task<bool> paying = r->payerTousLesCredits(page_.selectedClient(), presenter);
    co_await paying;
}

QCoro::Task<void> ClientDetailState::openCommande(Commande order) {
    QPointer<ClientPageState> page(&page_);
    docdb::Map args = ModuleArgs::forShop(page_.shop(), page_.showDrawer());
    args.insert(ModuleArgs::openRestaurantOrders, false);
    args.insert(ModuleArgs::proFormat, order.proFormat);
    args.insert(ModuleArgs::commandeId, order.id);
    nav_.push(ModuleRoutes::commandes, args);
    // Read straight after the push, so that it is the page just opened. If there is none, the key
    // is renewed at once.
    if (QPointer<QObject> top = nav_.topPage()) {
        // Awaited through an object of our own: the page's own signals die with it.
        QObject relay;
        // Renaming the relay from empty to "closed" emits objectNameChanged, which ends the wait
        // below.
        QObject::connect(top.data(), &QObject::destroyed, &relay, [&relay] { relay.setObjectName(QStringLiteral("closed")); });
        co_await qCoro(&relay, &QObject::objectNameChanged);
    }
    // This object may have been destroyed while the order was open, so only the local guarded
    // pointer is used from here, not page_.
    if (page) page->renewRefreshKey();
}
