/*
 * Records how many units of one order line are paid, as a fresh read, a check and a narrow write.
 * The order passed in mainly tells which product is expected at the index; the line that gets
 * changed comes from the stored document. A refusal returns an error key and no order, while
 * success returns the order rebuilt from what was read plus the patch, without a second read.
 */
#include "order_management/commande_ligne_paiement.h"

#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "order_management/commande_lignes_view.h"
#include "roles/user_action.h"

namespace K = CommandeKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace CommandeLignePaiement {

namespace {
QString productId(const Value& line) {
    if (!line.isMap()) return {};
    const Value p = line.toMap().value(K::produit);
    return p.isMap() ? records::textForm(p.toMap().value(K::id)).value_or(QString()) : QString();
}
}  // namespace

QCoro::Task<Outcome> markPaid(CashDevice device, Commande shown, int index, qint64 chosen) {
    const std::optional<Utilisateur> user = device.user ? device.user() : std::nullopt;
    if (!user || !user->can(UserAction::effectuerDesPaiements, device.permissions())) co_return Outcome{std::nullopt, QStringLiteral("access_denied")};
    const QString reload = QStringLiteral("line_changed_reload");
    if (index < 0 || size_t(index) >= shown.lignes.size()) co_return Outcome{std::nullopt, reload};
    const docdb::DocumentReference ref = device.db.collection(K::collection).doc(shown.id);
    const docdb::DocumentSnapshot snap = co_await getDocOfflineSafe(device.guard, ref);
    if (!snap.exists()) co_return Outcome{std::nullopt, reload};
    Map stored = snap.data();
    const Value linesValue = stored.value(K::lignes);
    Array lines = linesValue.isArray() ? linesValue.toArray() : Array();
    const QString expected = productId(shown.lignes[index]);
    // The index alone does not identify a line: if a line was removed since the sheet opened,
    // index 2 may now hold another product. An empty expected id is refused too, as two lines
    // without an id would otherwise match.
    if (size_t(index) >= lines.size() || !lines[index].isMap() || expected.isEmpty() || productId(lines[index]) != expected)
        co_return Outcome{std::nullopt, reload};
    Map line = lines[index].toMap();
    const qint64 quantity = CommandeLignesView::wholeQuantity(line.value(K::quantite));
    // With a quantity of 3, choosing 2 leaves both flags false and choosing 3 sets them.
    const bool full = chosen >= quantity;
    line.insert(K::quantiteEntierementPayee, chosen);
    line.insert(K::entierementPaye, full);
    line.insert(CommandeLignesView::entierementPayeVerrouille, full);
    lines[index] = Value(std::move(line));
    // The patch replaces the whole lines array, so it has to be built from the fresh read for the
    // other lines to keep their stored content.
    const Map patch = Commande::patchWithDenormalizedStats(stored, Map{{K::lignes, Value(lines)}}, device.clock,
                                                                  &shown.boutique);
    guardedUpdate(device.guard, ref, patch);
    for (const auto& [key, value] : patch) stored.insert(key, value);
    co_return Outcome{Commande::fromJson(shown.id, stored, device.clock), {}};
}

}  // namespace CommandeLignePaiement
