/*
 * Shows one employee's absences as a painted list and lets the user decide, edit or add them, as
 * far as the rights reported by the shared EmployerSheetState allow. The static open asks the
 * state first and builds the sheet only when there is no refusal. The delegate reports taps as row
 * numbers, which are turned into an absence through the state at that moment. Forms and decisions
 * run as background coroutines with their own shared pointer to the state, so they don't depend on
 * the sheet staying open.
 */
#include "hr/ui/absence_history_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "hr/employer_sheet_state.h"
#include "hr/ui/rh_history_delegate.h"
#include "ui/bottom_sheet.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString ahsTr(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// Climbs from the widget itself through its parents to the nearest BottomSheet; null when it sits
// in none.
BottomSheet* ahsSheetOf(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* s = qobject_cast<BottomSheet*>(p)) return s;
    return nullptr;
}

// Without an absence the form is for a new one. The state and the absence are coroutine parameters
// and not captures: parameters live in the coroutine's frame, while captures would die with the
// temporary lambda at the first suspension.
void ahsOpenDialog(std::shared_ptr<EmployerSheetState> state, std::optional<Absence> absence) {
    runInBackground([](std::shared_ptr<EmployerSheetState> st, std::optional<Absence> a) -> QCoro::Task<void> {
        auto opening = st->openAbsenceDialog(std::move(a));
        co_await opening;
    }(std::move(state), std::move(absence)), logBackgroundFailure(QStringLiteral("absence form")));
}
}  // namespace

AbsenceHistorySheet::AbsenceHistorySheet(std::shared_ptr<EmployerSheetState> state, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), toasts_(toasts) {
    setObjectName(QStringLiteral("absenceHistory"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 0, 12, 12);
    v->setSpacing(8);
    list_ = ModulePageUi::paintedList(QStringLiteral("absenceHistoryList"));
    // The first string of each button is the id that buttonTapped brings back. The handler below
    // compares it with "approve" and takes any other id as a refusal, so a third button would need
    // its own case there.
    delegate_ = new RhHistoryDelegate({},
                                      {{QStringLiteral("approve"), QStringLiteral("check"), ahsTr("approve"), Theme::successGreen},
                                       {QStringLiteral("refuse"), QStringLiteral("close"), ahsTr("refuse"), Theme::errorRed}},
                                      EmployerSheetState::DecideRole, list_);
    list_->setItemDelegate(delegate_);
    list_->setModel(state_->absences());
    list_->setMouseTracking(true);
    connect(delegate_, &RhHistoryDelegate::tapped, this, &AbsenceHistorySheet::tapRow);
    connect(delegate_, &RhHistoryDelegate::buttonTapped, this,
            [this](int row, const QString& id) { decide(row, id == QLatin1String("approve")); });
    // The rows are painted again with the list key: the decision's buttons go at once.
    connect(state_.get(), &EmployerSheetState::absencesRenewed, list_->viewport(), [this] { list_->viewport()->update(); });
    ListStateTexts texts;
    texts.emptyIcon = QStringLiteral("event");
    texts.emptyTitle = ahsTr("no_absences_yet");
    // The list goes to the status view and not into the layout, so it is the status view that
    // takes the free height.
    auto* status = new ModelStatusView(state_->absences(), list_, texts);
    status->setObjectName(QStringLiteral("absenceHistoryStatus"));
    v->addWidget(status, 1);
    // Decided once, when the sheet is built; newAbsence asks for the right again at the click.
    if (state_->mayManageAbsences()) {
        auto* add = new QPushButton(Icons::icon(QStringLiteral("add"), Theme::onBrand, 20), ahsTr("new_absence"));
        add->setObjectName(QStringLiteral("absenceHistoryNew"));
        Theme::setLook(add, "primary");
        connect(add, &QPushButton::clicked, this, &AbsenceHistorySheet::newAbsence);
        v->addWidget(add);
    }
}

BottomSheet* AbsenceHistorySheet::open(QWidget* context, std::shared_ptr<EmployerSheetState> state, ToastCenter& toasts) {
    // A refusal comes back as a translation key, an empty string means the history may be shown.
    const QString refused = state->openAbsenceHistory();
    if (!refused.isEmpty()) {
        MakeForm::errorMessage(toasts, AppTranslations::tr(refused), ahsTr("error"));
        return nullptr;
    }
    // Read before the move below, which leaves this pointer empty.
    const QString name = state->employee().nom;
    auto* content = new AbsenceHistorySheet(std::move(state), toasts);
    return ModulePageUi::showSheet(content, context, QStringLiteral("event"), name, ahsTr("absence_history"));
}

void AbsenceHistorySheet::tapRow(int row) {
    if (!state_->mayManageAbsences()) return;
    // The list is live, so the row may hold no absence by the time the tap arrives; the tap is
    // then dropped.
    std::optional<Absence> a = state_->absenceAt(row);
    if (!a) return;
    // Over the history, which shows again when the form closes.
    ahsOpenDialog(state_, std::move(a));
}

void AbsenceHistorySheet::decide(int row, bool approve) {
    if (!state_->mayDecideAbsences()) return;
    std::optional<Absence> a = state_->absenceAt(row);
    if (!a) return;
    // The state is kept alive by its own pointer, but the toasts come by reference and must
    // outlive the decision.
    runInBackground([](std::shared_ptr<EmployerSheetState> st, ToastCenter& toasts, Absence absence, bool yes) -> QCoro::Task<void> {
        auto deciding = yes ? st->approve(std::move(absence)) : st->refuse(std::move(absence));
        const QString why = co_await deciding;
        // Only a failure is told here: an empty answer means the decision went through. The text
        // is shown as it comes, without a translation, unlike the key in open.
        if (!why.isEmpty()) MakeForm::errorMessage(toasts, why, ahsTr("error"));
    }(state_, toasts_, std::move(*a), approve));
}

void AbsenceHistorySheet::newAbsence() {
    if (!state_->mayManageAbsences()) return;
    // A local copy, so that nothing after the close reads a member of this widget, whose sheet is
    // going away.
    const std::shared_ptr<EmployerSheetState> st = state_;
    if (BottomSheet* sheet = ahsSheetOf(this)) sheet->close();
    ahsOpenDialog(st, std::nullopt);
}
