/*
 * Holds the figures of one step of a currency job and derives from them the fraction, the whole
 * percentage and the map of progress fields.
 */
#include "shop_admin/currency_archive_progress.h"

#include "cash/currency_archive_keys.h"

#include <algorithm>
#include <cmath>

CurrencyArchiveProgress::CurrencyArchiveProgress(QString phase, qint64 completed, qint64 total, bool failed,
                                                 std::optional<QString> error)
    : phase_(std::move(phase)), completed_(completed), total_(total), failed_(failed), error_(std::move(error)) {}

CurrencyArchiveProgress CurrencyArchiveProgress::start() { return {CurrencyArchivePhase::loading, 0, 1}; }

double CurrencyArchiveProgress::percent() const {
    // Keeps the division from a zero or negative total; the clamp below then holds a count past
    // its total, such as 5 of 4, at 1.0.
    if (total_ < 1) return 0.0;
    return std::clamp(double(completed_) / double(total_), 0.0, 1.0);
}

// Rounds to the nearest whole: 2 of 3 gives 67.
int CurrencyArchiveProgress::percentInt() const { return int(std::lround(percent() * 100.0)); }

docdb::Map CurrencyArchiveProgress::toFirestore() const {
    namespace K = CurrencyArchiveKeys;
    docdb::Map m{{K::progressPhase, phase_}, {K::progressCompleted, completed_}, {K::progressTotal, total_}};
    if (error_) m.insert(K::lastError, *error_);
    return m;
}

// The error is replaced, not merged: passing none drops the one held.
CurrencyArchiveProgress CurrencyArchiveProgress::copyWith(bool failed, std::optional<QString> error) const {
    return {phase_, completed_, total_, failed, std::move(error)};
}
