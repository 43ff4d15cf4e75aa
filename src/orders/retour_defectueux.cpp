/*
 * Reads and writes the record of a defective return and builds the queries that find such records.
 * Reading goes through tolerant helpers, each with its own fallback, so one bad field does not
 * lose the whole return. The two name tables serve both directions, which keeps what toJson writes
 * readable by fromJson. The report query takes its enterprise from the signed-in user and its
 * limits from rapportBounds.
 */
#include "orders/retour_defectueux.h"

#include "clock/clock.h"
#include "foundation/record_fields.h"
#include "orders/retour_defectueux_keys.h"
#include "session/utilisateur.h"

#include <array>

namespace RDK = RetourDefectueuxKeys;
using docdb::Map;
using docdb::Value;

namespace {

// These texts are in stored documents: rename one and older returns read as autre. A new reason
// needs a row here and a larger array size; without the row motifName would write it as "autre".
const std::array<std::pair<MotifRetourDefectueux, const char*>, 5> kRetourMotifs{{
    {MotifRetourDefectueux::defautUsine, "defautUsine"},
    {MotifRetourDefectueux::neSallumePas, "neSallumePas"},
    {MotifRetourDefectueux::ecran, "ecran"},
    {MotifRetourDefectueux::batterie, "batterie"},
    {MotifRetourDefectueux::autre, "autre"},
}};
// The same holds for compensations, whose fallback in both directions is echange.
const std::array<std::pair<CompensationRetourDefectueux, const char*>, 3> kRetourCompensations{{
    {CompensationRetourDefectueux::echange, "echange"},
    {CompensationRetourDefectueux::avoir, "avoir"},
    {CompensationRetourDefectueux::remboursement, "remboursement"},
}};

QString retourText(const Map& map, const QString& key) { return records::textForm(map.value(key)).value_or(QString()); }

// A timestamp, a date-time kept as is, else an ISO text; a date that cannot be read is now.
QDateTime retourDate(const Value& v, const platform::Clock& clock) {
    // The stored instant is kept and only its presentation becomes local.
    if (v.isTimestamp()) return v.toDateTime().toLocalTime();
    if (const std::optional<QString> text = records::textForm(v)) {
        // A text with an offset keeps its instant: 10:00Z reads as 11:00 on a machine at UTC+1. A
        // text without one is taken as local time already.
        QDateTime at = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
        if (!at.isValid()) at = QDateTime::fromString(text->trimmed(), Qt::ISODate);
        if (at.isValid()) return at.toLocalTime();
    }
    // The fallback depends on the clock, so the same unreadable date gives a different value at
    // each reading.
    return clock.now();
}

// Tests presence, not content: a known but empty text is still written, unlike a blank comment.
void insertKnown(Map& m, const QString& key, const std::optional<QString>& text) {
    if (text) m.insert(key, *text);
}

}  // namespace

QString RetourDefectueux::motifName(MotifRetourDefectueux motif) {
    for (const auto& [v, name] : kRetourMotifs)
        if (v == motif) return QString::fromLatin1(name);
    return QStringLiteral("autre");
}

QString RetourDefectueux::compensationName(CompensationRetourDefectueux compensation) {
    for (const auto& [v, name] : kRetourCompensations)
        if (v == compensation) return QString::fromLatin1(name);
    return QStringLiteral("echange");
}

QString RetourDefectueux::statutName(StatutRetourDefectueux statut) {
    return statut == StatutRetourDefectueux::refuse ? RDK::refuse : RDK::compense;
}

MotifRetourDefectueux RetourDefectueux::motifFrom(const Value& stored) {
    const QString text = records::textForm(stored).value_or(QString());
    for (const auto& [v, name] : kRetourMotifs)
        if (text == QLatin1String(name)) return v;
    return MotifRetourDefectueux::autre;
}

CompensationRetourDefectueux RetourDefectueux::compensationFrom(const Value& stored) {
    const QString text = records::textForm(stored).value_or(QString());
    for (const auto& [v, name] : kRetourCompensations)
        if (text == QLatin1String(name)) return v;
    return CompensationRetourDefectueux::echange;
}

