#pragma once

#include "hr/absence.h"
#include "hr/absence_service.h"
#include "hr/hr_request_page_state.h"

#include <QCoro/QCoroTask>

#include <optional>

// The absences page without its widgets: the company's absences under the status and kind
// filters, the decisions a holder of validerAbsences makes from the cards, the new button's right.
class AbsencesPageState : public HrRequestPageState {
    Q_OBJECT
public:
    AbsencesPageState(HrRequestPageSources sources, Boutique shop, QObject* parent = nullptr);

    const AbsenceService& service() const { return service_; }
    std::optional<Absence> absenceAt(int row) const;

    // The stored status text, none for all.
    const std::optional<QString>& statusFilter() const { return status_; }
    void setStatusFilter(std::optional<QString> status);
    const std::optional<TypeAbsence>& typeFilter() const { return type_; }
    void setTypeFilter(std::optional<TypeAbsence> type);

    // The filter's entries after "all": the three statuses with their label keys.
    static QList<QPair<QString, QString>> statusChoices();
    // "pending", "approved", "refused"; any other stored text as it is.
    static QString statusLabel(const QString& status);

    bool canManage() const { return service_.canManage(); }
    bool canDecide() const { return service_.canDecide(); }
    // Only a pending absence is decided from its card; a failure is logged, not shown: the
    // list keeps the stored status.
    QCoro::Task<void> approve(int row);
    QCoro::Task<void> refuse(int row);

private:
    docdb::Query query() const;
    QCoro::Task<void> decide(int row, bool approve);

    AbsenceService service_;
    std::optional<QString> status_;
    std::optional<TypeAbsence> type_;
};
