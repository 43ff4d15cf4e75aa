/*
 * Records deposits into and withdrawals from a customer's prepaid account. enregistrerMouvement
 * checks the amount and the user's right, then sends a deposit through a batch and a withdrawal
 * through a database transaction, which falls back to the batch when the data is unavailable
 * before anything was queued. Each path reads the customer first and hands the balance to draft,
 * which applies the refusals, builds the movement and queues the writes into a LedgerBatch.
 * Nothing takes effect until that batch is committed or passed to the transaction, so a refusal
 * thrown in between leaves the data unchanged. A deposit without cash follows the same steps, but
 * into a batch its caller commits.
 */
#include "customers/compte_client_service.h"

#include "cash/caisse.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "ledger/cash_transaction_ids.h"
#include "ledger/ledger_batch.h"
#include "orders/client_keys.h"
#include "orders/mouvement_compte_client_keys.h"

#include <QUuid>

#include <memory>

namespace MCK = MouvementCompteClientKeys;
namespace E = CompteClientErrors;
using docdb::Map;
using docdb::Value;


namespace {

// Never returns, so callers use it as a guard and carry on knowing the condition holds. The detail
// holds the offending value, such as the balance or an id, beside the translation key.
[[noreturn]] void refuse(const char* code, const QString& key, const QString& detail = {}) {
    throw dorvik::Error(QString::fromLatin1(code), key, detail);
}

// Translated when the movement is drafted, so the label is in the language in use at that moment.
QString cashLabel(const MouvementCompteClient& m) {
    const QString kind = m.isDepot() ? QStringLiteral("compte_client_deposit") : QStringLiteral("compte_client_withdrawal");
    return AppTranslations::tr(kind) + QStringLiteral(": ") + m.clientNom;
}

// The task's failure, none when it succeeded; no exception crosses the caller's co_await.
struct Failure {
    std::exception_ptr error;
};
// C++ does not allow co_await inside a catch handler. Handing the failure back as a value lets
// throughTransaction await its fallback batch after a failure.
QCoro::Task<Failure> failureOf(QCoro::Task<void> task) {
    Failure f;
    try {
        co_await std::move(task);
    } catch (...) {
        f.error = std::current_exception();
    }
    co_return f;
}

}  // namespace

CompteClientService::CompteClientService(CashDevice device) : device_(std::move(device)) {}

docdb::DocumentReference CompteClientService::customerDoc(const QString& id) const {
    return device_.db.collection(ClientKeys::collection).doc(id);
}

// A stored 1500.7 gives 1500 and a stored text "1500" gives 1500. A text such as "12.5" does not
// parse as a whole number, so the in-memory balance is used, as it is when nothing is stored.
qint64 CompteClientService::currentBalance(const Map& stored, const Customer& customer) {
    const Value v = stored.value(ClientKeys::soldeCompte);
    if (v.isNumber()) return records::wholeNumber(v);
    const QString text = v.isNull() ? QString::number(customer.soldeCompte) : records::textForm(v).value_or(QString());
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok, 10);
    return ok ? whole : customer.soldeCompte;
}

