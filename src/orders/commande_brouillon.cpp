/*
 * Loads, totals, stores and queries order drafts, from their creation to the moment they become a
 * finished order. create stamps the creation date, day key, status and search terms, and
 * getBrouillonsUtilisateur filters and sorts on the stored day key, terms and date. finaliser
 * keeps the draft document, changes its status and embeds the finished order, which fromJson later
 * loads into commande. The writes pass through the guard helpers, and none of the methods here
 * waits for their outcome.
 */
#include "orders/commande_brouillon.h"

#include "clock/clock.h"
#include "docdb/database.h"
#include "foundation/dates.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "orders/commande_readings.h"
#include "session/session_user_source.h"

namespace K = CommandeKeys;
namespace B = CommandeBrouillonKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

docdb::CollectionReference drafts(const docdb::Database& db) { return db.collection(B::collection); }

// The record's total, else the checkout's name for it.
qint64 totalOr(const Map& map, const QString& key, const QString& fallbackKey) {
    // Presence decides: a total stored as 0 under the draft's own key is kept, and the fallback
    // key is read only when the first is absent. With neither key the total is 0.
    return map.has(key) ? records::intOr(map, key, 0) : records::intOr(map, fallbackKey, 0);
}

// Keeps an absent list apart from an empty one, which strictList alone would not show.
std::optional<Array> optionalList(const Map& map, const QString& key) {
    if (!map.has(key)) return std::nullopt;
    return OrderReadings::strictList(map, key);
}

}  // namespace

// Amounts go through intOr, which throws on a present value of the wrong kind, so a draft is read
// more strictly than an order, whose parseMoneyField would take the text "1200" as 1200.
CommandeBrouillon CommandeBrouillon::fromJson(const QString& id, const Map& map, const platform::Clock& clock) {
    using records::boolOr;
    using records::intOr;
    using records::textOr;
    CommandeBrouillon d;
    d.id = id;
    d.numeroCommande = textOr(map, K::numeroCommande, QString());
    d.montantTotal = intOr(map, K::montantTotal, 0);
    d.reduction = intOr(map, K::reduction, 0);
    const Value created = OrderReadings::timestampOrNull(map, B::dateCreation);
    // The substitute date is not put back into the map, so an undated draft gets a new date on
    // each read until it is saved.
    d.dateCreation = created.isNull() ? clock.now() : created.toDateTime();
    d.dateOnly = intOr(map, K::dateOnly, 0);
    d.lignes = OrderReadings::strictList(map, K::lignes);
    d.client = records::optionalMap(map, K::client);
    d.caissier = records::optionalMap(map, K::caissier).value_or(Map());
    const auto shop = records::optionalMap(map, K::boutique);
    // The shop is the one field a draft cannot lack: with no copy there is nothing to build
    // d.boutique from, so loading stops here.
    if (!shop) throw records::RecordError(records::ErrorKeys::missingField, K::boutique);
    d.boutiqueMap = *shop;
    d.boutique = OrderReadings::shopFromCopy(*shop);
    d.table = records::optionalMap(map, K::table);
    d.serveur = records::optionalMap(map, K::serveur);
    d.terme = optionalList(map, CommandeBrouillonKeys::terme);
    d.totalTva = totalOr(map, CommandeBrouillonKeys::totalTva, K::montantTva);
    d.totalTtc = totalOr(map, CommandeBrouillonKeys::totalTtc, K::montantTtc);
    d.totalHt = totalOr(map, CommandeBrouillonKeys::totalHt, K::montantHt);
    d.creditCadeauUtilise = intOr(map, CommandeBrouillonKeys::creditCadeauUtilise, 0);
    d.reductionSource = textOr(map, K::reductionSource, QString());
    d.commandeEnGros = boolOr(map, K::commandeEnGros, false);
    d.economieGros = intOr(map, K::economieGros, 0);
    d.suivreLivraison = boolOr(map, K::suivreLivraison, false);
    d.dateLivraison = OrderReadings::timestampOrNull(map, K::dateLivraison);
    d.note = textOr(map, CommandeBrouillonKeys::note, QString());
    // A draft stored without a status counts as still open.
    d.statut = textOr(map, B::statut, B::brouillon);
    d.keys = OrderReadings::strictList(map, CommandeBrouillonKeys::keys);
    d.restaurant = boolOr(map, K::restaurant, false);
    d.paiements = OrderReadings::strictList(map, K::paiements);
    // Present once finaliser has run. The embedded order carries its id inside its map, and a
    // malformed one makes the whole draft fail to load.
    if (const auto order = records::optionalMap(map, CommandeBrouillonKeys::commande)) {
        d.commande = std::make_shared<const Commande>(
            Commande::fromJson(records::textForm(order->value(K::id)).value_or(QString()), *order, clock));
    }
    return d;
}

