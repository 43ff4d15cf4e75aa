/*
 * Turns an archive document into a record and back, and holds the query and the status rule by
 * which a shop's archives are found and reused. Reading is lenient, so a half-filled document
 * still gives a record; writing adds the status, which the record does not carry.
 */
#include "currency_archive/currency_change_archive.h"

#include "cash/currency_archive_keys.h"
#include "clock/clock.h"
#include "foundation/record_fields.h"

namespace {

QString archiveText(const docdb::Map& map, const QString& key) {
    const docdb::Value* v = map.find(key);
    return v ? records::textForm(*v).value_or(QString()) : QString();
}

std::optional<docdb::Map> archiveMap(const docdb::Map& map, const QString& key) {
    const docdb::Value* v = map.find(key);
    if (v && v->isMap()) return v->toMap();
    return std::nullopt;
}

}  // namespace

CurrencyChangeArchive CurrencyChangeArchive::fromJson(QString id, const docdb::Map& map) {
    namespace K = CurrencyArchiveKeys;
    CurrencyChangeArchive a;
    a.id = std::move(id);
    a.boutiqueId = archiveText(map, K::boutiqueId);
    a.boutiqueNom = archiveText(map, K::boutiqueNom);
    a.ancienneDevise = archiveText(map, K::ancienneDevise);
    a.nouvelleDevise = archiveText(map, K::nouvelleDevise);
    if (const auto summary = archiveMap(map, K::summary)) a.summary = CurrencyArchiveSummary::fromJson(*summary);
    if (const docdb::Value* at = map.find(K::createdAt); at && at->isTimestamp()) a.createdAt = at->toTimestamp();
    a.createdBy = archiveMap(map, K::createdBy);
    a.tauxSnapshot = archiveMap(map, K::tauxSnapshot);
    return a;
}

// The id is left out, being the document's own name. An absent createdBy or tauxSnapshot is left
// out rather than written as null, so a merging write keeps what is stored; the creation time is
// always there, as listForBoutique sorts by it.
docdb::Map CurrencyChangeArchive::toJson(const platform::Clock& clock, const QString& status) const {
    namespace K = CurrencyArchiveKeys;
    docdb::Map m{{K::boutiqueId, boutiqueId},
                 {K::boutiqueNom, boutiqueNom},
                 {K::ancienneDevise, ancienneDevise},
                 {K::nouvelleDevise, nouvelleDevise},
                 {K::summary, summary.toJson()},
                 {K::status, status}};
    if (createdBy) m.insert(K::createdBy, *createdBy);
    if (tauxSnapshot) m.insert(K::tauxSnapshot, *tauxSnapshot);
    m.insert(K::createdAt, createdAt ? *createdAt : docdb::Timestamp::fromDateTime(clock.now()));
    return m;
}

docdb::Query CurrencyChangeArchive::listForBoutique(const docdb::Database& db, const QString& boutiqueId) {
    namespace K = CurrencyArchiveKeys;
    return db.collection(K::collection).whereEqualTo(K::boutiqueId, boutiqueId).orderBy(K::createdAt, true);
}

// A failed or interrupted archive counts too, as it may already hold rows that a later one must
// take over. Pending, an empty text and an unknown status do not.
bool CurrencyChangeArchive::isInheritableStatus(const QString& status) {
    namespace S = CurrencyArchiveStatus;
    return status == S::completed || status == S::failed || status == S::archiving || status == S::applying;
}
