/*
 * Translates an employment contract between its stored map and typed fields, and works out when it
 * ends. fromJson refuses a map without an effective date but lets an unusable amount become none,
 * and toJson writes the same fields back with explicit nulls. The end comes from
 * computeDateFinPrevue, a static rule that needs no contract object; dateFinEffective turns to it
 * when no end is stored.
 */
#include "hr/contrat_employer.h"

#include "foundation/record_fields.h"
#include "hr/contrat_employer_keys.h"

#include <cmath>
#include <limits>

namespace ContratK = ContratEmployerKeys;

namespace {

// An absent key and a stored null both mean no date, while another kind of value throws with the
// key's name.
std::optional<QDateTime> contratOptionalDate(const docdb::Map& map, const QString& key) {
    const docdb::Value* v = map.find(key);
    if (!v || v->isNull()) return std::nullopt;
    if (!v->isTimestamp()) throw records::RecordError(records::ErrorKeys::invalidField, key);
    return v->toDateTime().toLocalTime();
}

docdb::Value contratWhole(const std::optional<qint64>& n) { return n ? docdb::Value(*n) : docdb::Value(); }

}  // namespace

std::optional<qint64> ContratEmployer::wholeOrNone(const docdb::Value* v) {
    if (!v) return std::nullopt;
    if (v->isInt()) return v->toInt();
    if (v->isDouble()) {
        // The range check has to come before the cast: turning an infinite, NaN or too large
        // double into qint64 is undefined in C++. 12.9 gives 12 and -12.9 gives -12.
        const double d = std::trunc(v->toDouble());
        // Beyond what a whole number holds, there is no amount to read.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
        return qint64(d);
    }
    return std::nullopt;
}

ContratEmployer ContratEmployer::fromJson(const QString& id, const docdb::Map& map) {
    ContratEmployer c;
    c.id = id;
    c.employerId = records::textOr(map, ContratK::employerId, QString());
    c.entrepriseId = records::textOr(map, ContratK::entrepriseId, QString());
    const std::optional<QDateTime> effet = contratOptionalDate(map, ContratK::dateEffet);
    // Reached for an absent or null date; a value of another kind has already thrown invalidField
    // in the helper.
    if (!effet) throw records::RecordError(records::ErrorKeys::missingField, ContratK::dateEffet);
    c.dateEffet = *effet;
    c.actif = records::isExactlyTrue(map, ContratK::actif);
    c.typeContrat = records::optionalText(map, ContratK::typeContrat);
    c.salaireBase = wholeOrNone(map.find(ContratK::salaireBase));
    c.poste = records::optionalText(map, ContratK::poste);
    c.tempsTravail = records::optionalText(map, ContratK::tempsTravail);
    c.dureeMois = wholeOrNone(map.find(ContratK::dureeMois));
    c.dateFinPrevue = contratOptionalDate(map, ContratK::dateFinPrevue);
    c.motif = records::optionalText(map, ContratK::motif);
    c.documentUrl = records::optionalText(map, ContratK::documentUrl);
    c.creePar = records::optionalText(map, ContratK::creePar);
    if (const docdb::Value* v = map.find(ContratK::employer); v && v->isMap()) c.employer = v->toMap();
    return c;
}

// The id is not in the map, and neither are date_fin, created_at and signed_at, so replacing a
// stored document with this map would drop those three.
docdb::Map ContratEmployer::toJson() const {
    using records::nullable;
    return docdb::Map{
        {ContratK::employerId, employerId},
        {ContratK::entrepriseId, entrepriseId},
        {ContratK::dateEffet, docdb::Value(docdb::Timestamp::fromDateTime(dateEffet))},
        {ContratK::actif, actif},
        {ContratK::typeContrat, nullable(typeContrat)},
        {ContratK::salaireBase, contratWhole(salaireBase)},
        {ContratK::poste, nullable(poste)},
        {ContratK::tempsTravail, nullable(tempsTravail)},
        {ContratK::dureeMois, contratWhole(dureeMois)},
        {ContratK::dateFinPrevue, dateFinPrevue ? docdb::Value(docdb::Timestamp::fromDateTime(*dateFinPrevue)) : docdb::Value()},
        {ContratK::motif, nullable(motif)},
        {ContratK::documentUrl, nullable(documentUrl)},
        {ContratK::creePar, nullable(creePar)},
        {ContratK::employer, employer ? docdb::Value(*employer) : docdb::Value()},
    };
}

std::optional<QDateTime> ContratEmployer::dateFinEffective() const {
    // A stored end wins whatever the type, even for a CDI.
    if (dateFinPrevue) return dateFinPrevue;
    return computeDateFinPrevue(dateEffet, dureeMois, typeContrat);
}

std::optional<QDateTime> ContratEmployer::computeDateFinPrevue(const QDateTime& start, std::optional<qint64> months,
                                                               const std::optional<QString>& type) {
    if (type && *type == ContratK::typeCdi) return std::nullopt;
    if (!months || *months <= 0 || !start.isValid()) return std::nullopt;
    const QDate from = start.toLocalTime().date();
    // Past ten thousand years no calendar date is left to name.
    if (*months > 12 * 10000) return std::nullopt;
    // Months are counted from zero so that the division carries the year: 15 November 2024 plus 3
    // gives index 13, hence the next year and month 2, 15 February 2025.
    const qint64 index = qint64(from.month() - 1) + *months;
    const QDate first(from.year() + int(index / 12), int(index % 12) + 1, 1);
    if (!first.isValid()) return std::nullopt;
    // Counting days from the first of the month copes with short months: 31 January 2024 plus 1
    // month is 1 February plus 30 days, 2 March 2024.
    return QDateTime(first.addDays(from.day() - 1), QTime(0, 0));
}
