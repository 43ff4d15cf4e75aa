#pragma once

#include "hr/hr_request_page_state.h"
#include "hr/prime.h"
#include "hr/prime_service.h"

#include <optional>

// The bonuses page without its widgets: the company's bonuses of one year, and of one month
// when chosen, under the kind and status chips; the form opens for a holder of gererPrimes.
class PrimesPageState : public HrRequestPageState {
    Q_OBJECT
public:
    PrimesPageState(HrRequestPageSources sources, Boutique shop, QObject* parent = nullptr);

    const PrimeService& service() const { return service_; }
    std::optional<Prime> primeAt(int row) const;

    const std::optional<TypePrime>& typeFilter() const { return type_; }
    void setTypeFilter(std::optional<TypePrime> type);
    const std::optional<StatutPrime>& statusFilter() const { return statut_; }
    void setStatusFilter(std::optional<StatutPrime> statut);
    int year() const { return annee_; }
    void setYear(int year);
    // "01" to "12"; none for the whole year.
    const std::optional<QString>& month() const { return mois_; }
    void setMonth(std::optional<QString> month);

    // The chips' texts: "type" or the kind's label and " ✕"; the same for the status; the
    // year, or the year, " / " and the month.
    QString typeChipText() const;
    QString statusChipText() const;
    QString periodChipText() const;

    bool canManage() const { return service_.canManage(); }

private:
    docdb::Query query() const;
    int currentYear() const;

    PrimeService service_;
    std::optional<TypePrime> type_;
    std::optional<StatutPrime> statut_;
    int annee_;
    std::optional<QString> mois_;
};
