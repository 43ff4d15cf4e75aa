/*
 * Keeps one customer's account page up to date from two sources. The movements come from a live
 * query in list_, with one proxy for the filtered rows and one for the newest few, while the
 * totals are always figured from list_ itself. The balance is read on its own by refreshSolde or
 * taken from a movement that submit has just recorded, and both go through setBalance so that the
 * outside listener hears of it. The coroutines check a guarded pointer after waiting, since the
 * page can be closed meanwhile.
 */
#include "customers/client_compte_page_state.h"

#include "catalogue/digital_produit_service.h"
#include "errors/what_of.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/money_keypad.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"

#include <QLoggingCategory>
#include <QPointer>

#include <limits>

Q_LOGGING_CATEGORY(lcClientCompte, "dorvik.customers.account")

namespace {

// The page shows the whole ledger and its totals: the list is not paged.
constexpr int kWholeLedger = std::numeric_limits<int>::max();

// Turns a failed read into an empty value, so that refreshSolde reaches its last lines and clears
// refreshing_ in either case.
QCoro::Task<std::optional<qint64>> valueOrNone(QCoro::Task<qint64> task) {
    std::optional<qint64> out;
    try {
        out = co_await std::move(task);
    } catch (...) {
        qCWarning(lcClientCompte) << "a figure of the customer's account not read, left out:" << dorvik::whatOf(std::current_exception());
    }
    co_return out;
}

struct Recorded {
    std::optional<MouvementCompteClient> mouvement;
    std::exception_ptr error;
};
// Carries the outcome out as a value, with either the movement or the error set. submit can then
// lift its waiting state in one place before it looks at which one came.
QCoro::Task<Recorded> recordedOf(QCoro::Task<MouvementCompteClient> task) {
    Recorded r;
    try {
        r.mouvement = co_await std::move(task);
    } catch (...) {
        r.error = std::current_exception();
    }
    co_return r;
}

}  // namespace

// device_ is copied before service_ takes the argument by move. The order of the members in the
// class decides this, so device_ must stay declared ahead of service_.
ClientComptePageState::ClientComptePageState(CashDevice device, Boutique shop, Customer client,
                                             std::function<void(const Customer&)> onUpdated, ShowReceipt showReceipt,
                                             QObject* parent)
    : QObject(parent),
      device_(device),
      service_(std::move(device)),
      shop_(std::move(shop)),
      client_(std::move(client)),
      onUpdated_(std::move(onUpdated)),
      showReceipt_(std::move(showReceipt)) {
    list_ = new QueryListModel(service_.queryMouvements(shop_, client_.id), MouvementRows::formatter(shop_.devise, device_.clock),
                               kWholeLedger, this);
    shown_ = new MouvementFilterProxy(list_, shop_.devise, device_.clock, this);
    recent_ = new FirstRowsProxy(list_, kRecentCount, this);
    // A failed listener keeps the list as it was and stops the loading.
    const auto settled = [this] {
        loading_ = false;
        emit changed();
    };
    connect(list_, &QueryListModel::snapshotApplied, this, settled);
    connect(list_, &QueryListModel::failed, this, settled);
    runInBackground(refreshSolde(), logBackgroundFailure(QStringLiteral("account balance")));
}

ClientComptePageState::~ClientComptePageState() = default;

QString ClientComptePageState::money(qint64 amount) const { return Money::moneyFormat(docdb::Value(amount), shop_.devise); }

// Each call decodes every document again, and both totals go through here, so a caller that needs
// several figures pays for the whole ledger each time.
std::vector<MouvementCompteClient> ClientComptePageState::loaded() const {
    std::vector<MouvementCompteClient> out;
    out.reserve(size_t(list_->rowCount()));
    for (int row = 0; row < list_->rowCount(); ++row) {
        const docdb::DocumentSnapshot& doc = list_->document(row);
        out.push_back(MouvementCompteClient::fromJson(doc.id(), doc.data(), device_.clock));
    }
    return out;
}

qint64 ClientComptePageState::depositsTotal() const {
    qint64 sum = 0;
    for (const auto& m : loaded())
        if (m.isDepot()) sum += m.montant;
    return sum;
}

// Amounts are added without a sign, the kind alone giving the direction: deposits of 5000 and 2000
// and a withdrawal of 1500 give totals of 7000 and 1500.
qint64 ClientComptePageState::withdrawalsTotal() const {
    qint64 sum = 0;
    for (const auto& m : loaded())
        if (!m.isDepot()) sum += m.montant;
    return sum;
}

int ClientComptePageState::movementCount() const { return list_->rowCount(); }
int ClientComptePageState::shownCount() const { return shown_->rowCount(); }

void ClientComptePageState::setSearch(const QString& text) {
    search_ = text;
    shown_->setCriteria(filter_, search_);
    emit changed();
}

