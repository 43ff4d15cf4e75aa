#pragma once

#include "hr/conge.h"
#include "hr/conge_service.h"
#include "hr/hr_request_page_state.h"

#include <optional>

// The leave page without its widgets: the company's requests under the status and kind
// filters, and the decisions with their comment that a holder of validerConges makes.
class CongesPageState : public HrRequestPageState {
    Q_OBJECT
public:
    CongesPageState(HrRequestPageSources sources, Boutique shop, QObject* parent = nullptr);

    const CongeService& service() const { return service_; }
    std::optional<Conge> congeAt(int row) const;

    const std::optional<StatutConge>& statusFilter() const { return statut_; }
    void setStatusFilter(std::optional<StatutConge> statut);
    const std::optional<TypeConge>& typeFilter() const { return type_; }
    void setTypeFilter(std::optional<TypeConge> type);

    bool canManage() const { return service_.canManage(); }
    bool canDecide() const { return service_.canDecide(); }

    // The dialog's comment: the text as typed, spaces included; none when nothing was typed.
    static std::optional<QString> commentOf(const QString& typed);
    // Only a pending request is decided; the write returns at once and a failure is not shown.
    void decide(const Conge& conge, bool approve, const QString& typedComment);

private:
    docdb::Query query() const;

    CongeService service_;
    std::optional<StatutConge> statut_;
    std::optional<TypeConge> type_;
};
