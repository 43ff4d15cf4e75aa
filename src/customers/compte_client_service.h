#pragma once

#include "cash/cash_device.h"
#include "docdb/database.h"
#include "ledger/ledger_batch.h"
#include "orders/customer.h"
#include "orders/mouvement_compte_client.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace CompteClientTags {
inline const QString mouvement = QStringLiteral("compteClient.mouvement");
}  // namespace CompteClientTags

// The refusals of a movement, as the translation keys a person is shown.
namespace CompteClientErrors {
inline const QString invalidAmount = QStringLiteral("compte_client_invalid_amount");
inline const QString insufficientBalance = QStringLiteral("compte_client_insufficient_balance");
inline const QString mustOpenCashRegister = QStringLiteral("must_open_cash_register");
inline const QString clientNotFound = QStringLiteral("client_not_found");
inline const QString permissionDenied = QStringLiteral("permission_denied");
}  // namespace CompteClientErrors

// The customers' prepaid accounts: each deposit or withdrawal moves the balance by an increment,
// stores its movement and pays into or out of this till's open cash session, all three in one
// write. A withdrawal is checked against the balance inside a database transaction, so two tills
// paying out of one account at once never overdraw it; a till that cannot reach the data pays
// out on its cached balance.
class CompteClientService {
public:
    explicit CompteClientService(CashDevice device);

    // The recorded movement, once its write was accepted or is still on its way after the
    // bounded wait. Fails with a dorvik::Error whose translation key is one of
    // CompteClientErrors, or with the database's own error when it refused the write; nothing
    // is written then.
    QCoro::Task<MouvementCompteClient> enregistrerMouvement(Boutique shop, Customer customer, qint64 amount,
                                                            std::optional<QString> note,
                                                            TypeMouvementCompteClient kind) const;
    // A deposit paid otherwise than in cash (a defective return's credit note), queued into the
    // caller's batch under id: the balance by an increment and the movement, whose "solde_apres"
    // is the balance read now plus the amount. No cash session is needed; the caller's operation
    // carries the rights. Fails like enregistrerMouvement on an amount below 1 or a customer the
    // server says is gone, with nothing queued.
    QCoro::Task<MouvementCompteClient> queueDepotSansCaisse(LedgerBatch& ledger, Boutique shop, Customer customer,
                                                            qint64 amount, std::optional<QString> note, QString id) const;
    // The customer's movements in the shop, newest first; no limit.
    docdb::Query queryMouvements(const Boutique& shop, const QString& customerId) const;
    // The stored balance; 0 for a customer without a document.
    QCoro::Task<qint64> lireSolde(QString customerId) const;

    // The balance a movement starts from: a stored number truncated; else the stored value, or
    // the in-memory balance when none is stored, read as a whole number; else the in-memory one.
    static qint64 currentBalance(const docdb::Map& stored, const Customer& customer);

private:
    // The movement on the balance read, its writes queued into batch (the cash transaction's
    // too when throughCash), or the refusal it meets.
    MouvementCompteClient draft(const Boutique& shop, const Customer& customer, qint64 amount,
                                const std::optional<QString>& note, TypeMouvementCompteClient kind, qint64 balance,
                                const QString& id, LedgerBatch& ledger, bool throughCash) const;
    QCoro::Task<MouvementCompteClient> throughBatch(Boutique shop, Customer customer, qint64 amount,
                                                    std::optional<QString> note, TypeMouvementCompteClient kind,
                                                    QString id) const;
    QCoro::Task<MouvementCompteClient> throughTransaction(Boutique shop, Customer customer, qint64 amount,
                                                          std::optional<QString> note, QString id) const;
    // The transaction's body, its inputs held by its own frame: a lambda's captures would die
    // with the closure while the body waits on the server.
    QCoro::Task<void> retraitInTransaction(docdb::Transaction& tx, Boutique shop, Customer customer, qint64 amount,
                                           std::optional<QString> note, QString id, QString path,
                                           std::shared_ptr<std::optional<MouvementCompteClient>> recorded,
                                           std::shared_ptr<bool> wrote) const;
    docdb::DocumentReference customerDoc(const QString& id) const;

    CashDevice device_;
};