void ClientComptePageState::setFilter(MouvementFilter filter) {
    filter_ = filter;
    shown_->setCriteria(filter_, search_);
    emit changed();
}

void ClientComptePageState::clearFilters() {
    search_.clear();
    filter_ = MouvementFilter::all;
    shown_->setCriteria(filter_, search_);
    emit changed();
}

// A search made only of spaces does not count as filtering, so it gets the text for an account
// without movements.
QString ClientComptePageState::emptyKey() const {
    return filtering() ? QStringLiteral("compte_client_no_search_results") : QStringLiteral("compte_client_no_movements");
}

MouvementCompteClient ClientComptePageState::mouvementOf(const QModelIndex& index) const {
    QModelIndex at = index;
    // Row numbers differ between the proxies and the list, so the index is mapped down one model
    // at a time: the first filtered row may be the fourth of list_. An index from an unrelated
    // model ends in a default movement.
    while (at.isValid() && at.model() != list_) {
        const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(at.model());
        if (!proxy) return {};
        at = proxy->mapToSource(at);
    }
    if (!at.isValid()) return {};
    const docdb::DocumentSnapshot& doc = list_->document(at.row());
    return MouvementCompteClient::fromJson(doc.id(), doc.data(), device_.clock);
}

QCoro::Task<void> ClientComptePageState::openReceipt(MouvementCompteClient m) {
    if (showReceipt_) co_await showReceipt_(shop_, std::move(m));
}

void ClientComptePageState::listen() {
    // Set before the restart, so that an answer arriving during it can still clear the flag.
    loading_ = true;
    list_->restart();
    emit changed();
}

void ClientComptePageState::refresh() {
    // refreshSolde raises the flag before it first waits, so a second request during a balance
    // read starts neither another read nor another restart of the list.
    if (refreshing_) return;
    runInBackground(refreshSolde(), logBackgroundFailure(QStringLiteral("account balance")));
    listen();
}

void ClientComptePageState::setBalance(qint64 balance) {
    // The customer itself is changed, so the next withdrawal check and the next recording both use
    // the new balance.
    client_.soldeCompte = balance;
    if (onUpdated_) onUpdated_(client_);
}

QCoro::Task<void> ClientComptePageState::refreshSolde() {
    QPointer<ClientComptePageState> self(this);
    refreshing_ = true;
    emit changed();
    const std::optional<qint64> stored = co_await valueOrNone(service_.lireSolde(client_.id));
    if (!self) co_return;
    // A failed read keeps the balance shown.
    if (stored) setBalance(*stored);
    refreshing_ = false;
    emit changed();
}

bool ClientComptePageState::mayOpenForm() {
    // With no user known the form is refused, just as for a user without the right.
    const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
    if (user && user->can(UserAction::ajouterModifierClients, device_.permissions())) return true;
    emit toast(false, T("permission_denied"), T("error"));
    return false;
}

qint64 ClientComptePageState::amountOf(const QString& typed) const { return MoneyKeypad::moneyToInt(typed, shop_.devise); }

QCoro::Task<bool> ClientComptePageState::submit(TypeMouvementCompteClient kind, QString typed, QString note) {
    const qint64 amount = amountOf(typed);
    if (amount <= 0) {
        emit toast(false, T("compte_client_invalid_amount"), T("error"));
        co_return false;
    }
    // The whole balance may be withdrawn: with 5000 shown, 5000 passes and 5001 is refused.
    if (kind == TypeMouvementCompteClient::retrait && amount > balance()) {
        emit toast(false, T("compte_client_insufficient_balance"), T("error"));
        co_return false;
    }
    // A second press while the first is being recorded is dropped without a toast, so one form
    // cannot record the movement twice.
    if (submitting_) co_return false;
    QPointer<ClientComptePageState> self(this);
    submitting_ = true;
    emit waitChanged(true);
    const std::optional<QString> kept = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    const Recorded r = co_await recordedOf(service_.enregistrerMouvement(shop_, client_, amount, kept, kind));
    if (!self) co_return false;
    submitting_ = false;
    emit waitChanged(false);
    if (!r.mouvement) {
        // The refusal's translated key, else the database's own message.
        emit toast(false, DigitalProduitService::failureText(r.error), T("error"));
        co_return false;
    }
    // A listener may delete this object while closing the form, hence the check right after. The
    // answer is still true, because the movement is already recorded.
    emit closeForm();
    if (!self) co_return true;
    // The balance comes from the recorded movement and is not worked out from the shown one, which
    // may be out of date.
    setBalance(r.mouvement->soldeApres);
    emit changed();
    emit toast(true, T(r.mouvement->isDepot() ? "compte_client_deposit_success" : "compte_client_withdrawal_success"),
               T("operation_successful"));
    co_await openReceipt(*r.mouvement);
    co_return true;
}