MouvementCompteClient CompteClientService::draft(const Boutique& shop, const Customer& customer, qint64 amount,
                                                const std::optional<QString>& note, TypeMouvementCompteClient kind,
                                                qint64 balance, const QString& id, LedgerBatch& ledger,
                                                bool throughCash) const {
    // The sign comes from the kind alone: with a balance of 5000, a withdrawal of 2000 gives a
    // change of -2000 and a balance after of 3000. The same signed change goes to the account and
    // to the cash session.
    const qint64 change = kind == TypeMouvementCompteClient::depot ? amount : -amount;
    // A withdrawal may bring the balance to exactly 0.
    if (kind == TypeMouvementCompteClient::retrait && balance + change < 0)
        refuse(dorvik::Code::FailedPrecondition, E::insufficientBalance, QString::number(balance));
    // Tested before anything is queued. The later refusal, from queuing the cash transaction,
    // comes after two writes are already in the ledger, so a caller passing throughCash must drop
    // its ledger when this method throws.
    if (throughCash && !Caisse::haveOpenCashRegister(shop.id, device_))
        refuse(dorvik::Code::FailedPrecondition, E::mustOpenCashRegister, shop.id);

    MouvementCompteClient m;
    m.id = id;
    m.type = kind;
    m.montant = amount;
    // Computed from the balance read, not from the one the increment produces. If two deposits of
    // 500 both read 1000, each movement says 1500 while the stored balance reaches 2000.
    m.soldeApres = balance + change;
    m.clientId = customer.id;
    m.clientNom = customer.nom;
    m.boutiqueId = shop.id;
    m.date = device_.now();
    m.note = note;
    // The user callback may be unset or return no one; the movement then names no user.
    if (const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt)
        m.utilisateur = Map{{MCK::id, user->id}, {MCK::nom, user->nom}};

    // The balance moves by an increment, so movements of two tills both count.
    ledger.update(customerDoc(customer.id), Map{{ClientKeys::soldeCompte, docdb::FieldValue::increment(change)}});
    ledger.set(device_.db.collection(MCK::collection).doc(m.id), m.toJson());
    if (throughCash && !Caisse::queueTransactionInBatch(change, ledger, CashTransactionIds::accountMovement(m.id), cashLabel(m),
                                                        std::nullopt, m.date, device_))
        refuse(dorvik::Code::FailedPrecondition, E::mustOpenCashRegister, shop.id);
    return m;
}

QCoro::Task<MouvementCompteClient> CompteClientService::enregistrerMouvement(Boutique shop, Customer customer,
                                                                             qint64 amount, std::optional<QString> note,
                                                                             TypeMouvementCompteClient kind) const {
    // The amount must be positive because the kind sets the direction: a deposit of -500 would
    // lower the balance without meeting the withdrawal's balance test.
    if (amount < 1) refuse(dorvik::Code::InvalidArgument, E::invalidAmount, QString::number(amount));
    const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
    if (!user || !user->can(UserAction::ajouterModifierClients, device_.permissions()))
        refuse(dorvik::Code::PermissionDenied, E::permissionDenied, QStringLiteral("ajouterModifierClients"));
    // Made once, before either path, so a transaction body run again or the fallback batch writes
    // the movement under the same id.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A deposit cannot overdraw the account, so it does not need the balance check inside a
    // transaction.
    if (kind == TypeMouvementCompteClient::depot)
        co_return co_await throughBatch(std::move(shop), std::move(customer), amount, std::move(note), kind, id);
    co_return co_await throughTransaction(std::move(shop), std::move(customer), amount, std::move(note), id);
}

QCoro::Task<MouvementCompteClient> CompteClientService::throughBatch(Boutique shop, Customer customer, qint64 amount,
                                                                     std::optional<QString> note,
                                                                     TypeMouvementCompteClient kind, QString id) const {
    const docdb::DocumentSnapshot snap = co_await getDocOfflineSafe(device_.guard, customerDoc(customer.id));
    // The server says it is gone: the update of the balance would fail the whole write after
    // the movement was shown as saved. A cache that never held it says nothing.
    if (!snap.exists() && !snap.metadata().fromCache) refuse(dorvik::Code::NotFound, E::clientNotFound, customer.id);
    LedgerBatch ledger(device_.db, CompteClientTags::mouvement);
    const MouvementCompteClient m =
        draft(shop, customer, amount, note, kind, currentBalance(snap.data(), customer), id, ledger, true);
    const BatchRefusal refused = co_await ledger.commitTellingWhy(LedgerCommitter(device_.guard));
    if (refused) std::rethrow_exception(refused.error);
    co_return m;
}

