/*
 * Feeds the leave list and applies its filters and decisions. The constructor starts the list with
 * a callback that turns each document into row data; a filter change stores the new value and
 * restarts the list from a new query. Decisions go to CongeService, whose exceptions are logged
 * here and stop here.
 */
#include "hr/conges_page_state.h"

#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/query_list_model.h"
#include "hr/conge_keys.h"
#include "hr/employer_keys.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcCongesPage, "dorvik.hr.conges")
}  // namespace

// service_ is built from the base's sources_, because the sources argument has already been moved
// from by then.
CongesPageState::CongesPageState(HrRequestPageSources sources, Boutique shop, QObject* parent)
    : HrRequestPageState(std::move(sources), std::move(shop), LocalKeys::viewTypeRhConges, parent), service_(sources_.hr) {
    // The callback does not keep the page state alive; once that is destroyed it answers an empty
    // value.
    QPointer<CongesPageState> self(this);
    start(query(), [self](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
        if (!self) return {};
        // Stays empty when the record cannot be read, so one bad document does not break the list.
        std::optional<DatedRequest> row;
        try {
            const Conge c = Conge::fromJson(doc.id(), doc.data());
            row = DatedRequest{AppTranslations::tr(TypeConges::labelKey(c.type)), c.dateDebut, c.dateFin, c.nbJoursCalendaires(),
                               StatutConges::key(c.statut), AppTranslations::tr(StatutConges::labelKey(c.statut)),
                               c.statut == StatutConge::enAttente && self->canDecide()};
        } catch (const std::exception&) {
        }
        // The name comes from the raw map, not from the Conge, so an unreadable request can still
        // carry its employee's name.
        return self->datedRequestData(doc.data().value(CongeKeys::employer).toMap().value(EmployerKeys::nom).toString(), row, role);
    });
}

docdb::Query CongesPageState::query() const { return service_.paginate(entrepriseId(), statut_, type_); }

std::optional<Conge> CongesPageState::congeAt(int row) const {
    // Checked before document(row) is called, so a stale or negative row gives none.
    if (row < 0 || row >= list()->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list()->document(row);
    try {
        return Conge::fromJson(doc.id(), doc.data());
    } catch (const std::exception& e) {
        qCWarning(lcCongesPage) << "unreadable leave request" << doc.id() << e.what();
        return std::nullopt;
    }
}

void CongesPageState::setStatusFilter(std::optional<StatutConge> statut) {
    if (statut_ == statut) return;
    // Stored before the restart, since query() reads it.
    statut_ = statut;
    restart(query());
}

void CongesPageState::setTypeFilter(std::optional<TypeConge> type) {
    if (type_ == type) return;
    type_ = type;
    restart(query());
}

std::optional<QString> CongesPageState::commentOf(const QString& typed) {
    if (typed.isEmpty()) return std::nullopt;
    return typed;
}

void CongesPageState::decide(const Conge& conge, bool approve, const QString& typedComment) {
    // The right is asked again here, not just when the row offered the action, as it may have
    // changed since.
    if (conge.statut != StatutConge::enAttente || !canDecide()) return;
    try {
        if (approve) service_.approuver(conge, commentOf(typedComment));
        else service_.refuser(conge, commentOf(typedComment));
    } catch (const std::exception& e) {
        qCWarning(lcCongesPage) << "leave request not decided:" << conge.id << e.what();
    }
}
