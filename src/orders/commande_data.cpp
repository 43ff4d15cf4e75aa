/*
 * Builds the queries and writes of stored orders, together with rules that need a whole order: who
 * may still change it, how its discount is spread over its lines, and which storefront fields
 * survive a replacement. Both create and updatePatch recompute the denormalized stats, so the
 * profit fields follow the order's content. The functions returning a docdb::Query only describe
 * it and leave running it to the caller, while the coroutines await the result and turn documents
 * into Commande through fromJson.
 */
#include "orders/commande.h"

#include "docdb/database.h"
#include "errors/error.h"
#include "foundation/dates.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "orders/order_filters.h"
#include "roles/user_action.h"
#include "session/session_user.h"
#include "session/session_user_source.h"

#include <cmath>

namespace K = CommandeKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

docdb::CollectionReference commandes(const docdb::Database& db) { return db.collection(K::collection); }

Value searchTermsOf(const QString& numero) {
    Array terms;
    for (const QString& t : SearchTerms::setSearchParam(numero, true)) terms.push_back(t);
    return Value(std::move(terms));
}

// Both ends are included: 3 to 5 March covers three day keys. Without a range the query comes back
// unchanged.
docdb::Query dayRange(docdb::Query q, const std::optional<std::pair<QDate, QDate>>& range) {
    if (!range) return q;
    return q.whereGreaterThanOrEqualTo(K::dateOnly, Dates::dayKey(range->first))
        .whereLessThanOrEqualTo(K::dateOnly, Dates::dayKey(range->second));
}

// The list is ordered by "date_commande": its days bound that field, from the first day's
// local midnight to the one after the last, so the scan of the list's index starts at the
// period and stops after its page. Every write moves "date_only" with it (the invoice date, an
// earlier day's payment), so these are the days "date_only" holds; a range on both would make
// the planner read and sort the whole period's rows of the days' index first.
docdb::Query listDayRange(docdb::Query q, const std::optional<std::pair<QDate, QDate>>& range) {
    if (!range) return q;
    // Half-open: 3 to 5 March runs from the start of the 3rd to just before the start of the 6th,
    // which keeps an order taken at 23:59:59.999 on the 5th.
    return q.whereGreaterThanOrEqualTo(K::dateCommande, Value(range->first.startOfDay()))
        .whereLessThan(K::dateCommande, Value(range->second.addDays(1).startOfDay()));
}

}  // namespace

docdb::DocumentReference Commande::create(docdb::Database db, WriteGuardService& guard, const SessionUserSource& session,
                                          const platform::Clock& clock, Map map) {
    if (const auto user = session.user()) map.insert(K::utilisateur, user->toJson());
    // Rebuilt from the order number on each creation, whatever terms the caller's map held; a
    // missing number counts as empty text.
    map.insert(K::searchTerme, searchTermsOf(records::textForm(map.value(K::numeroCommande)).value_or(QString())));
    // The list query asks for "trashed" equal to false, so the field is written even for an
    // ordinary new order.
    if (!map.contains(K::trashed)) map.insert(K::trashed, false);
    // Comes after the other inserts, so the stats are worked out on the map as it will be stored.
    enrichDataWithDenormalizedStats(map, clock);
    return guardedAdd(guard, commandes(db), map);
}

// Overlays the patch on the order's current form to compute the stats, but returns only the patch
// and the fields added to it. A patch holding just "reduction" therefore still gets its profit
// from the order's existing lines, and untouched fields are not written again.
Map Commande::updatePatch(const platform::Clock& clock, const std::optional<Utilisateur>& writer, Map patch) const {
    Map merged = toJson();
    for (const auto& [key, value] : patch) merged.insert(key, value);
    // A storefront order takes its writer as cashier unless the patch names one. The cashier goes
    // into merged as well, because the stats below are computed from merged and not from the
    // patch.
    if (isVitrineData(merged) && !patch.contains(K::caissier)) {
        if (writer) {
            patch.insert(K::caissier, writer->toJson());
            merged.insert(K::caissier, writer->toJson());
        }
    }
    const Map stats = computeDenormalizedStats(merged, clock, &boutique);
    patch.insert(K::benefice, stats.value(K::benefice));
    patch.insert(K::margeCaissier, stats.value(K::margeCaissier));
    return patch;
}

// The id and database are taken by value because a coroutine's reference parameters are not kept
// alive across co_await; the clock is a reference, so it must outlive the task.
QCoro::Task<std::optional<Commande>> Commande::find(docdb::Database db, const platform::Clock& clock, QString id) {
    const docdb::DocumentSnapshot doc = co_await commandes(db).doc(id).get();
    if (!doc.exists()) co_return std::nullopt;
    co_return fromJson(doc.id(), doc.data(), clock);
}