QCoro::Task<MouvementCompteClient> CompteClientService::queueDepotSansCaisse(LedgerBatch& ledger, Boutique shop,
                                                                             Customer customer, qint64 amount,
                                                                             std::optional<QString> note, QString id) const {
    if (amount < 1) refuse(dorvik::Code::InvalidArgument, E::invalidAmount, QString::number(amount));
    QCoro::Task<docdb::DocumentSnapshot> reading = getDocOfflineSafe(device_.guard, customerDoc(customer.id));
    const docdb::DocumentSnapshot snap = co_await reading;
    if (!snap.exists() && !snap.metadata().fromCache) refuse(dorvik::Code::NotFound, E::clientNotFound, customer.id);
    // With throughCash false and a deposit, none of draft's refusals can apply, so the caller's
    // batch is never left half filled.
    co_return draft(shop, customer, amount, note, TypeMouvementCompteClient::depot, currentBalance(snap.data(), customer), id,
                    ledger, false);
}

QCoro::Task<void> CompteClientService::retraitInTransaction(docdb::Transaction& tx, Boutique shop, Customer customer, qint64 amount,
                                                             std::optional<QString> note, QString id, QString path,
                                                             std::shared_ptr<std::optional<MouvementCompteClient>> recorded,
                                                             std::shared_ptr<bool> wrote) const {
    const docdb::DocumentSnapshot snap = co_await tx.get(path);
    if (!snap.exists()) refuse(dorvik::Code::NotFound, E::clientNotFound, customer.id);
    // The ledger is local to this run, so a repeated run starts with no writes left from the
    // previous one, and recorded is overwritten with the movement of the latest run.
    LedgerBatch ledger(device_.db, CompteClientTags::mouvement);
    *recorded = draft(shop, customer, amount, note, TypeMouvementCompteClient::retrait, currentBalance(snap.data(), customer), id,
                      ledger, true);
    ledger.queueInto(tx);
    *wrote = true;
}

QCoro::Task<MouvementCompteClient> CompteClientService::throughTransaction(Boutique shop, Customer customer,
                                                                           qint64 amount, std::optional<QString> note,
                                                                           QString id) const {
    auto recorded = std::make_shared<std::optional<MouvementCompteClient>>();
    // Whether a body ran to its writes: past that point the commit may have reached the server,
    // and paying out again through a batch could pay twice.
    auto wrote = std::make_shared<bool>(false);
    const QString path = customerDoc(customer.id).path();
    // Captures copies, since the fallback below still needs the original arguments.
    auto body = [this, shop, customer, amount, note, id, path, recorded, wrote](docdb::Transaction& tx) {
        return retraitInTransaction(tx, shop, customer, amount, note, id, path, recorded, wrote);
    };
    std::function<QCoro::Task<void>(docdb::Transaction&)> run = std::move(body);
    auto running = device_.db.runTransaction(std::move(run));
    const std::exception_ptr failed = (co_await failureOf(std::move(running))).error;
    // Success means a body ran to its end, so recorded holds a movement.
    if (!failed) co_return **recorded;
    // Offline on a shared deployment: the till still pays out, on the balance it holds.
    if (!*wrote && dorvik::hasCode(failed, dorvik::Code::Unavailable))
        co_return co_await throughBatch(std::move(shop), std::move(customer), amount, std::move(note),
                                        TypeMouvementCompteClient::retrait, std::move(id));
    // Refusals raised in the body, such as an insufficient balance, come out here unchanged. So
    // does an unavailable database once the writes were queued, when the outcome is unknown.
    std::rethrow_exception(failed);
}

docdb::Query CompteClientService::queryMouvements(const Boutique& shop, const QString& customerId) const {
    return device_.db.collection(MCK::collection)
        .whereEqualTo(MCK::boutiqueId, shop.id)
        .whereEqualTo(MCK::clientIdPath, customerId)
        .orderBy(MCK::date, true);
}

// Has no in-memory customer to fall back on, unlike currentBalance. A 0 can also mean that the
// document could not be found in the cache, not only that the account is empty.
QCoro::Task<qint64> CompteClientService::lireSolde(QString customerId) const {
    const docdb::DocumentSnapshot snap = co_await getDocOfflineSafe(device_.guard, customerDoc(customerId));
    if (!snap.exists()) co_return 0;
    co_return records::wholeNumber(snap.data().value(ClientKeys::soldeCompte));
}
