/*
 * Reads, writes, adds and tests the totals through one table that pairs each stored key with a
 * pointer to its member. The four operations loop over that table, so a total missing from it
 * would be neither read, stored, summed nor seen by hasData, though the defaulted comparison would
 * still compare it.
 */
#include "shop_admin/currency_archive_summary.h"

#include "cash/currency_archive_keys.h"

#include <array>
#include <utility>

namespace {

using SummaryField = qint64 CurrencyArchiveSummary::*;

// The stored order of the totals.
const std::array<std::pair<const QString*, SummaryField>, 12>& summaryFields() {
    namespace K = CurrencyArchiveKeys;
    using S = CurrencyArchiveSummary;
    // Built once, on first use. The pairs hold the addresses of the keys, not copies, so the keys
    // must live as long as the program.
    static const std::array<std::pair<const QString*, SummaryField>, 12> fields{{
        {&K::commandesTotalCount, &S::commandesTotalCount},
        {&K::ventesCreditCount, &S::ventesCreditCount},
        {&K::totalCreditVentes, &S::totalCreditVentes},
        {&K::clientsCreditCount, &S::clientsCreditCount},
        {&K::clientsWithOrderCreditCount, &S::clientsWithOrderCreditCount},
        {&K::totalClientOrderCredit, &S::totalClientOrderCredit},
        {&K::totalBonAchat, &S::totalBonAchat},
        {&K::totalSoldeCompte, &S::totalSoldeCompte},
        {&K::depensesCount, &S::depensesCount},
        {&K::totalDepenses, &S::totalDepenses},
        {&K::caissesCount, &S::caissesCount},
        {&K::totalCaissesInitial, &S::totalCaissesInitial},
    }};
    return fields;
}

// A value of another type counts as 0, like a missing one.
qint64 summaryNumber(const docdb::Value* v) { return v && v->isNumber() ? v->toInt() : 0; }

}  // namespace

CurrencyArchiveSummary CurrencyArchiveSummary::fromJson(const docdb::Map& map) {
    CurrencyArchiveSummary s;
    for (const auto& [key, field] : summaryFields()) s.*field = summaryNumber(map.find(*key));
    // Tests for the key, not the value: a stored 0 stays 0, while a map with 4 credit orders and
    // no order count gives 4. It must follow the loop, which fills the count it copies.
    if (!map.find(CurrencyArchiveKeys::commandesTotalCount)) s.commandesTotalCount = s.ventesCreditCount;
    return s;
}

docdb::Map CurrencyArchiveSummary::toJson() const {
    docdb::Map m;
    for (const auto& [key, field] : summaryFields()) m.insert(*key, this->*field);
    return m;
}

CurrencyArchiveSummary CurrencyArchiveSummary::operator+(const CurrencyArchiveSummary& other) const {
    CurrencyArchiveSummary s;
    // A client counted on both sides counts twice: 3 and 2 give 5.
    for (const auto& [key, field] : summaryFields()) s.*field = this->*field + other.*field;
    return s;
}

bool CurrencyArchiveSummary::hasData() const {
    for (const auto& [key, field] : summaryFields())
        if (this->*field > 0) return true;
    return false;
}
