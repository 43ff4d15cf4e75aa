/*
 * Shows a shop's property transactions as a filterable list of cards or table rows, and runs what
 * a user can start from it: collecting, printing, deleting one or many, recording and exporting.
 * The state object holds the data, the filter, the selection and the rights; its signals make the
 * page rebuild the bar, banner or list whole instead of patching them. Mouse events on the list's
 * viewport become taps or long presses, which the delegate resolves to an action. Slow work runs
 * in coroutines that hold the page through a guarded pointer, since it may close during a wait.
 */
#include "real_estate/ui/immo_transactions_page.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "real_estate/immo_screens.h"
#include "real_estate/immo_shown_label.h"
#include "real_estate/immobilier_recu_service.h"
#include "real_estate/ui/immo_recu_sheet.h"
#include "real_estate/ui/immo_transaction_delegate.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/chip.h"
#include "ui/clear_layout.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/pull_to_refresh.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/theme_figure_colours.h"
#include "ui/view_mode_toggle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Compared in eventFilter with the timestamps the mouse events carry, in milliseconds.
constexpr quint64 kItpLongPressMs = 500;

QToolButton* itpBarIcon(const QString& name, const QString& icon, const QString& tip, std::function<void()> onClick) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    Theme::setLook(b, "barIcon");
    b->setIcon(Icons::icon(icon, Theme::onBrand, 22));
    b->setIconSize(QSize(22, 22));
    b->setFixedSize(40, 40);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    // The button is its own connection context, so the callback disappears with it when the bar is
    // rebuilt.
    QObject::connect(b, &QToolButton::clicked, b, [onClick = std::move(onClick)] { onClick(); });
    return b;
}

QPushButton* itpTextButton(const QString& name, const QString& text, const char* look, std::function<void()> onClick) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    Theme::setLook(b, look);
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QPushButton::clicked, b, [onClick = std::move(onClick)] { onClick(); });
    return b;
}

struct ItpFiltre {
    QString label;  // as stored, which also names the chip
    // No value stands for all statuses. It is compared directly with the state's filter, so the
    // first chip is lit when no filter is set.
    std::optional<StatutTransaction> statut;
};
// Built on the first call and kept for the life of the program, so the reference stays valid. The
// order here is the order of the chips.
const QList<ItpFiltre>& itpFiltres() {
    static const QList<ItpFiltre> all{{QStringLiteral("Tous"), std::nullopt},
                                      {QStringLiteral("Payé"), StatutTransaction::paye},
                                      {QStringLiteral("En Attente"), StatutTransaction::enAttente},
                                      {QStringLiteral("En Retard"), StatutTransaction::enRetard},
                                      {QStringLiteral("Annulé"), StatutTransaction::annule}};
    return all;
}

}  // namespace

