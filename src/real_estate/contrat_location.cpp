/*
 * Converts leases between stored maps and ContratLocation, words their status and payment
 * interval, and builds the queries and the guarded update. The property, owner, tenant and shop
 * are held as embedded maps, and the ids are read out of those. Status labels are written by
 * toJson, parsed by fromJson and matched by getActifs, and BienImmobilier::remove filters on the
 * same label to find leases that block a delete, so they have to stay in step.
 */
#include "real_estate/contrat_location.h"

#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "real_estate/contrat_location_keys.h"
#include "real_estate/immo_fields.h"
#include "real_estate/immobilier_reference_service.h"
#include "session/boutique.h"

namespace {
namespace CLK = ContratLocationKeys;

// Reads the months between payments and yields at least 1: the number 3 or the text "3" gives 3,
// while null, 0, -2 or "abc" gives 1.
qint64 contratPeriodicite(const docdb::Value& v) {
    if (v.isNull()) return 1;
    std::optional<qint64> n;
    if (v.isInt()) {
        n = v.toInt();
    } else {
        bool ok = false;
        // The ok flag is what tells a real number from a failed parse, since toLongLong returns 0
        // on failure.
        const qint64 parsed = records::textForm(v).value_or(QString()).toLongLong(&ok);
        if (ok) n = parsed;
    }
    return n && *n >= 1 ? *n : 1;
}
}  // namespace

namespace ContratLabels {

QString statut(StatutContrat s) {
    switch (s) {
    case StatutContrat::actif: return QStringLiteral("Actif");
    case StatutContrat::expire: return QStringLiteral("Expiré");
    case StatutContrat::resilie: return QStringLiteral("Résilié");
    }
    // Only a value outside the enumeration gets here.
    return QStringLiteral("Actif");
}

// Only the two ended states are looked for; any other text, an empty one included, reads as
// active.
StatutContrat parseStatut(const QString& stored) {
    if (stored == statut(StatutContrat::expire)) return StatutContrat::expire;
    if (stored == statut(StatutContrat::resilie)) return StatutContrat::resilie;
    return StatutContrat::actif;
}

}  // namespace ContratLabels

ContratLocation ContratLocation::fromJson(const QString& id, const docdb::Map& map, const QDateTime& now) {
    ContratLocation c;
    c.id = id;
    c.reference = records::textOr(map, CLK::reference, QString());
    c.bien = ImmoFields::mapOr(map, CLK::bien);
    c.proprietaire = ImmoFields::mapOr(map, CLK::proprietaire);
    c.locataire = ImmoFields::mapOr(map, CLK::locataire);
    // Start and end both fall back on the same now, so a lease with neither date begins and ends
    // at the same moment.
    c.dateDebut = records::optionalTimestamp(map, CLK::dateDebut).value_or(now);
    c.dateFin = records::optionalTimestamp(map, CLK::dateFin).value_or(now);
    c.duree = records::intOr(map, CLK::duree, 0);
    // Takes the raw value, so an interval of the wrong kind becomes 1 instead of failing the whole
    // read.
    c.periodicitePaiementMois = contratPeriodicite(map.value(CLK::periodicitePaiementMois));
    c.loyerMensuel = records::intOr(map, CLK::loyerMensuel, 0);
    c.chargesMensuelles = records::intOr(map, CLK::chargesMensuelles, 0);
    c.caution = records::intOr(map, CLK::caution, 0);
    c.fraisAgence = records::intOr(map, CLK::fraisAgence, 0);
    // The default "En Cours" is not one of the labels; parseStatut turns it into actif, and toJson
    // then writes "Actif".
    c.statut = ContratLabels::parseStatut(records::textOr(map, CLK::statut, QStringLiteral("En Cours")));
    c.conditionsParticulieres = records::optionalText(map, CLK::conditionsParticulieres);
    c.boutique = ImmoFields::mapOr(map, CLK::boutique);
    c.dateCreation = records::optionalTimestamp(map, CLK::dateCreation).value_or(now);
    // Left unset when missing, so no termination date is made up.
    c.dateResiliation = records::optionalTimestamp(map, CLK::dateResiliation);
    c.motifResiliation = records::optionalText(map, CLK::motifResiliation);
    c.documentsUrls = ImmoFields::textList(map, CLK::documentsUrls);
    return c;
}

