#pragma once

#include "expenses/type_mouvement_cash.h"
#include "foundation/app_translations.h"
#include "ledger/ledger_batch.h"
#include "purchase_orders/purchase_order_sources.h"
#include "session/boutique.h"
#include "session/utilisateur.h"
#include "stock/emplacement_stock.h"
#include "suppliers/bon_commande.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace ReceptionTags {
inline const QString reception = QStringLiteral("reception_bonCommande");
}  // namespace ReceptionTags

// The keys of a reception's refusals, each thrown as a SupplierError.
namespace ReceptionErrors {
inline const QString accessDenied = trKey("access_denied");
inline const QString alreadyReceived = trKey("purchase_order_already_received");
inline const QString notReceivable = trKey("purchase_order_not_receivable");
inline const QString failed = trKey("receive_error");
}  // namespace ReceptionErrors

// The expense a reception records: where the money came from ("Banque", "Portefeuille
// électronique", "Autre") and its type.
struct ReceptionDepense {
    QString source;
    TypeMouvementCash type;
};

// What the sheet confirmed: the order as the list loaded it, the received base units per
// product (an absent product receives what was ordered), where the goods go, and the expense.
struct ReceptionRequest {
    BonCommande order;
    Boutique shop;
    QHash<QString, qint64> recues;
    EmplacementStock destination = EmplacementStock::rayon();
    std::optional<ReceptionDepense> depense;
};

// Receives a validated purchase order into stock: the order's received fields, its stock (the
// shop floor or a warehouse's rows), the once-only mark and, when asked, its expense, in one
// ledger batch tagged "reception_bonCommande". Needs modifierBonCommande. Refusals
// (SupplierError): "purchase_order_already_received" (as loaded, as stored, or by the mark
// when another device received it at the same moment), "purchase_order_not_receivable" (no
// longer "valide" when read again), "receive_error" for anything else; nothing is stored then.
class BonCommandeReception {
public:
    // committer: how the batch reaches the database (the guard's commit by default).
    explicit BonCommandeReception(PurchaseOrderSources sources, std::optional<LedgerCommitter> committer = std::nullopt);

    QCoro::Task<void> receive(ReceptionRequest request) const;

    // "DEP-" + the day as yyyymmdd + "-" + the order id's first four characters.
    static QString numeroDepense(const QString& orderId, const QDateTime& at);
    // The expense document of a received order, as it is stored under "bc_" + its id.
    static docdb::Map depenseOf(const BonCommande& order, const Boutique& shop, const Utilisateur& user,
                                const ReceptionDepense& depense, const QDateTime& at);
    static QString depenseId(const QString& orderId);

private:
    // The stored order's state when it may still be received, else the refusal.
    // The order as stored, once it may still be received.
    QCoro::Task<docdb::Map> checkStored(QString orderId) const;

    PurchaseOrderSources s_;
    LedgerCommitter committer_;
};
