/*
 * Converts a time entry to and from its stored map, and works out its minutes and their split into
 * normal and overtime hours. The source of an entry goes through one table that gives both its
 * stored key and its label. dureeMinutes yields minutes, the unit addTo expects, while the
 * threshold and the totals are in hours.
 */
#include "hr/pointage.h"

#include "foundation/record_fields.h"
#include "hr/hr_fields.h"
#include "hr/pointage_keys.h"

#include <algorithm>
#include <array>

namespace PointageFields = PointageKeys;

namespace {

struct PointageSourceName {
    SourcePointage source;
    const char* key;
    const char* label;
};
// Every SourcePointage value needs its row here, because pointageSourceName uses the row it finds
// without checking that there is one. A new value means a new row and a larger array size.
constexpr std::array<PointageSourceName, 5> kPointageSources{{
    {SourcePointage::self, "self", "Self-service"},
    {SourcePointage::manuel, "manuel", "Manuel"},
    {SourcePointage::badge, "badge", "Badge"},
    {SourcePointage::import, "import", "Import"},
    {SourcePointage::biometrie, "biometrie", "Biom\u00e9trie"},
}};

const PointageSourceName& pointageSourceName(SourcePointage source) {
    return *std::find_if(kPointageSources.begin(), kPointageSources.end(),
                         [&](const PointageSourceName& n) { return n.source == source; });
}

// Any number cut toward zero; anything else 0.
qint64 pointagePauseOf(const docdb::Value& v) { return v.isNumber() ? v.toInt() : 0; }

// A missing time is written as an explicit null, so the key is present in the map either way.
docdb::Value pointageTime(const std::optional<QDateTime>& t) { return t ? docdb::Value(*t) : docdb::Value(); }

}  // namespace

namespace SourcePointages {

QString key(SourcePointage source) { return QString::fromLatin1(pointageSourceName(source).key); }

SourcePointage fromKey(const std::optional<QString>& key) {
    if (!key) return SourcePointage::manuel;
    for (const PointageSourceName& n : kPointageSources)
        if (*key == QLatin1String(n.key)) return n.source;
    return SourcePointage::manuel;
}

// Read as UTF-8 for the accent in "Biométrie"; the keys are plain ASCII, so Latin-1 is enough for
// them.
QString label(SourcePointage source) { return QString::fromUtf8(pointageSourceName(source).label); }

}  // namespace SourcePointages

Pointage Pointage::fromJson(const QString& id, const docdb::Map& map) {
    Pointage p;
    p.id = id;
    p.employerId = records::textOr(map, PointageFields::employerId, QString());
    p.entrepriseId = records::textOr(map, PointageFields::entrepriseId, QString());
    // The day is the one field read with no fallback: an entry without it belongs to no day.
    p.dateOnly = HrFields::requiredTimestamp(map, PointageFields::dateOnly);
    p.source = SourcePointages::fromKey(records::optionalText(map, PointageFields::source));
    const docdb::Value employer = map.value(PointageFields::employer);
    // Anything but a map leaves the employee copy unset instead of failing the whole entry, and
    // toJson then writes null.
    if (employer.isMap()) p.employer = employer.toMap();
    p.entree = HrFields::optionalTimestamp(map, PointageFields::entree);
    p.sortie = HrFields::optionalTimestamp(map, PointageFields::sortie);
    p.pauseMinutes = pointagePauseOf(map.value(PointageFields::pauseMinutes));
    p.boutiqueId = records::optionalText(map, PointageFields::boutiqueId);
    p.commentaire = records::optionalText(map, PointageFields::commentaire);
    p.valide = records::boolOr(map, PointageFields::valide, false);
    p.compteUtilisateurId = records::optionalText(map, PointageFields::compteUtilisateurId);
    p.deviceId = records::optionalText(map, PointageFields::deviceId);
    p.deviceNom = records::optionalText(map, PointageFields::deviceNom);
    return p;
}

docdb::Map Pointage::toJson() const {
    return docdb::Map{
        {PointageFields::employerId, employerId},
        {PointageFields::entrepriseId, entrepriseId},
        {PointageFields::dateOnly, docdb::Value(dateOnly)},
        {PointageFields::source, SourcePointages::key(source)},
        {PointageFields::employer, employer ? docdb::Value(*employer) : docdb::Value()},
        {PointageFields::entree, pointageTime(entree)},
        {PointageFields::sortie, pointageTime(sortie)},
        {PointageFields::pauseMinutes, pauseMinutes},
        {PointageFields::boutiqueId, records::nullable(boutiqueId)},
        {PointageFields::commentaire, records::nullable(commentaire)},
        {PointageFields::valide, valide},
        {PointageFields::compteUtilisateurId, records::nullable(compteUtilisateurId)},
        {PointageFields::deviceId, records::nullable(deviceId)},
        {PointageFields::deviceNom, records::nullable(deviceNom)},
    };
}

qint64 Pointage::dureeMinutes() const {
    if (!entree || !sortie) return 0;
    // From 08:00:00 to 17:00:59 the division gives 540 whole minutes, and a 60-minute break leaves
    // 480. msecsTo measures real elapsed time, so a night when the clocks change counts the
    // minutes that truly passed.
    const qint64 worked = entree->msecsTo(*sortie) / 60000 - pauseMinutes;
    // A break longer than the shift, or an exit before the entry, gives 0 rather than a negative
    // time that would eat into other days; 1440 is a full day.
    return std::clamp<qint64>(worked, 0, 1440);
}

// With a threshold of 8, 570 minutes are 9.5 hours: 8 normal and 1.5 overtime. Since each call is
// split alone, a short day never offsets a long one: 9 hours and then 7 add up to 15 normal and 1
// overtime, not 16 normal.
void Pointage::addTo(HeuresPointees& total, qint64 minutes, double seuil) {
    const double h = double(minutes) / 60.0;
    if (h > seuil) {
        total.normales += seuil;
        total.supplementaires += h - seuil;
    } else {
        // Exactly the threshold lands here, with no overtime.
        total.normales += h;
    }
}
