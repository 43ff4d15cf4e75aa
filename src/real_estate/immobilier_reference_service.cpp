/*
 * Draws numbered references from a counter kept per enterprise, series key and year, then formats
 * them. Because the year is part of the counter's name, each year counts separately.
 */
#include "real_estate/immobilier_reference_service.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/sequence_counter.h"
#include "real_estate/immo_errors.h"

QString ImmobilierReferenceService::series(const QString& key, int year) {
    return QStringLiteral("immo_%1_%2").arg(key).arg(year);
}

QString ImmobilierReferenceService::format(const QString& prefix, int year, qint64 value, int pad) {
    // Padding adds zeros but never cuts: with prefix "F", year 2031 and pad 4, 42 gives
    // "F20310042", while 12345 keeps its five digits.
    return prefix + QString::number(year) + QString::number(value).rightJustified(pad, QLatin1Char('0'));
}

QCoro::Task<QString> ImmobilierReferenceService::next(Boutique shop, QString key, QString prefix, int pad) const {
    // An id that is absent or not a string becomes empty and is refused, since the counter belongs
    // to an enterprise.
    const docdb::Value entreprise = shop.entreprise.value(QStringLiteral("id"));
    const QString entrepriseId = entreprise.isString() ? entreprise.toString() : QString();
    if (entrepriseId.isEmpty())
        ImmoErrors::fail(dorvik::Code::FailedPrecondition, ImmoErrors::referenceSansEntreprise,
                         QStringLiteral("the shop %1 names no enterprise").arg(shop.id));
    // The local date decides the year, so the change of series follows local midnight.
    const int year = s_.clock.now().toLocalTime().date().year();
    qint64 value = 0;
    try {
        auto drawing = getNextSequenceNumberStrict(s_.db, s_.guard, entrepriseId, series(key, year));
        value = co_await drawing;
    } catch (const std::exception& e) {
        // A failed precondition passes unchanged; any other standard exception is reported as
        // unavailable, with its text as the detail.
        if (dorvik::hasCode(e, dorvik::Code::FailedPrecondition)) throw;
        ImmoErrors::fail(dorvik::Code::Unavailable, ImmoErrors::referenceIndisponible, QString::fromUtf8(e.what()));
    }
    co_return format(prefix, year, value, pad);
}