// Several orders of a shop can share a number. The one with the given id wins; with an empty or
// unmatched id the latest "date_commande" does, so of two orders dated 3 and 5 March the second is
// returned. On equal dates the first one met stays.
QCoro::Task<std::optional<Commande>> Commande::getByCommandNumber(docdb::Database db, const platform::Clock& clock,
                                                                  Boutique shop, QString numero, QString id) {
    const docdb::QuerySnapshot snap =
        co_await commandes(db).whereEqualTo(K::boutiqueId, shop.id).whereEqualTo(K::numeroCommande, numero).get();
    std::optional<Commande> found;
    for (const docdb::DocumentSnapshot& doc : snap.docs()) {
        Commande c = fromJson(doc.id(), doc.data(), clock);
        if (!id.isEmpty() && c.id == id) co_return c;
        if (!found || c.dateCommande > found->dateCommande) found = std::move(c);
    }
    co_return found;
}

// Without a cashier the result is an empty list and no query is run.
QCoro::Task<QList<Commande>> Commande::getByCaissier(docdb::Database db, const platform::Clock& clock,
                                                     std::optional<Utilisateur> caissier, Boutique shop, QDate date) {
    QList<Commande> orders;
    const auto& user = caissier;
    if (!user) co_return orders;
    const docdb::QuerySnapshot snap = co_await commandes(db)
                                          .whereEqualTo(K::dateOnly, Dates::dayKey(date))
                                          .whereEqualTo(K::proFormat, false)
                                          .whereEqualTo(K::boutiqueId, shop.id)
                                          .whereEqualTo(K::caissierId, user->id)
                                          .get();
    for (const docdb::DocumentSnapshot& doc : snap.docs()) orders.append(fromJson(doc.id(), doc.data(), clock));
    co_return orders;
}

docdb::Query Commande::getTrashed(docdb::Database db, const Boutique& shop, bool proFormat,
                                  const std::optional<std::pair<QDate, QDate>>& range, const QString& terme) {
    docdb::Query q = commandes(db).whereEqualTo(K::boutiqueId, shop.id).whereEqualTo(K::trashed, true);
    if (!terme.isEmpty()) q = q.whereArrayContains(K::searchTerme, terme.toLower());
    q = dayRange(q, range);
    return q.whereEqualTo(K::proFormat, proFormat).orderBy(K::dateCommande, true);
}

docdb::Query Commande::get(docdb::Database db, const Boutique& shop,
                           const std::optional<std::pair<QDate, QDate>>& range, bool proFormat, const OrderFilters& f,
                           bool includeOpenRestaurantOrders) {
    using S = OrderFilters::Server;
    docdb::Query q = commandes(db).whereEqualTo(K::boutiqueId, shop.id);
    // Accepts both values of "pro_format", so the query itself does not tell open restaurant
    // orders from other pro-format ones.
    if (includeOpenRestaurantOrders && !proFormat)
        q = q.whereIn(K::proFormat, Array{Value(false), Value(true)});
    else
        q = q.whereEqualTo(K::proFormat, proFormat);
    q = q.whereEqualTo(K::trashed, false);
    // At most one of the list's filters reaches the query: the one serverFilter picks, even when
    // several are set.
    switch (f.serverFilter()) {
        case S::terme: q = q.whereArrayContains(K::searchTerme, f.terme.toLower()); break;
        case S::credit: q = q.whereGreaterThan(K::credit, 0); break;
        case S::remise: q = q.whereGreaterThan(K::reduction, 0); break;
        case S::produit: q = q.whereArrayContains(K::produits, f.produit); break;
        case S::methode: q = q.whereArrayContains(K::methodes, f.methode); break;
        // Equal to a non-empty id: never null.
        case S::client: q = q.whereEqualTo(K::clientId, f.client); break;
        case S::caissier: q = q.whereEqualTo(K::caissierId, f.caissier); break;
        case S::statutExpedition: q = q.whereEqualTo(K::statutExpedition, f.statutExpedition); break;
        case S::statutPressing: q = q.whereEqualTo(K::statutPressing, f.statutPressing); break;
        case S::commandeEnGros: q = q.whereEqualTo(K::commandeEnGros, true); break;
        case S::vitrine: q = q.whereEqualTo(K::vitrine, true); break;
        case S::none: break;
    }
    // When the filters span all days, the period is ignored even if one was given.
    if (!f.spansAllDays()) q = listDayRange(q, range);
    return q.orderBy(K::dateCommande, true);
}

