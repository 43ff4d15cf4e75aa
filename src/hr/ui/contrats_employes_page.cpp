/*
 * Shows the employment contracts of a shop's company, with an employee filter above a list that is
 * either cards or a table. The state object holds the filter, the layout and the list model; user
 * actions change it, and its signals rebuild the part of the page concerned. A tap in either
 * layout ends in tapRow, which opens the contract's sheet, and the sheet's print button comes back
 * to print. Printing, picking an employee and adding an amendment are coroutines that hold the
 * page through a QPointer, because it may be closed while they wait.
 */
#include "hr/ui/contrats_employes_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "hr/avenant_form_screen.h"
#include "hr/employer_picker_screen.h"
#include "hr/ui/contrat_detail_sheet.h"
#include "hr/ui/contrats_card_delegate.h"
#include "hr/ui/contrats_table_delegate.h"
#include "hr/ui/rh_filter_field.h"
#include "hr/ui/rh_missing_entreprise_banner.h"
#include "shell/ui/desktop_bottom_bar.h"
#include "shell/ui/module_page_frame.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString cepwTr(const QString& key) { return AppTranslations::tr(key); }
}  // namespace

ContratsEmployesPage::ContratsEmployesPage(HrUiSources sources, ContratsEmployesPageSources pageSources, Boutique shop, Navigator& nav,
                                           QWidget* parent)
    : RhListPage(sources, nav, parent) {
    setObjectName(QStringLiteral("ContratsEmployesPage"));
    // Both arguments are moved into the state, so from here on the shop and the page sources must
    // be read through state_, as setUpFrame and openSheet do. The state is a child of the page and
    // dies with it.
    state_ = new ContratsEmployesPageState(std::move(pageSources), std::move(shop), this);
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(12, 8, 12, 0);
    body->setSpacing(8);
    // Checked once, while the page is built. Without a company id, pickFilter also returns at
    // once.
    if (state_->entrepriseId().isEmpty()) body->addWidget(new RhMissingEntrepriseBanner(content));
    filterHost_ = new QVBoxLayout;
    filterHost_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(filterHost_);
    body->addLayout(listHost(), 1);

    setUpFrame(content, cepwTr(QStringLiteral("employment_contracts")), state_->shop(), QStringLiteral("contratsLayout"),
               [this] { state_->toggleLayout(); });
    if (state_->canManage())
        addFab(cepwTr(QStringLiteral("new_amendment")), QStringLiteral("contratsNewAmendment"), [this] { openAvenant(); });
    // Each signal rebuilds only its own part: a new filter replaces the filter field and leaves
    // the list widget in place. The two direct calls below make the first build.
    connect(state_, &ContratsEmployesPageState::layoutChanged, this, &ContratsEmployesPage::buildContent);
    connect(state_, &ContratsEmployesPageState::filterChanged, this, &ContratsEmployesPage::buildFilter);
    buildFilter();
    buildContent();
}

ContratsEmployesPage::~ContratsEmployesPage() = default;

void ContratsEmployesPage::buildFilter() {
    // The old field has to go first, or every filter change would add another one below it.
    clearLayout(filterHost_);
    const std::optional<ContratsEmployesPageState::Filter>& f = state_->filter();
    std::function<void()> clear;
    // Without a filter this stays an empty function, so the field is given nothing to clear.
    if (f) clear = [this] { state_->clearFilter(); };
    auto* field = new RhEmployerFilterField(cepwTr(QStringLiteral("employee")), f ? std::optional<QString>(f->nom) : std::nullopt,
                                            [this] { pickFilter(); }, clear);
    field->setObjectName(QStringLiteral("contratsEmployeeFilter"));
    filterHost_->addWidget(ModulePageUi::filterPanel(field));
}