ImmoTransactionsPage::ImmoTransactionsPage(ImmoUiSources sources, Boutique shop, Navigator& nav, QWidget* parent)
    : QWidget(parent), sources_(sources), nav_(nav) {
    setObjectName(QStringLiteral("immoTransactionsPage"));
    Theme::setLook(this, "page");
    setAttribute(Qt::WA_StyledBackground, true);
    // Created before anything is built, as the builders below read it. The shop is moved into it,
    // so from here on it is read through state_->shop().
    state_ = new ImmoTransactionsState(sources_.immo, sources_.store, sources_.share, std::move(shop), this);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // The bar, the banner and the filters each get an empty host layout of their own, so one can
    // be cleared and rebuilt without moving the others.
    barHost_ = new QVBoxLayout;
    barHost_->setContentsMargins(0, 0, 0, 0);
    v->addLayout(barHost_);
    body_ = new QWidget(this);
    auto* b = new QVBoxLayout(body_);
    b->setContentsMargins(0, 0, 0, 0);
    b->setSpacing(0);
    bannerHost_ = new QVBoxLayout;
    bannerHost_->setContentsMargins(12, 8, 12, 0);
    b->addLayout(bannerHost_);
    filterHost_ = new QVBoxLayout;
    filterHost_->setContentsMargins(12, 8, 12, 0);
    b->addLayout(filterHost_);

    auto* stackHost = new QWidget(body_);
    stack_ = new QStackedLayout(stackHost);
    auto* waiting = new QWidget;
    auto* wl = new QVBoxLayout(waiting);
    auto* spinner = new Spinner(32, 3, Theme::brand);
    spinner->setObjectName(QStringLiteral("immoTransactionsSync"));
    wl->addStretch(1);
    wl->addWidget(spinner, 0, Qt::AlignCenter);
    wl->addStretch(1);
    // Added first, the spinner is index 0 and the list area index 1. The synchronising handler and
    // the end of this constructor choose by these numbers.
    stack_->addWidget(waiting);
    auto* listArea = new QWidget;
    listHost_ = new QVBoxLayout(listArea);
    listHost_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(listArea);
    b->addWidget(stackHost, 1);
    v->addWidget(body_, 1);

    fab_ = ImmoKit::fab(T("immo_record_payment"), [this] { nouveauPaiement(); });
    fab_->setObjectName(QStringLiteral("immoTransactionsFab"));
    // The button belongs to the body but to no layout, so it floats over the list. Nothing moves
    // it by itself, which is why the body's resizes are watched.
    fab_->setParent(body_);
    body_->installEventFilter(this);

    connect(state_, &ImmoTransactionsState::selectionChanged, this, &ImmoTransactionsPage::selectionChanged);
    // The bar is rebuilt along with the list because its toggle is created with the current
    // layout.
    connect(state_, &ImmoTransactionsState::layoutChanged, this, [this] {
        buildBar();
        buildList();
    });
    connect(state_->list(), &QueryListModel::snapshotApplied, this, [this] {
        // The app bar's and banner's select-all follow what is visible.
        if (state_->selectionMode()) {
            buildBar();
            buildBanner();
        }
    });
    // The status view words its error panel once: built again, it carries the failure's text.
    connect(state_->list(), &QueryListModel::failed, this, [this] { QMetaObject::invokeMethod(this, [this] { buildList(); }, Qt::QueuedConnection); });
    connect(state_, &ImmoTransactionsState::synchronisingChanged, this,
            [this] { stack_->setCurrentIndex(state_->synchronising() ? 0 : 1); });

    // Records the width class the widgets are built for, and tells the state before the builders
    // run. Later resizes are compared with it.
    builtMobile_ = mobile();
    state_->noteBuild(builtMobile_);
    buildBar();
    buildBanner();
    buildFilters();
    buildList();
    stack_->setCurrentIndex(state_->synchronising() ? 0 : 1);
    // Comes after buildList because it lays the list out again; it also gives the floating button
    // its first visibility.
    selectionChanged();
    refresh();
}

ImmoTransactionsPage::~ImmoTransactionsPage() = default;

bool ImmoTransactionsPage::mobile() const { return ListPageViews::windowIsMobile(this); }

// Builds the bar from the state as it is now, so it must be called again after a change of mode,
// selection, layout or width class. It goes by builtMobile_, not the live width, to agree with the
// last value given to the state.
void ImmoTransactionsPage::buildBar() {
    clearLayout(barHost_);
    QList<QWidget*> actions;
    const bool selecting = state_->selectionMode();
    if (state_->canAddPaiements())
        actions << itpBarIcon(QStringLiteral("immoTransactionsSelectMode"), selecting ? QStringLiteral("close") : QStringLiteral("delete"),
                              selecting ? T("immo_cancel_selection") : T("immo_bulk_delete"),
                              [this] { state_->toggleSelectionMode(); });
    // A phone's bar has room for the title and one action: its banner, always shown in selection
    // mode, holds the select-all and the delete.
    if (selecting && !builtMobile_) {
        auto* all = new QToolButton;
        all->setObjectName(QStringLiteral("immoTransactionsBarSelectAll"));
        Theme::setLook(all, "barText");
        all->setText(state_->allVisibleSelected() ? T("immo_deselect_all_short") : T("immo_select_all_short"));
        // With no visible rows there is nothing to select.
        all->setEnabled(state_->list()->rowCount() > 0);
        connect(all, &QToolButton::clicked, this, [this] { state_->toggleSelectAllVisible(); });
        actions << all;
        // The delete icon appears once something is ticked.
        if (!state_->selected().isEmpty())
            actions << itpBarIcon(QStringLiteral("immoTransactionsBarDelete"), QStringLiteral("delete"),
                                  T("delete_permanently"), [this] { confirmDeleteBulk(); });
    } else if (!selecting) {
        // Reached outside selection mode only, so the layout toggle and the export leave the bar
        // while rows are being picked.
        if (!builtMobile_) {
            auto* toggle = new ViewModeToggle(state_->tableView());
            toggle->setObjectName(QStringLiteral("immoTransactionsLayout"));
            connect(toggle, &ViewModeToggle::flipped, this, [this] { state_->toggleLayout(); });
            actions << toggle;
        }
        if (state_->canGenerateDocuments())
            actions << itpBarIcon(QStringLiteral("immoTransactionsExport"), QStringLiteral("file_download"),
                                  AppTranslations::tr(trKey("immo_export_csv")), [this] { exporter(); });
    }
    barHost_->addWidget(new ImmoAppBar(nav_, state_->title(), QString(), actions));
}