// Totals are written under the draft's own keys, so the next read takes them from there and not
// from the checkout's names. The embedded order goes through Commande::toJson and so loses its
// historique and affecterStock.
Map CommandeBrouillon::toJson() const {
    const auto optionalMap = [](const std::optional<Map>& m) { return m ? Value(*m) : Value(); };
    return Map{{K::id, id},
               {K::numeroCommande, numeroCommande},
               {K::montantTotal, montantTotal},
               {K::reduction, reduction},
               {B::dateCreation, Value(dateCreation)},
               {K::dateOnly, dateOnly},
               {K::lignes, lignes},
               {K::client, optionalMap(client)},
               {K::caissier, caissier},
               {K::boutique, boutiqueMap},
               {K::table, optionalMap(table)},
               {K::serveur, optionalMap(serveur)},
               {CommandeBrouillonKeys::terme, terme ? Value(*terme) : Value()},
               {CommandeBrouillonKeys::totalTva, totalTva},
               {CommandeBrouillonKeys::totalTtc, totalTtc},
               {CommandeBrouillonKeys::totalHt, totalHt},
               {CommandeBrouillonKeys::creditCadeauUtilise, creditCadeauUtilise},
               {K::reductionSource, reductionSource},
               {K::commandeEnGros, commandeEnGros},
               {K::economieGros, economieGros},
               {K::suivreLivraison, suivreLivraison},
               {K::dateLivraison, dateLivraison},
               {CommandeBrouillonKeys::note, note},
               {B::statut, statut},
               {CommandeBrouillonKeys::keys, keys},
               {K::restaurant, restaurant},
               {K::paiements, paiements},
               {CommandeBrouillonKeys::commande, commande ? Value(commande->toJson()) : Value()}};
}

// The draft's single wholesale flag prices all lines alike. An entry that is no map adds nothing,
// as does a line without a product id.
qint64 CommandeBrouillon::calculateTotalHT() const {
    qint64 total = 0;
    for (const Value& l : lignes)
        if (l.isMap()) total += Commande::calculMontantLigne(l.toMap(), commandeEnGros);
    return total;
}

// Only the lines are summed afresh; the VAT is the stored totalTva, so it must be brought up to
// date when lines or discount change.
qint64 CommandeBrouillon::calculateTotalTTC() const {
    // Every discount the checkout took off before the VAT (not one already in the line prices).
    qint64 total = totalTva + calculateTotalHT();
    // Lines of 10000 with a VAT of 1800 and a "remise" of 1000 give 10800. With a source outside
    // these three the result is 11800, because a discount already inside the line prices would
    // otherwise be taken off twice.
    if (reduction >= 1 && (reductionSource == K::sourceRemise || reductionSource == K::sourceCoupon ||
                           reductionSource == K::sourceBonAchat))
        total -= reduction;
    return total;
}

