/*
 * Exports what is stored about one person, or replaces their identity with a fixed alias. The
 * export first finds the enterprise's shops, because the lease and transaction queries are bounded
 * by shop, then gathers the matching documents with their timestamps turned into text.
 * Anonymisation rewrites the person's record, reads it back and spreads that one result to the
 * documents holding a copy, ending with the audit trace. Both check the session's rights before
 * they read anything.
 */
#include "real_estate/immobilier_gdpr_service.h"

#include "clock/clock.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/client_keys.h"
#include "real_estate/acteur_immobilier.h"
#include "real_estate/acteur_immobilier_keys.h"
#include "real_estate/bien_immobilier.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/contrat_location.h"
#include "real_estate/contrat_location_keys.h"
#include "real_estate/immo_errors.h"
#include "real_estate/immo_fields.h"
#include "real_estate/immo_locataire_copies_sync.h"
#include "real_estate/immo_order_client_rewriter.h"
#include "real_estate/immobilier_audit_service.h"
#include "real_estate/transaction_immobiliere_keys.h"
#include "session/boutique.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"

#include <QSet>

namespace {
namespace IgsAK = ActeurImmobilierKeys;
namespace IgsBK = BienImmobilierKeys;
namespace IgsCK = ContratLocationKeys;
namespace IgsTK = TransactionImmobiliereKeys;

// Empty when the key is missing or holds something other than a map, so it cannot match a person's
// id, which the callers have already checked to be non-empty.
QString igsIdIn(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    return v.isMap() ? ImmoFields::idOf(v.toMap()) : QString();
}

// Puts the document's own id beside its fields, so that an exported record can still be
// identified. withIsoDates returns a map when given a map, which is what makes the toMap() valid.
docdb::Map igsWithId(const docdb::DocumentSnapshot& doc) {
    docdb::Map out{{"id", doc.id()}};
    for (const auto& [key, value] : doc.data()) out.insert(key, value);
    return ImmobilierGdprService::withIsoDates(out).toMap();
}
}  // namespace

// The text carries no zone offset, as Qt writes none for local time: the same instant can read
// 09:30 on one machine and 10:30 on another.
QString ImmobilierGdprService::isoText(const QDateTime& at) { return at.toLocalTime().toString(Qt::ISODateWithMs); }

// Recurses into maps and lists and rebuilds them, leaving the argument untouched, so a timestamp
// inside a copied tenant is converted too. Other kinds of value come back unchanged.
docdb::Value ImmobilierGdprService::withIsoDates(const docdb::Value& value) {
    if (value.isTimestamp()) return docdb::Value(isoText(value.toDateTime()));
    if (value.isMap()) {
        docdb::Map out;
        for (const auto& [key, inner] : value.toMap()) out.insert(key, withIsoDates(inner));
        return docdb::Value(out);
    }
    if (value.isArray()) {
        docdb::Array out;
        for (const docdb::Value& inner : value.toArray()) out.push_back(withIsoDates(inner));
        return docdb::Value(out);
    }
    return value;
}

// Keys not named here are kept. The name is a single text, "LOCATAIRE ANONYME", where the person's
// record holds two fields.
docdb::Map ImmobilierGdprService::anonymisedClient(const docdb::Map& client) {
    docdb::Map out = client;
    out.insert(ClientKeys::nom, prenomAnonyme + QLatin1Char(' ') + nomAnonyme);
    for (const char* gone : {"telephone", "email", "adresse"}) out.remove(QString::fromLatin1(gone));
    return out;
}

QCoro::Task<docdb::Map> ImmobilierGdprService::exportActeurData(QString acteurId) const {
    ImmoErrors::requireAny(s_.session, {UserAction::ajouterModifierActeurs, UserAction::gererActeurs});
    if (acteurId.isEmpty()) ImmoErrors::fail("not-found", acteurIntrouvable);
    auto reading = getDocOfflineSafe(s_.guard, s_.db.collection(IgsAK::collection).doc(acteurId));
    const docdb::DocumentSnapshot acteur = co_await reading;
    if (!acteur.exists()) ImmoErrors::fail("not-found", acteurIntrouvable);

    // The enterprise's shops, asked 30 at a time as the shared server takes a shop-held query.
    QString entrepriseId = igsIdIn(ImmoFields::mapOr(acteur.data(), IgsAK::boutique), QStringLiteral("entreprise"));
    // The shop copied into the record names the enterprise, and the signed-in user's enterprise
    // stands in when it does not. With neither, only the record's own shop is searched.
    if (entrepriseId.isEmpty()) {
        const std::optional<Utilisateur> user = s_.session.user();
        if (user && user->entreprise) entrepriseId = ImmoFields::idOf(*user->entreprise);
    }
    QStringList shops;
    if (!entrepriseId.isEmpty()) {
        auto listing = getQueryOfflineSafe(
            s_.guard, s_.db.collection(Collections::boutiques).whereEqualTo(records::entrepriseIdPath, entrepriseId));
        const docdb::QuerySnapshot snap = co_await listing;
        for (const docdb::DocumentSnapshot& d : snap.docs()) shops << d.id();
    }
    const QString ownShop = ImmoFields::idOf(ImmoFields::mapOr(acteur.data(), IgsAK::boutique));
    // The record's own shop is added when the listing did not return it, and never twice. If the
    // list is still empty, the loops below do not run and the export holds two empty lists.
    if (!ownShop.isEmpty() && !shops.contains(ownShop)) shops << ownShop;

    docdb::Array contrats;
    docdb::Array transactions;
    for (const auto& [collection, locataireId, into] :
         {std::tuple{IgsCK::collection, IgsCK::locataireId, &contrats}, std::tuple{IgsTK::collection, IgsTK::locataireId, &transactions}}) {
        // Starts empty for each collection but spans its batches, so a document met twice is
        // exported once.
        QSet<QString> seen;
        // 65 shops give starts 0, 30 and 60, with 30, 30 and 5 ids, as mid() stops at the end of
        // the list.
        for (qsizetype at = 0; at < shops.size(); at += kShopsPerQuery) {
            docdb::Array chunk;
            for (const QString& id : shops.mid(at, kShopsPerQuery)) chunk.push_back(docdb::Value(id));
            auto read = getQueryOfflineSafe(s_.guard, s_.db.collection(collection)
                                                          .whereIn(QStringLiteral("boutique.id"), chunk)
                                                          .whereEqualTo(locataireId, acteurId));
            const docdb::QuerySnapshot snap = co_await read;
            for (const docdb::DocumentSnapshot& d : snap.docs())
                if (!seen.contains(d.id())) {
                    seen.insert(d.id());
                    into->push_back(docdb::Value(igsWithId(d)));
                }
        }
    }
    docdb::Map out;
    out.insert(QStringLiteral("exported_at"), isoText(s_.clock.now()));
    out.insert(QStringLiteral("acteur"), withIsoDates(docdb::Value(acteur.data())));
    out.insert(QStringLiteral("contrats"), docdb::Value(contrats));
    out.insert(QStringLiteral("transactions"), docdb::Value(transactions));
    co_return out;
}