void ImmoTransactionsPage::buildBanner() {
    clearLayout(bannerHost_);
    if (!state_->selectionMode()) {
        // Without a banner the top margin goes as well, otherwise the empty host would leave an 8
        // px gap above the filters.
        bannerHost_->setContentsMargins(12, 0, 12, 0);
        return;
    }
    bannerHost_->setContentsMargins(12, 8, 12, 0);
    auto* banner = new QWidget;
    banner->setObjectName(QStringLiteral("immoTransactionsBanner"));
    Theme::setLook(banner, "dangerFramed");
    banner->setAttribute(Qt::WA_StyledBackground, true);
    // Two lines, so a phone's width holds the hint and the four controls.
    auto* lines = new QVBoxLayout(banner);
    lines->setContentsMargins(12, 6, 12, 6);
    lines->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* controlsHost = new QWidget;
    auto* controls = new FlowLayout(controlsHost, 4, 4);
    controls->setContentsMargins(0, 0, 0, 0);
    lines->addLayout(row);
    lines->addWidget(controlsHost);
    const bool empty = state_->list()->rowCount() == 0;
    const bool all = state_->allVisibleSelected();
    auto* box = new QCheckBox;
    box->setObjectName(QStringLiteral("immoTransactionsBannerBox"));
    box->setTristate(true);
    // Three looks from two questions: with three visible rows, all ticked shows a check, none
    // ticked shows an empty box and two ticked shows the partial mark.
    box->setCheckState(all ? Qt::Checked : state_->selected().isEmpty() ? Qt::Unchecked : Qt::PartiallyChecked);
    box->setEnabled(!empty);
    // The handler ignores the value the box takes on a click, since a tristate box cycles through
    // its own three states. The state decides between selecting and deselecting, and the next
    // rebuild sets the look.
    connect(box, &QCheckBox::clicked, this, [this] { state_->toggleSelectAllVisible(); });
    row->addWidget(box);
    auto* text = new QLabel(state_->bannerText());
    text->setObjectName(QStringLiteral("immoTransactionsBannerText"));
    text->setFont(Theme::font(13, 700));
    text->setWordWrap(true);
    Theme::setTextColor(text, Theme::figureColours().urgent);
    row->addWidget(text, 1);
    QPushButton* toggleAll = itpTextButton(QStringLiteral("immoTransactionsSelectAll"),
                                           all ? T("deselect_all") : T("immo_select_all"), "text",
                                           [this] { state_->toggleSelectAllVisible(); });
    toggleAll->setEnabled(!empty);
    controls->addWidget(toggleAll);
    // Clearing and deleting need a selection, so without one the banner offers just the
    // select-all.
    if (!state_->selected().isEmpty()) {
        controls->addWidget(itpTextButton(QStringLiteral("immoTransactionsClear"), T("immo_clear_selection"), "text",
                                     [this] { state_->clearSelection(); }));
        QPushButton* remove = itpTextButton(QStringLiteral("immoTransactionsDelete"), T("immo_delete"), "danger",
                                            [this] { confirmDeleteBulk(); });
        Icons::setLeadingIcon(remove, QStringLiteral("delete"), Theme::onBrand, 18);
        controls->addWidget(remove);
    }
    bannerHost_->addWidget(banner);
}