// The id comes from the caller, not the map, and toJson does not write it, so whoever stores the
// result must name the document by it. Required texts turn a missing value into an empty one,
// while the optional ones stay unset and are left out again on writing.
RetourDefectueux RetourDefectueux::fromJson(const QString& id, const Map& map, const platform::Clock& clock) {
    RetourDefectueux r;
    r.id = id;
    r.numero = retourText(map, RDK::numero);
    r.commandeId = retourText(map, RDK::commandeId);
    r.commandeNumero = retourText(map, RDK::commandeNumero);
    r.boutiqueId = retourText(map, RDK::boutiqueId);
    r.entrepriseId = retourText(map, RDK::entrepriseId);
    r.produitId = retourText(map, RDK::produitId);
    r.produitNom = retourText(map, RDK::produitNom);
    r.quantite = records::wholeNumber(map.value(RDK::quantite));
    r.montant = records::wholeNumber(map.value(RDK::montant));
    r.motif = motifFrom(map.value(RDK::motif));
    r.compensation = compensationFrom(map.value(RDK::compensation));
    // Only the exact refused name counts; a missing or unknown status reads as compensated.
    r.statut = retourText(map, RDK::statut) == RDK::refuse ? StatutRetourDefectueux::refuse : StatutRetourDefectueux::compense;
    r.date = retourDate(map.value(RDK::date), clock);
    // Kept here as stored; the trimming happens in toJson, so a comment with outer spaces changes
    // when it is read and written back.
    r.commentaire = records::textForm(map.value(RDK::commentaire));
    r.clientId = records::textForm(map.value(RDK::clientId));
    r.clientNom = records::textForm(map.value(RDK::clientNom));
    r.operateurId = records::textForm(map.value(RDK::operateurId));
    r.operateurNom = records::textForm(map.value(RDK::operateurNom));
    r.suivreStock = records::isExactlyTrue(map, RDK::suivreStock);
    return r;
}

Map RetourDefectueux::toJson() const {
    Map m;
    m.insert(RDK::numero, numero);
    m.insert(RDK::commandeId, commandeId);
    m.insert(RDK::commandeNumero, commandeNumero);
    m.insert(RDK::boutiqueId, boutiqueId);
    m.insert(RDK::entrepriseId, entrepriseId);
    m.insert(RDK::produitId, produitId);
    m.insert(RDK::produitNom, produitNom);
    m.insert(RDK::quantite, quantite);
    m.insert(RDK::montant, montant);
    m.insert(RDK::motif, motifName(motif));
    m.insert(RDK::compensation, compensationName(compensation));
    m.insert(RDK::statut, statutName(statut));
    // QDateTime counts milliseconds and the timestamp microseconds: 1005 ms becomes 1005000 µs.
    // Finer digits than a millisecond are not kept.
    m.insert(RDK::date, Value(docdb::Timestamp::fromMicros(date.toMSecsSinceEpoch() * 1000)));
    if (commentaire && !commentaire->trimmed().isEmpty()) m.insert(RDK::commentaire, commentaire->trimmed());
    insertKnown(m, RDK::clientId, clientId);
    insertKnown(m, RDK::clientNom, clientNom);
    insertKnown(m, RDK::operateurId, operateurId);
    insertKnown(m, RDK::operateurNom, operateurNom);
    m.insert(RDK::suivreStock, suivreStock);
    return m;
}

docdb::Query RetourDefectueux::queryByCommande(const docdb::Database& db, const QString& commandeId) {
    return db.collection(RDK::collection).whereEqualTo(RDK::commandeId, commandeId);
}

QString RetourDefectueux::entrepriseOf(const std::optional<Utilisateur>& user) {
    // Both the user and the enterprise map may be absent, and they are tested in that order before
    // the map is read.
    if (!user || !user->entreprise) return QString();
    return records::textForm(user->entreprise->value(QStringLiteral("id"))).value_or(QString());
}

std::pair<QDateTime, QDateTime> RetourDefectueux::rapportBounds(const QDateTime& premierJour, const QDateTime& dernierJour) {
    // The calendar day is taken as each bound expresses it, then rebuilt in local time, so bounds
    // are best passed in local time. From 14:30 on the 3rd to 09:00 on the 5th covers three full
    // days.
    const QDateTime from(premierJour.date(), QTime(0, 0));
    const QDateTime to(dernierJour.date(), QTime(23, 59, 59, 999));
    return {from, to};
}

docdb::Query RetourDefectueux::queryRapport(const docdb::Database& db, const std::optional<Utilisateur>& user,
                                            const QString& boutiqueId, const QDateTime& premierJour,
                                            const QDateTime& dernierJour) {
    const auto [from, to] = rapportBounds(premierJour, dernierJour);
    // A user without an enterprise still gets an equality filter, on the empty text, rather than a
    // query across enterprises. Both date limits are inclusive, and the sort is on the same field
    // as the range.
    return db.collection(RDK::collection)
        .whereEqualTo(RDK::entrepriseId, entrepriseOf(user))
        .whereEqualTo(RDK::boutiqueId, boutiqueId)
        .whereGreaterThanOrEqualTo(RDK::date, Value(from))
        .whereLessThanOrEqualTo(RDK::date, Value(to))
        .orderBy(RDK::date, true);
}