docdb::DocumentReference CommandeBrouillon::create(docdb::Database db, WriteGuardService& guard, const SessionUserSource& session,
                                                  const platform::Clock& clock, Map map) {
    // Read once, so the creation date and the day key cannot fall on different sides of midnight.
    const QDateTime now = clock.now();
    // With nobody signed in, a user the caller put in the map stays. The date, day key, status and
    // search terms below replace the caller's values in any case.
    if (const auto user = session.user()) map.insert(K::utilisateur, user->toJson());
    map.insert(B::dateCreation, Value(now));
    map.insert(K::dateOnly, Dates::dateTimeToInt(now));
    map.insert(B::statut, B::brouillon);
    QString text = records::textForm(map.value(K::numeroCommande)).value_or(QString());
    const Value client = map.value(K::client);
    // The space keeps the order number and the customer's name from running together into one
    // search word.
    if (client.isMap()) text += QStringLiteral(" ") + records::textForm(client.toMap().value(K::nom)).value_or(QString());
    Array terms;
    for (const QString& t : SearchTerms::setSearchParam(text, true)) terms.push_back(t);
    map.insert(SearchTerms::searchTermeKey, Value(std::move(terms)));
    return guardedAdd(guard, drafts(db), map);
}

// Sends the map as given and leaves this object unchanged. Search terms are not rebuilt, so a
// caller that changes the number or the customer must supply new ones for the search to follow. A
// QCoro task starts at once and nothing here suspends, so the write is handed over before the call
// returns; an exception shows only when the task is awaited.
QCoro::Task<void> CommandeBrouillon::update(docdb::Database db, WriteGuardService& guard, Map map) const {
    guardedUpdate(guard, drafts(db).doc(id), map);
    co_return;
}

// Deletes the document itself; there is no trash mark to restore a draft from.
QCoro::Task<void> CommandeBrouillon::remove(docdb::Database db, WriteGuardService& guard) const {
    guardedDelete(guard, drafts(db).doc(id));
    co_return;
}

// Acts on brouillonId, not on this object's id, and leaves the status in memory as it was.
QCoro::Task<void> CommandeBrouillon::finaliser(docdb::Database db, WriteGuardService& guard, const platform::Clock& clock,
                                               Commande commande, QString brouillonId) {
    guardedUpdate(guard, drafts(db).doc(brouillonId), Map{{B::statut, B::finalisee},
                                                 {CommandeBrouillonKeys::commande, commande.toJson()},
                                                 {B::dateFinalisation, Value(clock.now())}});
    co_return;
}

QString CommandeBrouillon::generateNumeroCommande(const platform::Clock& clock) {
    // Drops the first eight digits of the millisecond clock: 1700000012345 leaves "12345" after
    // the prefix. The five remaining digits span 100 seconds, and documents are addressed by id,
    // not by this number.
    return B::numeroPrefix + QString::number(clock.nowMs()).mid(8);
}

// The status is not filtered, so finalised drafts come back too. A search must equal one of the
// stored terms once folded.
docdb::Query CommandeBrouillon::getBrouillonsUtilisateur(docdb::Database db, const SessionUserSource& session,
                                                         const QString& boutiqueId, const std::optional<QDate>& endDay,
                                                         const std::optional<QDate>& startDay, const QString& search,
                                                         const QString& userId) {
    docdb::Query q = drafts(db).whereEqualTo(CommandeBrouillonKeys::boutiqueId, boutiqueId);
    const auto user = session.user();
    // userId narrows the list only when the signed-in user is a commerciale; otherwise it is not
    // used.
    if (user && user->isCommerciale()) q = q.whereEqualTo(CommandeBrouillonKeys::utilisateurId, userId);
    // Folded like the stored terms, so an accent typed or not finds the same drafts.
    if (!search.isEmpty())
        q = q.whereArrayContains(SearchTerms::searchTermeKey, SearchTerms::replaceAccentedCharacters(search).toLower());
    // Both days are needed, since a single one sets no limit. The bounds are inclusive, so the
    // same day twice gives that one day; create must go on storing day keys that compare with
    // Dates::dayKey.
    if (startDay && endDay)
        q = q.whereGreaterThanOrEqualTo(K::dateOnly, Dates::dayKey(*startDay))
                .whereLessThanOrEqualTo(K::dateOnly, Dates::dayKey(*endDay));
    return q.orderBy(B::dateCreation, true);
}