// The chips are rebuilt after each choice, because which one is lit is fixed when it is created.
void ImmoTransactionsPage::buildFilters() {
    clearLayout(filterHost_);
    QList<QWidget*> chips;
    for (const ItpFiltre& f : itpFiltres()) {
        Chip* chip = nullptr;
        QWidget* holder = ImmoKit::filterChip(f.statut ? ImmoShownLabel::of(f.label) : T("all"), state_->filter() == f.statut, [this, s = f.statut] {
            state_->setFilter(s);
            buildFilters();
        }, &chip);
        // Named after the stored label rather than the shown one, so the name does not vary with
        // the language.
        chip->setObjectName(QStringLiteral("immoTransactionsFilter_") + f.label);
        chips << holder;
    }
    auto* statut = new QWidget;
    auto* col = new QVBoxLayout(statut);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(HeadingKit::label(T("status"), ImmobilierTheme::label(Theme::slate)));
    col->addWidget(ModulePageUi::filterChipsRow(chips));
    // No text search on this page: the panel holds the status alone.
    QWidget* panel = ModulePageUi::filterPanel(statut);
    panel->setObjectName(QStringLiteral("immoTransactionsFilters"));
    filterHost_->addWidget(panel);
}

// Replaces the list, its delegate and its status view together. The delegate's shape cannot change
// once it is made, so going from cards to table means a new one.
void ImmoTransactionsPage::buildList() {
    clearLayout(listHost_);
    // Kept for the tap rules, which differ between the two shapes, and for resizeEvent and
    // showEvent, which rebuild only when the state's layout no longer matches.
    builtTable_ = state_->tableView();
    list_ = ModulePageUi::paintedList(QStringLiteral("immoTransactionsList"), builtTable_ ? 0 : 80);
    delegate_ = new ImmoTransactionDelegate(state_, builtTable_, list_);
    list_->setItemDelegate(delegate_);
    list_->setModel(state_->list());
    // Mouse events reach a scroll area's viewport, not the list itself. A new list has a new
    // viewport, so the filter is installed on each build.
    list_->viewport()->installEventFilter(this);
    PullToRefresh* pull = PullToRefresh::attach(list_);
    connect(pull, &PullToRefresh::pulled, this, [this] { refresh(); });
    // The table is wrapped with a heading made from the delegate's own columns; cards need none.
    QWidget* content = builtTable_ ? ImmoKit::adaptiveList(QStringLiteral("immoTransactionsTable"), ImmoTransactionDelegate::columns(), true, list_)
                                   : list_;
    auto* padded = new QWidget;
    auto* pl = new QVBoxLayout(padded);
    pl->setContentsMargins(builtTable_ ? 0 : 16, builtTable_ ? 0 : 8, builtTable_ ? 0 : 16, 0);
    pl->addWidget(content);
    ListStateTexts texts;
    texts.emptyIcon = QStringLiteral("payments");
    texts.emptyTitle = T("immo_no_payment");
    texts.emptySubtitle = T("immo_no_payment_hint");
    // A refused list says why, not that there is nothing to collect.
    if (state_->list()->status() == QueryListModel::Status::failed) texts.errorSubtitle = state_->list()->errorMessage();
    status_ = new ModelStatusView(state_->list(), padded, texts);
    status_->setObjectName(QStringLiteral("immoTransactionsStatus"));
    listHost_->addWidget(status_);
}

// Run when the selection or its mode changes. The bar and banner show the count-dependent
// controls, the floating button gives way in selection mode, and the rows are measured and painted
// again.
void ImmoTransactionsPage::selectionChanged() {
    buildBar();
    buildBanner();
    fab_->setVisible(!state_->selectionMode() && state_->canAddPaiements());
    // isVisible stays false until the page itself is shown, so a call from the constructor skips
    // this and showEvent places the button.
    if (fab_->isVisible()) ModulePageUi::placeFab(fab_);
    if (list_) {
        // A card's height follows the mode (its buttons show outside it only).
        list_->doItemsLayout();
        list_->viewport()->update();
    }
}

