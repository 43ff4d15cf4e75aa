/*
 * Converts stored counts to Inventaire values and back, and builds the query for their history.
 * fromSnapshot() runs each document through fromJson(), which throws on a broken required field,
 * so strict reading of one document does not cost the rest of the list. dayKey() gives the
 * whole-number day that paginate() compares with the stored one.
 */
#include "stock_control/inventaire.h"

#include "foundation/dates.h"
#include "foundation/record_fields.h"
#include "stock/inventaire_keys.h"

#include <QLoggingCategory>

namespace IK = InventaireKeys;

namespace {
Q_LOGGING_CATEGORY(lcInventaire, "dorvik.stock_control.inventaire")

docdb::Map inventaireRequiredMap(const docdb::Map& map, const QString& key) {
    const std::optional<docdb::Map> m = records::optionalMap(map, key);
    if (!m) throw records::RecordError(records::ErrorKeys::missingField, key);
    return *m;
}
}  // namespace

Inventaire Inventaire::fromJson(const QString& id, const docdb::Map& map) {
    Inventaire inv;
    inv.id = id;
    const docdb::Value date = map.value(IK::date);
    if (!date.isTimestamp()) throw records::RecordError(records::ErrorKeys::invalidField, IK::date);
    inv.date = date.toDateTime().toLocalTime();
    const docdb::Value dateOnly = map.value(IK::dateOnly);
    if (!dateOnly.isInt()) throw records::RecordError(records::ErrorKeys::invalidField, IK::dateOnly);
    inv.dateOnly = dateOnly.toInt();
    inv.note = records::optionalText(map, IK::note);
    const docdb::Value lignes = map.value(IK::lignes);
    if (!lignes.isArray()) throw records::RecordError(records::ErrorKeys::invalidField, IK::lignes);
    inv.lignes = lignes.toArray();
    const docdb::Value parts = map.value(IK::lignesDocuments), all = map.value(IK::nombreLignes);
    // Unlike the fields above, these two figures never cause a refusal: a missing or non-integer
    // value counts as 0, and a negative one is raised to 0.
    inv.lignesDocuments = parts.isInt() ? std::max<qint64>(0, parts.toInt()) : 0;
    // The stored total counts only when there are further line documents, and never lowers the
    // total below the lines held here. With 200 lines here, 2 further documents and a stored 500
    // the result is 500; with no further documents it is 200.
    inv.nombreLignes = std::max<qint64>(qint64(inv.lignes.size()), inv.lignesDocuments > 0 && all.isInt() ? all.toInt() : 0);
    inv.boutique = inventaireRequiredMap(map, IK::boutique);
    inv.utilisateur = inventaireRequiredMap(map, IK::utilisateur);
    const std::optional<docdb::Map> emplacement = records::optionalMap(map, IK::emplacement);
    inv.emplacement = emplacement ? EmplacementStock::fromJson(*emplacement) : EmplacementStock::rayon();
    return inv;
}

// The id is the document's name and is not repeated in the map. The place and the two further-line
// figures are not in it either.
docdb::Map Inventaire::toJson() const {
    return docdb::Map{{IK::date, docdb::Value(date)},
                      {IK::dateOnly, dateOnly},
                      {IK::note, records::nullable(note)},
                      {IK::lignes, docdb::Value(lignes)},
                      {IK::boutique, docdb::Value(boutique)},
                      {IK::utilisateur, docdb::Value(utilisateur)}};
}

std::vector<Inventaire> Inventaire::fromSnapshot(const docdb::QuerySnapshot& snapshot) {
    std::vector<Inventaire> out;
    for (const docdb::DocumentSnapshot& doc : snapshot.docs()) {
        // The try sits inside the loop so that one unreadable document is skipped and the next
        // still read. Only RecordError is caught; another exception ends the whole reading.
        try {
            out.push_back(fromJson(doc.id(), doc.data()));
        } catch (const records::RecordError& e) {
            qCWarning(lcInventaire) << "inventory" << doc.id() << "left out, unreadable:" << e.field();
        }
    }
    return out;
}

// The time is made local before its date is taken: 23:30 UTC on 5 March, seen one hour east,
// belongs to 6 March and gives a key ending in 0306.
qint64 Inventaire::dayKey(const QDateTime& at) { return Dates::dayKey(at.toLocalTime().date()); }

docdb::Query Inventaire::paginate(const docdb::Database& db, const QString& boutiqueId,
                                  const std::optional<std::pair<QDateTime, QDateTime>>& dateRange,
                                  const std::optional<QString>& utilisateurId) {
    const docdb::Query shop = db.collection(IK::collection).whereEqualTo(IK::boutiqueId, boutiqueId);
    if (utilisateurId && !utilisateurId->isEmpty())
        return shop.whereEqualTo(IK::utilisateurId, *utilisateurId).orderBy(IK::date, true);
    // Both bounds are included, so a range within a single day has two equal keys and returns that
    // whole day. The order is on the field the range filters, without the descending flag the
    // other two queries pass.
    if (dateRange)
        return shop.orderBy(IK::dateOnly)
            .whereGreaterThanOrEqualTo(IK::dateOnly, dayKey(dateRange->first))
            .whereLessThanOrEqualTo(IK::dateOnly, dayKey(dateRange->second));
    return shop.orderBy(IK::date, true);
}