bool Commande::canDeleteOrEdit(const QDateTime& now, const std::optional<Utilisateur>& user, const RolePermissions& roles) const {
    if (proFormat) return true;
    if (!boutiqueMap.has(K::id))
        throw dorvik::Error(dorvik::Code::InvalidArgument, dorvik::kUnknownErrorKey,
                            QStringLiteral("canDeleteOrEdit: shop copy without id"));
    // Whole hours, rounded down: with a delay of 24, an order aged 23 h 59 min counts as 23 and
    // stays open to anyone, while at exactly 24 h the cancel permission is needed. Pro-format
    // orders have already returned above, before the shop copy is even checked.
    const qint64 ageHours = dateCommande.msecsTo(now) / (3600LL * 1000LL);
    if (ageHours < boutique.delais) return true;
    return user && user->can(UserAction::annulerCommande, roles);
}

// Returns what the product's line is worth after the discount, not the discount itself. Only the
// first line holding the product counts; a product found on no line gives 0.
qint64 Commande::repartirRemise(const QString& produitId) const {
    const std::vector<qint64> nets = repartirRemiseParLigne();
    for (size_t i = 0; i < lignes.size(); ++i) {
        const Value& l = lignes[i];
        if (!l.isMap()) continue;
        const Value produit = l.toMap().value(K::produit);
        if (produit.isMap() && records::textForm(produit.toMap().value(K::id)) == produitId) return nets[i];
    }
    return 0;
}

// Takes from each line a part of the discount proportional to its amount. Lines of 1000 and 2000
// with a reduction of 300 lose 100 and 200, leaving 900 and 1800. Each part is rounded on its own,
// so the results may miss the exact net total by a few units.
std::vector<qint64> Commande::repartirRemiseParLigne() const {
    std::vector<qint64> amounts;
    amounts.reserve(lignes.size());
    qint64 total = 0;
    for (const Value& l : lignes) {
        // An entry that is not a map still gets a 0, which keeps the amounts at the same indexes
        // as lignes; repartirRemise relies on that.
        amounts.push_back(l.isMap() ? calculMontantLigne(l.toMap(), commandeEnGros) : 0);
        total += amounts.back();
    }
    // Avoids dividing by zero and leaves the amounts without discount.
    if (total < 1) return amounts;
    for (qint64& a : amounts) a -= std::llround(double(reduction) * double(a) / double(total));
    return amounts;
}

// Completes the replacement in place from the stored order. It applies as soon as either side is a
// storefront order, so an edit that forgot the flag cannot turn one into an ordinary sale.
void Commande::preserveStorefrontFields(const Map& stored, Map& replacement) {
    if (!isVitrineData(stored) && !isVitrineData(replacement)) return;
    replacement.insert(K::vitrine, true);
    const auto nonEmpty = [](const Map& m) {
        const Value v = m.value(K::source);
        return v.isString() && !v.toString().isEmpty() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    // The stored source comes first, then the replacement's, then the fixed "storefront"; empty
    // text counts as absent.
    replacement.insert(K::source, nonEmpty(stored).value_or(nonEmpty(replacement).value_or(K::sourceStorefront)));
    static const QStringList kept = {
        QStringLiteral("storefront_checkout_id"), K::storefrontTrackingToken, K::storefrontTrackingUrl,
        K::storefrontTrackingShortUrl, K::statutFulfillment, K::smsFulfillmentStatut, K::paymentStatus,
        QStringLiteral("djomy_reference"), QStringLiteral("mode_retrait"), QStringLiteral("adresse_livraison"),
        QStringLiteral("ville_livraison"), QStringLiteral("quartier_livraison"), QStringLiteral("latitude_livraison"),
        QStringLiteral("longitude_livraison"), QStringLiteral("cadeau"), K::suivreLivraison, K::livreurId,
        K::livreurNom, K::livreurTelephone, K::livraisonEnAttenteLivreur};
    // A key the replacement already carries wins, so an edit can still change these fields.
    for (const QString& key : kept)
        if (!replacement.contains(key) && stored.contains(key)) replacement.insert(key, stored.value(key));
    const Value storedClient = stored.value(K::client);
    Value* newClient = replacement.find(K::client);
    // Stops when either side has no customer map, so a customer removed by the edit is not brought
    // back.
    if (!storedClient.isMap() || !newClient || !newClient->isMap()) return;
    // Refers into the replacement itself: the inserts below need no writing back of the customer.
    Map& target = newClient->mapRef();
    target.insert(K::vitrine, true);
    static const QStringList clientKeys = {QStringLiteral("mode_retrait"), QStringLiteral("email"),
                                           QStringLiteral("ville"), QStringLiteral("quartier"),
                                           QStringLiteral("notes"), QStringLiteral("cadeau"),
                                           QStringLiteral("nom_destinataire"), QStringLiteral("telephone_destinataire")};
    for (const QString& key : clientKeys)
        if (!target.has(key) && storedClient.toMap().has(key)) target.insert(key, storedClient.toMap().value(key));
}