void ImmoTransactionsPage::refresh() {
    QPointer<ImmoTransactionsPage> self(this);
    // The lambda captures nothing and takes what it needs as parameters: those are copied into the
    // coroutine's frame, while captures would die with the lambda at the first wait. The other
    // coroutines here follow the same pattern.
    runInBackground([](QPointer<ImmoTransactionsPage> page) -> QCoro::Task<void> {
        // Taken before the wait, since the page pointer may be null after it.
        ToastCenter& toasts = page->sources_.toasts;
        auto sweeping = page->state_->syncRetard();
        const QString error = co_await sweeping;
        // The list shows whatever the sweep did; a failure is said, not waited on.
        if (page && !error.isEmpty()) MakeForm::errorMessage(toasts, error, T("error"));
    }(self));
}

// The long press is settled first, then the checkbox and buttons, and last the rest of a card. The
// row may have left the list since the press, in which case nothing happens.
void ImmoTransactionsPage::tapRow(int row, const QPoint& inViewport, bool longPress) {
    const std::optional<TransactionImmobiliere> t = state_->transactionAt(row);
    if (!t) return;
    if (longPress) {
        // A long press starts a selection on cards, for a user who may delete. It ends here in
        // every case, so holding a button down never triggers it.
        if (!builtTable_ && state_->canAddPaiements()) state_->selectFromRow(t->id);
        return;
    }
    const QModelIndex index = state_->list()->index(row);
    // visualRect is in viewport coordinates, like the point and the rectangle the delegate painted
    // in, so the buttons are found where they were drawn.
    const std::optional<ImmoTransactionsState::Action> action = delegate_->actionAt(list_->visualRect(index), index, inViewport);
    if (!action) {
        // In selection mode a tap anywhere on a card toggles it; a table row answers on its
        // checkbox alone.
        if (!builtTable_ && state_->selectionMode()) state_->toggleSelect(t->id);
        return;
    }
    switch (*action) {
    case ImmoTransactionsState::Action::select:
        // The table draws the checkbox for users without the right too, so the right is checked at
        // the tap.
        if (!state_->canAddPaiements()) return;
        if (state_->selectionMode())
            state_->toggleSelect(t->id);
        else
            state_->selectFromRow(t->id);
        return;
    case ImmoTransactionsState::Action::encaisser: encaisser(*t); return;
    case ImmoTransactionsState::Action::imprimer: genererRecu(*t); return;
    case ImmoTransactionsState::Action::supprimer: confirmDelete(*t); return;
    }
}

// Reads the lease behind the transaction, then opens the payment form on it. The right is checked
// again here, whatever the painted button suggested.
void ImmoTransactionsPage::encaisser(const TransactionImmobiliere& t) {
    if (!state_->canEncaisser(t)) return;
    QPointer<ImmoTransactionsPage> self(this);
    // The transaction is passed by value: the reference belongs to tapRow, which returns while the
    // coroutine is still waiting.
    runInBackground([](QPointer<ImmoTransactionsPage> page, Navigator& nav, TransactionImmobiliere tx) -> QCoro::Task<void> {
        ToastCenter& toasts = page->sources_.toasts;
        const Boutique shop = page->state_->shop();
        // Without a lease id there is nothing to read, so this is said before the wait indicator
        // appears.
        if (tx.contratId().isEmpty()) {
            MakeForm::errorMessage(toasts, T("immo_contract_not_found"), T("error"));
            co_return;
        }
        MakeForm::waitWidget(true);
        auto reading = page->state_->contratPourEncaisser(tx);
        const ImmoTransactionsState::Encaissement found = co_await reading;
        // Taken down before the result is looked at, so that none of the exits below leaves it on
        // screen.
        MakeForm::waitWidget(false);
        if (!found.error.isEmpty()) {
            MakeForm::errorMessage(toasts, found.error, T("error"));
            co_return;
        }
        // With no lease found, or the page closed meanwhile, the form is not opened.
        if (!found.contrat || !page) co_return;
        // The form proposes the lease's first open period, which the user may change there.
        auto opening = nav.open<ImmoPaiementFormScreen>({shop, found.contrat});
        const std::optional<bool> saved = co_await opening;
        // An empty result or false means nothing was saved. After a save the visible rows are
        // repainted; no reload is asked for here.
        if (saved && *saved && page) page->list_->viewport()->update();
    }(self, nav_, t));
}

