/*
 * Converts shop transfers between stored maps and TransfertBoutique, and builds the queries that
 * list them for one shop. The queries come in pairs, one per side of the transfer; a snapshot of
 * either goes to fromSnapshot, which reads its documents one by one through fromJson. The shops
 * stay raw maps, so srcId and destId look the ids up on each call.
 */
#include "stock/transfert_boutique.h"

#include "foundation/record_fields.h"
#include "stock/transfert_boutique_keys.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcTransfertBoutique, "dorvik.stock.transfert_boutique")

docdb::Map transfertShopMap(const docdb::Map& map, const QString& key) {
    const std::optional<docdb::Map> shop = records::optionalMap(map, key);
    if (!shop) throw records::RecordError(records::ErrorKeys::missingField, key);
    return *shop;
}

std::vector<docdb::Query> transfertQueries(const docdb::Database& db, const QString& boutiqueId, const QString& entrepriseId,
                                           const std::optional<QString>& status) {
    namespace TBK = TransfertBoutiqueKeys;
    // Filters and order follow the composite indexes in stock_indexes.cpp: enterprise, shop side,
    // then status if given, then descending date. Changing a field or the order here means
    // changing the matching index there.
    const auto side = [&](const QString& field) {
        docdb::Query q = db.collection(TBK::collection).whereEqualTo(TBK::srcEntrepriseId, entrepriseId).whereEqualTo(field, boutiqueId);
        if (status) q = q.whereEqualTo(TBK::status, *status);
        return q.orderBy(TBK::date, true);
    };
    return {side(TBK::destId), side(TBK::srcId)};
}

}  // namespace

TransfertBoutique TransfertBoutique::fromJson(const QString& id, const docdb::Map& map) {
    namespace TBK = TransfertBoutiqueKeys;
    TransfertBoutique t;
    // The id is the document's own, passed in by the caller; an "id" stored in the map is not
    // read.
    t.id = id;
    t.date = records::textForm(map.value(TBK::date)).value_or(QString());
    t.boutiqueSrc = transfertShopMap(map, TBK::boutiqueSrc);
    t.boutiqueDest = transfertShopMap(map, TBK::boutiqueDest);
    const docdb::Value lignes = map.value(TBK::lignes);
    // Absent or null lines leave the list empty, while any other value that is not an array makes
    // the whole record unreadable.
    if (lignes.isArray()) t.lignes = lignes.toArray();
    else if (!lignes.isNull()) throw records::RecordError(records::ErrorKeys::invalidField, TBK::lignes);
    t.status = records::textOr(map, TBK::status, TBK::enAttente);
    t.note = records::optionalText(map, TBK::note);
    // An empty note counts as none, so toJson writes it back as null.
    if (t.note && t.note->isEmpty()) t.note.reset();
    t.stockApplied = records::isExactlyTrue(map, TBK::stockApplied);
    return t;
}

docdb::Map TransfertBoutique::toJson() const {
    namespace TBK = TransfertBoutiqueKeys;
    return docdb::Map{{TBK::id, id},
                      {TBK::date, date},
                      {TBK::boutiqueSrc, docdb::Value(boutiqueSrc)},
                      {TBK::boutiqueDest, docdb::Value(boutiqueDest)},
                      {TBK::lignes, docdb::Value(lignes)},
                      {TBK::status, status},
                      {TBK::note, note ? docdb::Value(*note) : docdb::Value()},
                      {TBK::stockApplied, stockApplied}};
}

std::vector<TransfertBoutique> TransfertBoutique::fromSnapshot(const docdb::QuerySnapshot& snapshot) {
    std::vector<TransfertBoutique> out;
    for (const docdb::DocumentSnapshot& doc : snapshot.docs()) {
        try {
            // Only a RecordError costs just its own document; any other exception leaves the loop
            // and loses the whole list.
            out.push_back(fromJson(doc.id(), doc.data()));
        } catch (const records::RecordError& e) {
            qCWarning(lcTransfertBoutique) << "transfer" << doc.id() << "left out, unreadable:" << e.field();
        }
    }
    return out;
}

QString TransfertBoutique::srcId() const { return records::textForm(boutiqueSrc.value(TransfertBoutiqueKeys::id)).value_or(QString()); }
QString TransfertBoutique::destId() const { return records::textForm(boutiqueDest.value(TransfertBoutiqueKeys::id)).value_or(QString()); }
// Applied stock outweighs the status: a record still "en_attente" with stockApplied true is not
// pending. getEnAttente filters on the status alone, so its results can still fail this test.
bool TransfertBoutique::isPending() const { return status == TransfertBoutiqueKeys::enAttente && !stockApplied; }

QString TransfertBoutique::dateText(const QDateTime& at, int microseconds) {
    QString text = at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // Padding to three digits keeps text order equal to time order within a millisecond: 7 after
    // ".123" gives ".123007", which sorts before ".123045". Values outside 1 to 999 add nothing.
    if (microseconds > 0 && microseconds < 1000) text += QStringLiteral("%1").arg(microseconds, 3, 10, QLatin1Char('0'));
    return text;
}

std::vector<docdb::Query> TransfertBoutique::get(const docdb::Database& db, const QString& boutiqueId, const QString& entrepriseId) {
    return transfertQueries(db, boutiqueId, entrepriseId, std::nullopt);
}

std::vector<docdb::Query> TransfertBoutique::getEnAttente(const docdb::Database& db, const QString& boutiqueId,
                                                          const QString& entrepriseId) {
    return transfertQueries(db, boutiqueId, entrepriseId, TransfertBoutiqueKeys::enAttente);
}