QCoro::Task<void> ImmobilierGdprService::anonymizeActeur(QString acteurId, Boutique shop) const {
    ImmoErrors::requireAny(s_.session, {UserAction::ajouterModifierActeurs, UserAction::gererActeurs});
    // An empty id ends quietly here, where the export fails with "not-found".
    if (acteurId.isEmpty()) co_return;
    const docdb::DocumentReference ref = s_.db.collection(IgsAK::collection).doc(acteurId);
    auto reading = getDocOfflineSafe(s_.guard, ref);
    const docdb::DocumentSnapshot before = co_await reading;
    if (!before.exists()) co_return;
    const ActeurImmobilier original = ActeurImmobilier::fromJson(before.id(), before.data(), s_.clock.now());
    docdb::Map changes{{IgsAK::nom, nomAnonyme}, {IgsAK::prenom, prenomAnonyme}, {QStringLiteral("anonymized_at"), docdb::FieldValue::serverTimestamp()}};
    for (const QString& gone : {IgsAK::telephone, IgsAK::email, IgsAK::adresse, IgsAK::pieceIdentite, IgsAK::numeroPieceIdentite})
        changes.insert(gone, docdb::FieldValue::deleteField());
    original.update(s_, changes);

    // The local copy already shows the change.
    auto rereading = getDocOfflineSafe(s_.guard, ref);
    const docdb::DocumentSnapshot after = co_await rereading;
    if (after.exists()) {
        // Built from the reread record, so the copies written below carry the alias and not the
        // values still held by original.
        const ActeurImmobilier anonymised = ActeurImmobilier::fromJson(after.id(), after.data(), s_.clock.now());
        auto syncing = tenantCopies_.syncLocataireSnapshots(anonymised, shop);
        co_await syncing;

        // The copies the lease sync does not keep: the properties' current tenant and owner, the
        // leases' owner.
        const docdb::Value copy(anonymised.toJson());
        auto biensRead = getQueryOfflineSafe(s_.guard, BienImmobilier::getByBoutique(s_.db, shop));
        const docdb::QuerySnapshot biens = co_await biensRead;
        for (const docdb::DocumentSnapshot& d : biens.docs()) {
            // One person can be both current tenant and owner of a property. Both changes collect
            // in one patch, and a property naming them in neither place is not written.
            docdb::Map patch;
            for (const QString& key : {IgsBK::locataireActuel, IgsBK::proprietaire})
                if (igsIdIn(d.data(), key) == acteurId) patch.insert(key, copy);
            if (!patch.isEmpty()) guardedUpdate(s_.guard, s_.db.doc(d.path()), patch);
        }
        auto contratsRead = getQueryOfflineSafe(s_.guard, ContratLocation::getByBoutique(s_.db, shop));
        const docdb::QuerySnapshot contrats = co_await contratsRead;
        for (const docdb::DocumentSnapshot& d : contrats.docs())
            if (igsIdIn(d.data(), IgsCK::proprietaire) == acteurId) guardedUpdate(s_.guard, s_.db.doc(d.path()), docdb::Map{{IgsCK::proprietaire, copy}});

        // The invoice orders of the person's transactions.
        auto transactionsRead = getQueryOfflineSafe(
            s_.guard,
            s_.db.collection(IgsTK::collection).whereEqualTo(IgsTK::boutiqueId, shop.id).whereEqualTo(IgsTK::locataireId, acteurId));
        const docdb::QuerySnapshot transactions = co_await transactionsRead;
        // Several transactions may name the same order, and one without an order has no usable id;
        // the set keeps each order once.
        QSet<QString> orders;
        for (const docdb::DocumentSnapshot& d : transactions.docs()) {
            const docdb::Value commande = d.data().value(IgsTK::commandeId);
            if (commande.isString() && !commande.toString().isEmpty()) orders.insert(commande.toString());
        }
        // A set has no fixed order, so sorting makes the rewrites follow the same sequence each
        // time.
        QStringList sorted(orders.begin(), orders.end());
        sorted.sort();
        for (const QString& commandeId : sorted) {
            // Orders are rewritten one after another. An exception here leaves the method, so the
            // later orders stay as they were and the trace below is not written.
            auto rewriting = orders_.anonymiseClient(commandeId, shop);
            co_await rewriting;
        }
    }
    ImmobilierAuditService(s_).log(QStringLiteral("acteur.anonymized"), shop, acteurId, QStringLiteral("acteur"));
}