// Prepares the document's data, then shows its options sheet. An empty label means this
// transaction has nothing to print, and the call ends quietly.
void ImmoTransactionsPage::genererRecu(const TransactionImmobiliere& t) {
    if (state_->printLabel(t).isEmpty()) return;
    QPointer<ImmoTransactionsPage> self(this);
    runInBackground([](QPointer<ImmoTransactionsPage> page, TransactionImmobiliere tx) -> QCoro::Task<void> {
        ToastCenter& toasts = page->sources_.toasts;
        if (tx.contratId().isEmpty()) {
            MakeForm::errorMessage(toasts, T("immo_contract_not_found_for_due"), T("error"));
            co_return;
        }
        // Kept in this frame: the sheet may outlive the page.
        const ImmoUiSources src = page->sources_;
        const Boutique shop = page->state_->shop();
        MakeForm::waitWidget(true);
        auto preparing = page->state_->preparerFacture(tx);
        const ImmoTransactionsState::Facturation f = co_await preparing;
        MakeForm::waitWidget(false);
        if (!f.error.isEmpty()) {
            MakeForm::errorMessage(toasts, f.error, T("error"));
            co_return;
        }
        if (!page || !f.contrat) co_return;
        const ImmobilierRecuService service(src.immo, src.store);
        ImmoRecuOptionsView view(service, toasts, page);
        // The amount, period and transaction come from the prepared result, not from the row that
        // was tapped.
        auto showing = view.showOptions(shop, *f.contrat, f.transaction.montant, f.periodeLabel, f.transaction, std::nullopt);
        // The service and the view are locals of this coroutine, so it must wait for the sheet:
        // returning earlier would destroy them while it is open.
        co_await showing;
    }(self, t));
}

// Asks first, then deletes in the background. The transaction is copied into the callback, because
// the dialog is answered after this function has returned.
void ImmoTransactionsPage::confirmDelete(const TransactionImmobiliere& t) {
    if (!state_->canAddPaiements()) return;
    MessageBox::ConfirmOptions o;
    QPointer<ImmoTransactionsPage> self(this);
    MessageBox::confirm(
        state_->confirmDeleteText(t),
        [self, t] {
            // The dialog is closed before the page is checked, so it goes away even if the page is
            // already gone.
            ModalOverlay::closeTop();
            if (!self) return;
            runInBackground([](QPointer<ImmoTransactionsPage> page, TransactionImmobiliere tx) -> QCoro::Task<void> {
                ToastCenter& toasts = page->sources_.toasts;
                MakeForm::waitWidget(true);
                auto removing = page->state_->supprimer(tx);
                // From here on the page is not touched: the outcome is announced through toasts
                // even when the page was closed during the deletion.
                const QString error = co_await removing;
                MakeForm::waitWidget(false);
                if (!error.isEmpty()) {
                    MakeForm::errorMessage(toasts, error, T("error"));
                    co_return;
                }
                MakeForm::successMessage(toasts, T("immo_deleted_permanently"), T("immo_payment_deleted"));
            }(self, t));
        },
        T("delete_permanently"), o, this);
}

void ImmoTransactionsPage::confirmDeleteBulk() {
    if (state_->selected().isEmpty()) return;
    // The count is that of the rows the state would delete, not of the ticked ones, and the
    // question names this number. At zero no question is asked.
    const int count = int(state_->aSupprimer().size());
    if (count == 0) return;
    MessageBox::ConfirmOptions o;
    QPointer<ImmoTransactionsPage> self(this);
    MessageBox::confirm(
        ImmoTransactionsState::confirmBulkText(count),
        [self] {
            ModalOverlay::closeTop();
            if (!self) return;
            runInBackground([](QPointer<ImmoTransactionsPage> page) -> QCoro::Task<void> {
                ToastCenter& toasts = page->sources_.toasts;
                MakeForm::waitWidget(true);
                // The selection is passed along neither here nor by the dialog: the state works
                // from what it holds when the user confirms.
                auto removing = page->state_->supprimerSelection();
                const ImmoTransactionsState::Suppression done = co_await removing;
                MakeForm::waitWidget(false);
                if (!done.error.isEmpty()) {
                    MakeForm::errorMessage(toasts, done.error, T("error"));
                    co_return;
                }
                // Announces the number the deletion reports, which need not be the one in the
                // question.
                MakeForm::successMessage(toasts, CountText::tr(QStringLiteral("immo_payments_deleted"), done.count),
                                         T("immo_deletion_done"));
            }(self));
        },
        T("immo_bulk_delete"), o, this);
}

