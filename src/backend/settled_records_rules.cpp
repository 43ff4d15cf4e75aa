#include "backend/settled_records_rules.h"

#include "backend/access_rights.h"
#include "backend/access_rules.h"
#include "docdb/listeners.h"
#include "foundation/record_fields.h"
#include "hr/bulletin_keys.h"
#include "real_estate/transaction_immobiliere.h"
#include "real_estate/transaction_immobiliere_keys.h"

namespace backend::access {

namespace {

QString srText(const std::optional<docdb::Map>& doc, const QString& field) {
    const docdb::Value* v = doc ? doc->find(field) : nullptr;
    return v ? records::textForm(*v).value_or(QString()) : QString();
}

void checkPayslip(const Rights& rights, const docdb::ChangedDocument& c) {
    namespace K = BulletinKeys;
    if (srText(c.before, K::statut) != BulletinStatut::valide) return;
    if (!c.after) denied(QStringLiteral("The validated payslip %1 is not deleted").arg(c.path));
    if (srText(c.after, K::statut) == BulletinStatut::valide) return;
    if (!rights.hasEveryRight()) denied(QStringLiteral("Only the owner sends the validated payslip %1 back to draft").arg(c.path));
    if (srText(c.after, K::motifRetourBrouillon).trimmed().isEmpty())
        denied(QStringLiteral("The payslip %1 goes back to draft with its reason").arg(c.path));
}

void checkPayment(const docdb::ChangedDocument& c, const std::vector<docdb::ChangedDocument>& changes) {
    namespace K = TransactionImmobiliereKeys;
    const QString paid = TransactionLabels::statut(StatutTransaction::paye);
    if (srText(c.before, K::statut) != paid) return;
    if (!c.after) denied(QStringLiteral("The paid transaction %1 is not deleted").arg(c.path));
    if (srText(c.after, K::statut) == paid) return;
    const QString id = c.path.section(QLatin1Char('/'), -1);
    const QString refundKind = TransactionLabels::type(TypeTransaction::remboursement);
    for (const auto& o : changes)
        if (o.collection == K::collection && !o.before && o.after && srText(o.after, K::type) == refundKind &&
            srText(o.after, K::transactionRembourseeId) == id)
            return;
    denied(QStringLiteral("The paid transaction %1 is cancelled only by its refund").arg(c.path));
}

}  // namespace

void checkSettledRecords(const Rights& rights, const std::vector<docdb::ChangedDocument>& changes) {
    for (const auto& c : changes) {
        if (c.collection == BulletinKeys::collection) checkPayslip(rights, c);
        else if (c.collection == TransactionImmobiliereKeys::collection) checkPayment(c, changes);
    }
}

}  // namespace backend::access
