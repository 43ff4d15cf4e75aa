/*
 * Turns the general request page into the one for absences by giving it a look, an
 * AbsencesPageState and two filters. A filter choice goes straight into the state, and a decision
 * is passed to it by row number. A new absence is entered in a form of its own, opened on the
 * navigator.
 */
#include "hr/ui/absences_page.h"

#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "hr/absence_form_screen.h"
#include "hr/absences_page_state.h"
#include "hr/ui/statut_tone.h"

namespace {
HrRequestPage::Look absencesLook() {
    HrRequestPage::Look look;
    look.name = QStringLiteral("absences");
    look.titleKey = trKey("absences");
    look.emptyKey = trKey("no_absences_yet");
    look.emptyIcon = QStringLiteral("event");
    look.newKey = trKey("new_absence");
    look.tableMinWidth = 1050;
    look.columns = HrRequestPage::periodColumns();
    return look;
}
}  // namespace

AbsencesPage::AbsencesPage(HrUiSources sources, Boutique shop, Navigator& nav, QWidget* parent)
    : HrRequestPage(sources, nav, new AbsencesPageState(HrRequestPageSources{sources.hr, sources.store, statutTone}, std::move(shop)),
                    absencesLook(), parent) {
    AbsencesPageState* st = &state();
    QList<QPair<QVariant, QString>> statuses;
    for (const auto& [value, key] : AbsencesPageState::statusChoices()) statuses << qMakePair(QVariant(value), key);
    QList<QPair<QVariant, QString>> kinds;
    // The filter carries the kind's string key, which setTypeFilter's handler below turns back
    // into the enum with fromKey.
    for (TypeAbsence t : TypeAbsences::all()) kinds << qMakePair(QVariant(TypeAbsences::key(t)), TypeAbsences::labelKey(t));
    // An invalid variant stands for no filter and becomes nullopt, in both combos; a valid one is
    // read as a string.
    QWidget* status = filterCombo(
        trKey("status"), statuses,
        [st](const QVariant& v) { st->setStatusFilter(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt); },
        QStringLiteral("absencesStatusFilter"));
    QWidget* type = filterCombo(
        trKey("type"), kinds, [st](const QVariant& v) { st->setTypeFilter(v.isValid() ? TypeAbsences::fromKey(v.toString()) : std::nullopt); },
        QStringLiteral("absencesTypeFilter"));
    build(filterRow(status, type), st->canManage());
}

// Unchecked, and right only as long as the constructor hands the base an AbsencesPageState.
AbsencesPageState& AbsencesPage::state() const { return static_cast<AbsencesPageState&>(requestState()); }

void AbsencesPage::openNew() {
    if (!state().canManage()) return;
    // The form's arguments are moved into the coroutine's frame and the navigator is passed by
    // reference, so nothing of the page is needed while the form is open. The id the form answers
    // is not used.
    runInBackground([](Navigator& nav, AbsenceFormScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<AbsenceFormScreen>(std::move(args));
        co_await opening;
    }(nav_, AbsenceFormScreen::Args{state().shop()}));
}

void AbsencesPage::decide(int row, bool approve) {
    // Returns at once; the state's task for that row goes on in the background.
    runInBackground(approve ? state().approve(row) : state().refuse(row));
}
