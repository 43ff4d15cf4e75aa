#include "hr/prime.h"

#include "foundation/record_fields.h"
#include "hr/employer_copy.h"
#include "hr/hr_fields.h"
#include "hr/prime_keys.h"

namespace PRK = PrimeKeys;

namespace TypePrimes {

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
    case TypePrime::autre: break;
    }
    return QStringLiteral("autre");
}

QString labelKey(TypePrime type) { return QStringLiteral("prime_type_") + key(type); }

TypePrime fromKey(const std::optional<QString>& text) {
    if (text)
        for (TypePrime t : all())
            if (key(t) == *text) return t;
    return TypePrime::exceptionnelle;
}

}  // namespace TypePrimes

namespace StatutPrimes {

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
    const std::optional<docdb::Map> employer = records::optionalMap(map, PRK::employer);
    if (!employer) throw records::RecordError(records::ErrorKeys::missingField, PRK::employer);
    Prime p;
    p.id = id;
    p.employer = *employer;
    p.employerId = records::textForm(employer->value(PRK::employerCopyId)).value_or(QString());
    p.type = TypePrimes::fromKey(records::optionalText(map, PRK::type));
    p.montant = montantOf(map.value(PRK::montant));
    p.statut = StatutPrimes::fromKey(records::optionalText(map, PRK::statut));
    p.entrepriseId = records::optionalText(map, PRK::entrepriseId)
                         .value_or(EmployerCopy::entrepriseIdOf(*employer).value_or(QString()));
    p.periode = records::textOr(map, PRK::periode, QStringLiteral("01"));
    const docdb::Value annee = map.value(PRK::annee);
    bool ok = annee.isInt();
    p.annee = ok ? int(annee.toInt()) : records::textForm(annee).value_or(QString()).toInt(&ok);
    if (!ok) p.annee = currentYear;
    p.libelle = records::optionalText(map, PRK::libelle);
    p.motif = records::optionalText(map, PRK::motif);
    p.recurrente = records::boolOr(map, PRK::recurrente, false);
    p.dateAttribution = HrFields::optionalTimestamp(map, PRK::dateAttribution);
    p.bulletinId = records::optionalText(map, PRK::bulletinId);
    p.creePar = records::optionalText(map, PRK::creePar);
    return p;
}

docdb::Map Prime::toJson() const {
    docdb::Map copy = employer;
    copy.insert(PRK::employerCopyId, employerId);
    return docdb::Map{
        {PRK::employer, copy},
        {PRK::employerId, employerId},
        {PRK::entrepriseId, entrepriseId},
        {PRK::type, TypePrimes::key(type)},
        {PRK::montant, montant},
        {PRK::statut, StatutPrimes::key(statut)},
        {PRK::periode, periode},
        {PRK::annee, annee},
        {PRK::libelle, records::nullable(libelle)},
        {PRK::motif, records::nullable(motif)},
        {PRK::recurrente, recurrente},
        {PRK::dateAttribution, dateAttribution ? docdb::Value(*dateAttribution) : docdb::Value()},
        {PRK::bulletinId, records::nullable(bulletinId)},
        {PRK::creePar, records::nullable(creePar)},
    };
}