docdb::Map ContratLocation::toJson() const {
    return docdb::Map{
        {CLK::id, id},
        {CLK::reference, reference},
        {CLK::bien, bien},
        {CLK::proprietaire, proprietaire},
        {CLK::locataire, locataire},
        {CLK::dateDebut, dateDebut},
        {CLK::dateFin, dateFin},
        {CLK::duree, duree},
        {CLK::periodicitePaiementMois, periodicitePaiementMois},
        {CLK::loyerMensuel, loyerMensuel},
        {CLK::chargesMensuelles, chargesMensuelles},
        {CLK::caution, caution},
        {CLK::fraisAgence, fraisAgence},
        {CLK::statut, statutLabel()},
        {CLK::conditionsParticulieres, conditionsParticulieres ? docdb::Value(*conditionsParticulieres) : docdb::Value()},
        {CLK::boutique, boutique},
        {CLK::dateCreation, dateCreation},
        {CLK::dateResiliation, dateResiliation ? docdb::Value(*dateResiliation) : docdb::Value()},
        {CLK::motifResiliation, motifResiliation ? docdb::Value(*motifResiliation) : docdb::Value()},
        {CLK::documentsUrls, ImmoFields::toArray(documentsUrls)},
    };
}

// 1 gives "Mensuel", 12 gives "Annuel" and 3 gives "Tous les 3 mois".
QString ContratLocation::periodiciteLabel() const {
    if (periodicitePaiementMois == 1) return QStringLiteral("Mensuel");
    if (periodicitePaiementMois == 12) return QStringLiteral("Annuel");
    return QStringLiteral("Tous les %1 mois").arg(periodicitePaiementMois);
}

bool ContratLocation::estProcheExpiration(const QDateTime& now) const {
    // Counts whole days of 86,400,000 ms and drops the remainder: 23 hours left gives 0 and is not
    // near expiry, 30 days and 23 hours gives 30 and still is. A date already past gives 0 or
    // less, so it is not near expiry either.
    const qint64 jours = now.msecsTo(dateFin) / 86400000;
    return jours >= 1 && jours <= 30;
}

QString ContratLocation::boutiqueId() const { return ImmoFields::idOf(boutique); }

QString ContratLocation::bienId() const { return ImmoFields::idOf(bien); }

// Writes map just as given, with no date or other key added; the object's own fields keep their
// old values.
void ContratLocation::update(const ImmoSources& sources, const docdb::Map& map) const {
    guardedUpdate(sources.guard, sources.db.collection(CLK::collection).doc(id), map);
}

// Works like the property references, but draws from the contrats series with the prefix "CTR" and
// 5 digits. Drawing one adds no lease.
QCoro::Task<QString> ContratLocation::generateReference(ImmoSources sources, Boutique shop) {
    ImmobilierReferenceService references(sources);
    auto next = references.next(shop, ImmobilierReferenceService::contrats, QStringLiteral("CTR"), 5);
    co_return co_await next;
}

// The shop's leases whatever their status, newest first.
docdb::Query ContratLocation::getByBoutique(docdb::Database db, const Boutique& shop) {
    return db.collection(CLK::collection).whereEqualTo(CLK::boutiqueId, shop.id).orderBy(CLK::dateCreation, true);
}

// Compares the stored label, so only records whose text is exactly "Actif" match.
docdb::Query ContratLocation::getActifs(docdb::Database db, const Boutique& shop) {
    return db.collection(CLK::collection)
        .whereEqualTo(CLK::boutiqueId, shop.id)
        .whereEqualTo(CLK::statut, ContratLabels::statut(StatutContrat::actif))
        .orderBy(CLK::dateCreation, true);
}
