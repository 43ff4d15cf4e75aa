/*
 * Goes through the documents a batch changes and throws when one undoes something settled: a
 * validated payslip, a paid transaction or an order past its shop's deadline. Each check first
 * returns early for the changes it does not concern, then calls denied(), whose exception ends the
 * whole check. Payslips and orders are judged from their own before and after states and the
 * caller's rights. A payment also needs the rest of the batch, where its refund must appear.
 */
#include "backend/settled_records_rules.h"

#include "backend/access_rights.h"
#include "backend/access_rules.h"
#include "docdb/listeners.h"
#include "foundation/record_fields.h"
#include "hr/bulletin_keys.h"
#include "orders/commande_keys.h"
#include "roles/user_action.h"
#include "session/boutique_keys.h"
#include "real_estate/transaction_immobiliere.h"
#include "real_estate/transaction_immobiliere_keys.h"

namespace backend::access {

namespace {

// An absent document, an absent field and a value without a text form all read as an empty string,
// so a newly created record never looks validated or paid before the write.
QString srText(const std::optional<docdb::Map>& doc, const QString& field) {
    const docdb::Value* v = doc ? doc->find(field) : nullptr;
    return v ? records::textForm(*v).value_or(QString()) : QString();
}

void checkPayslip(const Rights& rights, const docdb::ChangedDocument& c) {
    namespace K = BulletinKeys;
    if (srText(c.before, K::statut) != BulletinStatut::valide) return;
    if (!c.after) denied(QStringLiteral("The validated payslip %1 is not deleted").arg(c.path));
    // A write that leaves the status validated passes here; the tests below concern only a change
    // of status.
    if (srText(c.after, K::statut) == BulletinStatut::valide) return;
    if (!rights.hasEveryRight()) denied(QStringLiteral("Only the owner sends the validated payslip %1 back to draft").arg(c.path));
    // The reason is read from the document as it will be stored, and one made of spaces counts as
    // none.
    if (srText(c.after, K::motifRetourBrouillon).trimmed().isEmpty())
        denied(QStringLiteral("The payslip %1 goes back to draft with its reason").arg(c.path));
}

void checkPayment(const docdb::ChangedDocument& c, const std::vector<docdb::ChangedDocument>& changes) {
    namespace K = TransactionImmobiliereKeys;
    const QString paid = TransactionLabels::statut(StatutTransaction::paye);
    if (srText(c.before, K::statut) != paid) return;
    if (!c.after) denied(QStringLiteral("The paid transaction %1 is not deleted").arg(c.path));
    if (srText(c.after, K::statut) == paid) return;
    // The refund names the payment by its bare id, the last part of the path: "x/abc" gives "abc".
    const QString id = c.path.section(QLatin1Char('/'), -1);
    const QString refundKind = TransactionLabels::type(TypeTransaction::remboursement);
    // The refund must be created by this same batch: one that already existed has a before state
    // and does not count.
    for (const auto& o : changes)
        if (o.collection == K::collection && !o.before && o.after && srText(o.after, K::type) == refundKind &&
            srText(o.after, K::transactionRembourseeId) == id)
            return;
    denied(QStringLiteral("The paid transaction %1 is cancelled only by its refund").arg(c.path));
}

bool flagAt(const docdb::Map& doc, const QString& field) {
    const docdb::Value* v = doc.find(field);
    return v && v->isBool() && v->toBool();
}

// As the order screens ask: past its shop's edit deadline a sale is cancelled or restored only
// with the right to cancel orders; a pro forma is no sale and stays free.
void checkOrderTrash(const Rights& rights, const docdb::ChangedDocument& c, const Reader& read) {
    namespace K = CommandeKeys;
    // Creating or deleting an order, or a write that leaves the trashed flag as it was, is not
    // judged here. A missing or non-boolean flag counts as false.
    if (!c.before || !c.after || flagAt(*c.before, K::trashed) == flagAt(*c.after, K::trashed)) return;
    if (flagAt(*c.before, K::proFormat) || rights.may(UserAction::annulerCommande)) return;
    const docdb::Value* date = c.before->find(K::dateCommande);
    if (!date || !date->isTimestamp()) return;  // the order's reader dates an undated order now
    // The default holds when the order names no shop, the shop has no document or its deadline is
    // not a number.
    qint64 deadlineHours = BoutiqueDefaults::delais;
    const docdb::Value* shopId = c.before->findPath(K::boutiqueId);
    const QString shop = shopId ? records::textForm(*shopId).value_or(QString()) : QString();
    if (const auto stored = shop.isEmpty() ? std::nullopt : read(QStringLiteral("boutiques/") + shop)) {
        const docdb::Value* d = stored->find(BoutiqueKeys::delais);
        if (d && d->isNumber()) deadlineHours = d->toInt();
    }
    // Whole hours, rounded down: with a 24 h deadline, an order aged 23 h 59 min counts as 23 and
    // passes, while one aged exactly 24 h is refused.
    const qint64 ageHours = date->toDateTime().msecsTo(rights.at) / (3600LL * 1000LL);
    if (ageHours >= deadlineHours)
        denied(QStringLiteral("The order %1 is past its shop's %2 h edit deadline: cancelling or restoring it needs the right to cancel orders")
                   .arg(c.path)
                   .arg(deadlineHours));
}

}  // namespace

void checkSettledRecords(const Rights& rights, const std::vector<docdb::ChangedDocument>& changes, const Reader& read) {
    for (const auto& c : changes) {
        if (c.collection == BulletinKeys::collection) checkPayslip(rights, c);
        else if (c.collection == TransactionImmobiliereKeys::collection) checkPayment(c, changes);
        else if (c.collection == CommandeKeys::collection) checkOrderTrash(rights, c, read);
    }
}

}  // namespace backend::access