// Opens the payment form with no lease given, unlike encaisser, which passes the one it found.
void ImmoTransactionsPage::nouveauPaiement() {
    if (!state_->canAddPaiements()) return;
    QPointer<ImmoTransactionsPage> self(this);
    // The shop is copied into the coroutine, so the form does not depend on the page staying open.
    runInBackground([](QPointer<ImmoTransactionsPage> page, Navigator& nav, Boutique shop) -> QCoro::Task<void> {
        auto opening = nav.open<ImmoPaiementFormScreen>({shop, std::nullopt});
        const std::optional<bool> saved = co_await opening;
        if (saved && *saved && page) page->list_->viewport()->update();
    }(self, nav_, state_->shop()));
}

// Success brings no message from here; an error text is the one outcome announced.
void ImmoTransactionsPage::exporter() {
    if (!state_->canGenerateDocuments()) return;
    QPointer<ImmoTransactionsPage> self(this);
    runInBackground([](QPointer<ImmoTransactionsPage> page) -> QCoro::Task<void> {
        ToastCenter& toasts = page->sources_.toasts;
        auto sharing = page->state_->exporter();
        const QString error = co_await sharing;
        // A refused or failed export is said: the file was not shared.
        if (!error.isEmpty()) MakeForm::errorMessage(toasts, error, T("error"));
    }(self));
}

void ImmoTransactionsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bar is rebuilt only when the window crosses between phone and desktop width. The state
    // must hear of it first, because tableView is read right after to decide whether the list
    // changes too.
    if (mobile() != builtMobile_) {
        builtMobile_ = mobile();
        state_->noteBuild(builtMobile_);
        buildBar();
        if (state_->tableView() != builtTable_) buildList();
    }
    // Card heights depend on the width, as buttons wrap onto more rows when it shrinks, so each
    // resize measures the rows again.
    if (list_) list_->doItemsLayout();
    ModulePageUi::placeFab(fab_);
}

// The constructor may run before the page sits in its final window, so the width class is checked
// again once it is shown, in the same order as in resizeEvent.
void ImmoTransactionsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (mobile() != builtMobile_) {
        builtMobile_ = mobile();
        state_->noteBuild(builtMobile_);
        buildBar();
        if (state_->tableView() != builtTable_) buildList();
    }
    ModulePageUi::placeFab(fab_);
}

// Watches the body, to keep the floating button in place, and the list's viewport, to follow
// presses and the pointer.
bool ImmoTransactionsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == body_ && event->type() == QEvent::Resize) ModulePageUi::placeFab(fab_);
    if (list_ && watched == list_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton) {
                // A press on empty space gives an invalid index, whose row is -1.
                pressRow_ = list_->indexAt(me->position().toPoint()).row();
                pressAt_ = me->timestamp();
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton) {
                const QPoint at = me->position().toPoint();
                const int row = list_->indexAt(at).row();
                // A long press must end on the row where it began. Pressed at 1000 ms, a release
                // at 1500 counts as held and one at 1499 is a tap; a release on another row is a
                // plain tap there.
                const bool held = row == pressRow_ && me->timestamp() >= pressAt_ + kItpLongPressMs;
                // Forgotten at once, so a later release without its own press cannot pass for a
                // long one.
                pressRow_ = -1;
                // A release below the last row has no row and is dropped.
                if (row >= 0) tapRow(row, at, held);
            }
        } else if (event->type() == QEvent::MouseMove) {
            // Only the rows the pointer left and entered repaint their buttons' hover.
            const QModelIndex over = list_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            // The row left behind must be repainted as well, or its button would keep the hover
            // fill.
            if (hoverRow_ >= 0) list_->viewport()->update(list_->visualRect(state_->list()->index(hoverRow_)));
            hoverRow_ = over.row();
            if (over.isValid()) list_->viewport()->update(list_->visualRect(over));
        }
    }
    // The event goes on to the list in all cases, so scrolling and the view's own mouse handling
    // still work.
    return QWidget::eventFilter(watched, event);
}
