/*
 * Feeds the absences page from one query on the shop's company, narrowed by status and kind. A
 * callback turns each document into what its row shows, and a changed filter restarts the list on
 * a new query. Decisions read the absence again from the row's document and go through the
 * service; the list is not altered by hand afterwards.
 */
#include "hr/absences_page_state.h"

#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/query_list_model.h"
#include "hr/absence_keys.h"
#include "hr/employer_keys.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcAbsencesPage, "dorvik.hr.absences")
}  // namespace

// service_ is built from the base's sources_, since the parameter has already been moved from, and
// before start() because query() uses it.
AbsencesPageState::AbsencesPageState(HrRequestPageSources sources, Boutique shop, QObject* parent)
    : HrRequestPageState(std::move(sources), std::move(shop), LocalKeys::viewTypeRhAbsences, parent), service_(sources_.hr) {
    // The callback may be called after this object is gone; the QPointer is null by then and the
    // row gives no data.
    QPointer<AbsencesPageState> self(this);
    start(query(), [self](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
        if (!self) return {};
        // Stays empty when the document cannot be read as an absence. The row is still asked for,
        // with the employee's name taken from the raw document.
        std::optional<DatedRequest> row;
        try {
            const Absence a = Absence::fromJson(doc.id(), doc.data());
            row = DatedRequest{AppTranslations::tr(TypeAbsences::labelKey(a.type)), a.dateDebut, a.dateFin, a.nombreJours(), a.status,
                               statusLabel(a.status), a.status == AbsenceStatus::enAttente && self->canDecide()};
        } catch (const std::exception&) {
        }
        return self->datedRequestData(doc.data().value(AbsenceKeys::employer).toMap().value(EmployerKeys::nom).toString(), row, role);
    });
}

docdb::Query AbsencesPageState::query() const { return service_.paginateByEntreprise(entrepriseId(), status_, type_); }

std::optional<Absence> AbsencesPageState::absenceAt(int row) const {
    // Covers -1 and a row that has left the list since it was chosen.
    if (row < 0 || row >= list()->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list()->document(row);
    try {
        return Absence::fromJson(doc.id(), doc.data());
    } catch (const std::exception& e) {
        qCWarning(lcAbsencesPage) << "unreadable absence" << doc.id() << e.what();
        return std::nullopt;
    }
}

void AbsencesPageState::setStatusFilter(std::optional<QString> status) {
    // The same choice again must not restart the list.
    if (status_ == status) return;
    status_ = std::move(status);
    restart(query());
}

void AbsencesPageState::setTypeFilter(std::optional<TypeAbsence> type) {
    if (type_ == type) return;
    type_ = type;
    restart(query());
}

QList<QPair<QString, QString>> AbsencesPageState::statusChoices() {
    return {{AbsenceStatus::enAttente, trKey("pending")}, {AbsenceStatus::approuve, trKey("approved")},
            {AbsenceStatus::refuse, trKey("refused")}};
}

QString AbsencesPageState::statusLabel(const QString& status) {
    // A status outside the three choices is shown as stored.
    for (const auto& [value, key] : statusChoices())
        if (value == status) return AppTranslations::tr(key);
    return status;
}

QCoro::Task<void> AbsencesPageState::approve(int row) {
    auto deciding = decide(row, true);
    co_await deciding;
}

QCoro::Task<void> AbsencesPageState::refuse(int row) {
    auto deciding = decide(row, false);
    co_await deciding;
}

QCoro::Task<void> AbsencesPageState::decide(int row, bool approve) {
    const std::optional<Absence> a = absenceAt(row);
    // Only pending absences are decided from this page, although the service would replace an
    // earlier decision.
    if (!a || a->status != AbsenceStatus::enAttente || !canDecide()) co_return;
    try {
        if (approve) {
            auto writing = service_.approuver(*a);
            co_await writing;
        } else {
            auto writing = service_.refuser(*a);
            co_await writing;
        }
    } catch (const std::exception& e) {
        // A failed decision is logged and goes no further: the caller's await ends as after a
        // success.
        qCWarning(lcAbsencesPage) << "absence not decided:" << a->id << e.what();
    }
}