// Builds the list anew for the current width and layout. It runs at construction, when the layout
// changes and when a resize crosses the phone limit, so nothing set directly on the list widgets
// outlasts it.
void ContratsEmployesPage::buildContent() {
    const bool phone = mobile();
    // The state is told whether this is a phone before it is asked for the layout.
    state_->noteBuild(phone);
    const bool table = state_->tableView();
    beginList(phone, table);
    ListStateTexts texts;
    texts.emptyIcon = QStringLiteral("description");
    texts.emptyTitle = cepwTr(QStringLiteral("no_contract_yet"));
    if (table) {
        QListView* rows = tableRows(QStringLiteral("contratsTable"));
        // The view does not own a delegate set on it, so the delegate is made a child of the rows
        // and goes with them. Each build connects its own new delegate, so one tap is not reported
        // twice.
        auto* delegate = new ContratsTableDelegate(&sources_.images, rows);
        rows->setItemDelegate(delegate);
        rows->setMouseTracking(true);
        connect(delegate, &ContratsTableDelegate::tapped, this, &ContratsEmployesPage::tapRow);
        addTable(rows, state_->list(),
                 headerCells(ContratsTableDelegate::headerKeys(), ContratsTableDelegate::flexes(), ContratsTableDelegate::aligns()),
                 QStringLiteral("contratsTableCard"), ContratsTableDelegate::minimumWidth, texts, QStringLiteral("contratsListStatus"));
        // Leaves here so that the cards are not added under the table.
        return;
    }
    QWidget* cards = ModulePageUi::modelList(state_->list(), texts, [this](int row) { tapRow(row); }, nullptr,
                                             new ContratsCardDelegate(&sources_.images));
    cards->setObjectName(QStringLiteral("contratsCards"));
    listHost()->addWidget(cards, 1);
}

void ContratsEmployesPage::tapRow(int row) {
    // The row may no longer have a contract, in which case the tap does nothing.
    const std::optional<ContratEmployer> c = state_->contratAt(row);
    if (c) openSheet(*c);
}

ContratDetailSheet* ContratsEmployesPage::openSheet(const ContratEmployer& contrat) {
    QPointer<ContratsEmployesPage> self(this);
    // The callback keeps its own copy of the contract, as the reference may not live as long as
    // the sheet, and does nothing once the page is gone.
    auto* sheet = new ContratDetailSheet(state_->sources(), state_->shop(), contrat, sources_.toasts, [self, contrat] {
        if (self) self->print(contrat);
    });
    ModulePageUi::showSheet(sheet, this, QStringLiteral("description"), ContratsEmployesPageState::typePoste(contrat),
                            ContratsEmployesPageState::employeeName(contrat), 0.8);
    return sheet;
}

void ContratsEmployesPage::print(const ContratEmployer& contrat) {
    QPointer<ContratsEmployesPage> self(this);
    // The lambda captures nothing and takes all it needs as parameters, which are copied into the
    // coroutine's frame. Captures would belong to the temporary lambda, which is gone before the
    // wait ends.
    runInBackground([](QPointer<ContratsEmployesPage> page, ContratEmployer c) -> QCoro::Task<void> {
        // Taken before the wait, so that nothing after it has to go through the page pointer.
        ToastCenter& toasts = page->sources_.toasts;
        MakeForm::waitWidget(true);
        auto printing = page->state_->print(std::move(c));
        const QString why = co_await printing;
        // Ends the wait display on success and failure alike, before the error is shown. An empty
        // answer means there is nothing to report.
        MakeForm::waitWidget(false);
        if (!why.isEmpty()) MakeForm::errorMessage(toasts, why, cepwTr(QStringLiteral("error")));
    }(self, contrat));
}

void ContratsEmployesPage::pickFilter() {
    if (state_->entrepriseId().isEmpty()) return;
    QPointer<ContratsEmployesPage> self(this);
    runInBackground([](QPointer<ContratsEmployesPage> page, Navigator& nav, EmployerPickerScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<EmployerPickerScreen>(std::move(args));
        const std::optional<Employer> chosen = co_await opening;
        // Closing the picker without a choice leaves the filter as it was. The page is tested
        // after the wait, not before, because that is when it may be gone.
        if (chosen && page) page->state_->setFilter(chosen->id, chosen->nom);
    }(self, nav_, EmployerPickerScreen::Args{state_->entrepriseId(), UserAction::consulterContratsEmployes}));
}

void ContratsEmployesPage::openAvenant() {
    // The button is only added for users who manage contracts, but this method is public and so
    // checks for itself.
    if (!state_->canManage()) return;
    QPointer<ContratsEmployesPage> self(this);
    runInBackground([](QPointer<ContratsEmployesPage> page, Navigator& nav, AvenantFormScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<AvenantFormScreen>(std::move(args));
        co_await opening;
        // The list follows the query live; it starts again from its first page as the sheet closes.
        if (page) page->state_->list()->restart();
    }(self, nav_, AvenantFormScreen::Args{state_->shop()}));
}

void ContratsEmployesPage::resizeEvent(QResizeEvent* event) {
    RhListPage::resizeEvent(event);
    // Rebuilds only when the width crosses the phone limit; other resizes keep the widgets and
    // their scroll position.
    if (mobile() != builtMobile()) buildContent();
}
