/*
 * Converts a bonus between its stored map and a Prime, and its kind and status between enum values
 * and stored keys. Reading goes through the two fromKey functions, which search all() for a value
 * whose key() matches, so key() is the single source of the spelling in both directions. Unknown
 * kinds and statuses fall back to a default instead of failing, and a later toJson writes that
 * default in place of the text that was read.
 */
#include "hr/prime.h"

#include "foundation/record_fields.h"
#include "hr/employer_copy.h"
#include "hr/hr_fields.h"
#include "hr/prime_keys.h"

namespace PrimeFields = PrimeKeys;

namespace TypePrimes {

// fromKey finds only what is listed here. A new kind needs an entry in this list as well as a case
// in key(); without the entry it would be written under its key and read back as exceptionnelle.
const std::vector<TypePrime>& all() {
    static const std::vector<TypePrime> kinds{TypePrime::performance, TypePrime::anciennete, TypePrime::treizemeMois,
                                              TypePrime::exceptionnelle, TypePrime::rendement, TypePrime::transport,
                                              TypePrime::logement, TypePrime::autre};
    return kinds;
}

QString key(TypePrime type) {
    switch (type) {
    case TypePrime::performance: return QStringLiteral("performance");
    case TypePrime::anciennete: return QStringLiteral("anciennete");
    case TypePrime::treizemeMois: return QStringLiteral("treizemeMois");
    case TypePrime::exceptionnelle: return QStringLiteral("exceptionnelle");
    case TypePrime::rendement: return QStringLiteral("rendement");
    case TypePrime::transport: return QStringLiteral("transport");
    case TypePrime::logement: return QStringLiteral("logement");
    // Leaves the switch for the final return, which also serves a value outside the enum.
    case TypePrime::autre: break;
    }
    return QStringLiteral("autre");
}

QString labelKey(TypePrime type) { return QStringLiteral("prime_type_") + key(type); }

// The match is exact, case included: "transport" gives the transport kind, "Transport" gives
// exceptionnelle.
TypePrime fromKey(const std::optional<QString>& text) {
    if (text)
        for (TypePrime t : all())
            if (key(t) == *text) return t;
    return TypePrime::exceptionnelle;
}

}  // namespace TypePrimes

namespace StatutPrimes {

// As with the kinds, a status missing from this list would be written but read back as projet.
const std::vector<StatutPrime>& all() {
    static const std::vector<StatutPrime> statuses{StatutPrime::projet, StatutPrime::validee, StatutPrime::integree, StatutPrime::payee,
                                                   StatutPrime::annulee};
    return statuses;
}

QString key(StatutPrime statut) {
    switch (statut) {
    case StatutPrime::projet: return QStringLiteral("projet");
    case StatutPrime::validee: return QStringLiteral("validee");
    case StatutPrime::integree: return QStringLiteral("integree");
    case StatutPrime::payee: return QStringLiteral("payee");
    case StatutPrime::annulee: break;
    }
    return QStringLiteral("annulee");
}

QString labelKey(StatutPrime statut) { return QStringLiteral("prime_status_") + key(statut); }

// The fallback is a status that counts() refuses, so a bonus whose status is unknown adds nothing
// to a payslip.
StatutPrime fromKey(const std::optional<QString>& text) {
    if (text)
        for (StatutPrime s : all())
            if (key(s) == *text) return s;
    return StatutPrime::projet;
}

bool counts(StatutPrime statut) {
    return statut == StatutPrime::validee || statut == StatutPrime::integree || statut == StatutPrime::payee;
}

}  // namespace StatutPrimes

qint64 Prime::montantOf(const docdb::Value& v) { return records::wholeNumber(v); }

Prime Prime::fromJson(const QString& id, const docdb::Map& map, int currentYear) {
    const std::optional<docdb::Map> employer = records::optionalMap(map, PrimeFields::employer);
    // The employee's copy is the one field whose absence fails the read, as the employee's id is
    // taken from it.
    if (!employer) throw records::RecordError(records::ErrorKeys::missingField, PrimeFields::employer);
    Prime p;
    p.id = id;
    p.employer = *employer;
    // The id comes from the embedded copy; the top-level employerId that toJson also writes is not
    // read back.
    p.employerId = records::textForm(employer->value(PrimeFields::employerCopyId)).value_or(QString());
    p.type = TypePrimes::fromKey(records::optionalText(map, PrimeFields::type));
    p.montant = montantOf(map.value(PrimeFields::montant));
    p.statut = StatutPrimes::fromKey(records::optionalText(map, PrimeFields::statut));
    // The bonus's own company comes first, then the one in the employee's copy, then an empty
    // text.
    p.entrepriseId = records::optionalText(map, PrimeFields::entrepriseId)
                         .value_or(EmployerCopy::entrepriseIdOf(*employer).value_or(QString()));
    p.periode = records::textOr(map, PrimeFields::periode, QStringLiteral("01"));
    // An integer is taken directly and anything else is parsed from its text form: the text "2023"
    // gives 2023. A missing or unreadable year leaves ok false, and the 0 left by the failed parse
    // is then replaced by currentYear.
    const docdb::Value annee = map.value(PrimeFields::annee);
    bool ok = annee.isInt();
    p.annee = ok ? int(annee.toInt()) : records::textForm(annee).value_or(QString()).toInt(&ok);
    if (!ok) p.annee = currentYear;
    p.libelle = records::optionalText(map, PrimeFields::libelle);
    p.motif = records::optionalText(map, PrimeFields::motif);
    p.recurrente = records::boolOr(map, PrimeFields::recurrente, false);
    p.dateAttribution = HrFields::optionalTimestamp(map, PrimeFields::dateAttribution);
    p.bulletinId = records::optionalText(map, PrimeFields::bulletinId);
    p.creePar = records::optionalText(map, PrimeFields::creePar);
    return p;
}

docdb::Map Prime::toJson() const {
    docdb::Map copy = employer;
    // Overwrites the copy's id with employerId, so the embedded and top-level ids agree even if
    // employerId was changed after reading. A copy that had no id gains one, possibly empty. The
    // bonus's own id is not part of the map.
    copy.insert(PrimeFields::employerCopyId, employerId);
    return docdb::Map{
        {PrimeFields::employer, copy},
        {PrimeFields::employerId, employerId},
        {PrimeFields::entrepriseId, entrepriseId},
        {PrimeFields::type, TypePrimes::key(type)},
        {PrimeFields::montant, montant},
        {PrimeFields::statut, StatutPrimes::key(statut)},
        {PrimeFields::periode, periode},
        {PrimeFields::annee, annee},
        {PrimeFields::libelle, records::nullable(libelle)},
        {PrimeFields::motif, records::nullable(motif)},
        {PrimeFields::recurrente, recurrente},
        {PrimeFields::dateAttribution, dateAttribution ? docdb::Value(*dateAttribution) : docdb::Value()},
        {PrimeFields::bulletinId, records::nullable(bulletinId)},
        {PrimeFields::creePar, records::nullable(creePar)},
    };
}
