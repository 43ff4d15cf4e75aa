/*
 * Converts a payslip between its stored map and the Bulletin object. Reading has degrees of
 * strictness: the payslip's date must be there, a list may be missing but not be of another type,
 * and plain numbers are read leniently. An exception leaves fromJson() before anything is
 * returned, so a caller never holds a half-read payslip. The employee, the pay lines and the
 * absences are converted by their own classes.
 */
#include "hr/bulletin.h"

#include "foundation/record_fields.h"
#include "hr/bulletin_keys.h"
#include "hr/hr_fields.h"

namespace BulletinFields = BulletinKeys;

namespace {

// The result refers into map, or to a shared empty array when the key is missing or null, so map
// must outlive it. A value of another type throws with the key.
const docdb::Array& bulletinListAt(const docdb::Map& map, const QString& key) {
    static const docdb::Array none;
    const docdb::Value* v = map.find(key);
    if (!v || v->isNull()) return none;
    if (!v->isArray()) throw records::RecordError(records::ErrorKeys::invalidField, key);
    return v->toArray();
}

const docdb::Map& bulletinItemMap(const docdb::Value& item, const QString& key) {
    if (!item.isMap()) throw records::RecordError(records::ErrorKeys::invalidField, key);
    return item.toMap();
}

// Keeps a missing total apart from a total of 0, which the required totals do not need.
std::optional<double> bulletinOptionalNumber(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isNull()) return std::nullopt;
    return LigneBulletin::safeDouble(v);
}

// A whole number as it is, else its text parsed as one; none when that fails.
std::optional<qint64> bulletinWholeOf(const docdb::Value& v) {
    if (v.isInt()) return v.toInt();
    bool ok = false;
    // "12" gives 12. "12.5" or an empty text fails the parse and gives none, which leaves the
    // default to the caller.
    const qint64 n = records::textForm(v).value_or(QString()).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

docdb::Value bulletinDateValue(const std::optional<QDateTime>& at) { return at ? docdb::Value(*at) : docdb::Value(); }

}  // namespace

Bulletin Bulletin::fromJson(const QString& id, const docdb::Map& map, int currentYear) {
    namespace K = BulletinFields;
    Bulletin b;
    b.id = id;
    // Without an employee copy an empty map stands in for it, so that Employer::fromJson() has one
    // to read and the id may still come from the payslip itself.
    const docdb::Map copy = records::optionalMap(map, K::employe).value_or(docdb::Map());
    const QString employerId = records::textForm(map.value(K::employerId))
                                   .value_or(records::textForm(copy.value(K::copyId)).value_or(QString()));
    b.employe = Employer::fromJson(employerId, copy);
    b.periode = records::textForm(map.value(K::periode)).value_or(QStringLiteral("01"));
    const std::optional<qint64> annee = bulletinWholeOf(map.value(K::annee));
    b.annee = annee ? int(*annee) : currentYear;
    b.dateBulletin = HrFields::requiredTimestamp(map, K::dateBulletin);
    for (const docdb::Value& item : bulletinListAt(map, K::lignes)) b.lignes.push_back(LigneBulletin::fromJson(bulletinItemMap(item, K::lignes)));
    for (const docdb::Value& item : bulletinListAt(map, K::absences)) {
        const docdb::Map& absence = bulletinItemMap(item, K::absences);
        // An embedded absence carries its id inside its own map, where toJson() put it; without
        // one the id is empty.
        b.absences.push_back(Absence::fromJson(records::textForm(absence.value(K::copyId)).value_or(QString()), absence));
    }
    b.heuresTravaillees = LigneBulletin::safeDouble(map.value(K::heuresTravaillees));
    b.heuresSupplementaires = LigneBulletin::safeDouble(map.value(K::heuresSupplementaires));
    // Whole days: a text such as "2.5" is no whole number and reads as 0.
    b.congesPayes = bulletinWholeOf(map.value(K::congesPayes)).value_or(0);
    b.totalBrut = LigneBulletin::safeDouble(map.value(K::totalBrut));
    b.totalNet = LigneBulletin::safeDouble(map.value(K::totalNet));
    b.totalRetenues = LigneBulletin::safeDouble(map.value(K::totalRetenues));
    b.commentaire = records::optionalText(map, K::commentaire);
    // An absent status reads as a draft; an unknown text is kept as it is, and isValide() is false
    // for it.
    b.statut = records::textForm(map.value(K::statut)).value_or(BulletinStatut::brouillon);
    b.periodeDebut = HrFields::optionalTimestamp(map, K::periodeDebut);
    b.periodeFin = HrFields::optionalTimestamp(map, K::periodeFin);
    b.datePaiement = HrFields::optionalTimestamp(map, K::datePaiement);
    b.numeroBulletin = records::textForm(map.value(K::numeroBulletin));
    b.ytdBrut = bulletinOptionalNumber(map, K::ytdBrut);
    b.ytdNet = bulletinOptionalNumber(map, K::ytdNet);
    b.ytdRetenues = bulletinOptionalNumber(map, K::ytdRetenues);
    b.heuresEstimees = records::isExactlyTrue(map, K::heuresEstimees);
    b.validePar = records::textForm(map.value(K::validePar));
    b.dateValidation = HrFields::optionalTimestamp(map, K::dateValidation);
    return b;
}

// The payslip's own id is not put in the map: fromJson() takes it as a separate argument.
docdb::Map Bulletin::toJson() const {
    namespace K = BulletinFields;
    docdb::Array lines;
    for (const LigneBulletin& l : lignes) lines.push_back(l.toJson());
    docdb::Array absent;
    for (const Absence& a : absences) {
        docdb::Map m = a.toJson();
        m.insert(K::copyId, a.id);
        absent.push_back(std::move(m));
    }
    // These keys are written each time, a missing comment or enterprise included. The employee's
    // id goes beside the copy as well because fromJson() looks for it there first.
    docdb::Map m{
        {K::employe, employe.toJson()},
        {K::employerId, employe.id},
        {K::entrepriseId, records::nullable(employe.entrepriseId())},
        {K::periode, periode},
        {K::annee, annee},
        {K::dateBulletin, docdb::Value(dateBulletin)},
        {K::lignes, std::move(lines)},
        {K::absences, std::move(absent)},
        {K::heuresTravaillees, heuresTravaillees},
        {K::heuresSupplementaires, heuresSupplementaires},
        {K::congesPayes, congesPayes},
        {K::totalBrut, totalBrut},
        {K::totalNet, totalNet},
        {K::totalRetenues, totalRetenues},
        {K::commentaire, records::nullable(commentaire)},
        {K::statut, statut},
    };
    if (periodeDebut) m.insert(K::periodeDebut, bulletinDateValue(periodeDebut));
    if (periodeFin) m.insert(K::periodeFin, bulletinDateValue(periodeFin));
    if (datePaiement) m.insert(K::datePaiement, bulletinDateValue(datePaiement));
    if (numeroBulletin) m.insert(K::numeroBulletin, *numeroBulletin);
    // Presence decides, not the amount: a year-to-date total of 0 is written, while an unset one
    // is left out and reads back unset.
    if (ytdBrut) m.insert(K::ytdBrut, *ytdBrut);
    if (ytdNet) m.insert(K::ytdNet, *ytdNet);
    if (ytdRetenues) m.insert(K::ytdRetenues, *ytdRetenues);
    m.insert(K::heuresEstimees, heuresEstimees);
    if (validePar) m.insert(K::validePar, *validePar);
    if (dateValidation) m.insert(K::dateValidation, bulletinDateValue(dateValidation));
    return m;
}
