/*
 * Shows a shop's leases as a table or as cards, filtered by status, and opens the form, the sheet
 * and the termination dialog from them. ImmoContratsState holds the list model, the rights and the
 * stored layout, while the page holds only widgets. Delegates report a tap as a row number, which
 * the page turns back into a lease through the state before acting on it. The list area is rebuilt
 * when the state signals a layout change, or when a resize or a show finds that the window has
 * crossed between phone and desktop. Screens and the termination itself run as background
 * coroutines.
 */
#include "real_estate/ui/immo_contrats_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "real_estate/immo_contrats_state.h"
#include "real_estate/immo_shown_label.h"
#include "real_estate/immo_screens.h"
#include "real_estate/ui/immo_contrat_card_delegate.h"
#include "real_estate/ui/immo_contrat_form_page.h"
#include "real_estate/ui/immo_contrats_table_delegate.h"
#include "real_estate/ui/immo_routes.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/clear_layout.h"
#include "ui/field_box.h"
#include "ui/form_dialog.h"
#include "ui/heading_kit.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/primary_button.h"
#include "ui/theme.h"
#include "ui/theme_figure_colours.h"
#include "ui/theme_tokens.h"
#include "ui/toast_layer.h"
#include "ui/view_mode_toggle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The button is made without a parent; the layout it is added to gives it one.
QPushButton* icpButton(const QString& text, const QString& name, const char* look) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(Theme::tokens().controls.tallButton);
    Theme::setLook(b, look);
    return b;
}
}  // namespace

// Order matters here: the state comes first because the toggle and the filter read or call it, and
// the toggle, the list host and the floating button must all exist before the first
// buildContent(), which uses each of them.
ImmoContratsPage::ImmoContratsPage(ImmoUiSources sources, Boutique shop, Navigator& nav, QWidget* parent)
    : QWidget(parent), sources_(sources), nav_(nav) {
    setObjectName(QStringLiteral("immoContratsPage"));
    Theme::setLook(this, "page");
    setAttribute(Qt::WA_StyledBackground, true);
    // The shop is moved into the state, so later code asks state_->shop() for it.
    state_ = new ImmoContratsState(sources_.immo, sources_.store, std::move(shop), this);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    toggle_ = new ViewModeToggle(state_->tableStored());
    toggle_->setObjectName(QStringLiteral("immoContratsLayout"));
    // The flag carried by the signal is ignored: the state flips its own stored value, and
    // buildContent() sets the toggle from that value again.
    connect(toggle_, &ViewModeToggle::flipped, this, [this](bool) { state_->toggleLayout(); });
    v->addWidget(new ImmoAppBar(nav_, T("immo_contrats_title"), QString(), {toggle_}, nullptr, this));

    auto* statut = new QComboBox;
    statut->setObjectName(QStringLiteral("immoContratsStatut"));
    Theme::setLook(statut, "module");
    // The stored label is the item's data, its text in the screen's language.
    for (const QString& label : ImmoContratsState::filtres()) statut->addItem(ImmoShownLabel::of(label), label);
    // activated fires on a user's choice only, so filling the box does not set a filter. The
    // filter takes the item's data, which stays the same in every language, not the shown text.
    connect(statut, &QComboBox::activated, this, [this, statut](int i) { state_->setFiltreLabel(statut->itemData(i).toString()); });
    v->addWidget(ImmoKit::filterPanel(QString(), {}, new FieldBox(T("status"), statut, FieldBox::Look::Module)));

    auto* body = new QWidget;
    listHost_ = new QVBoxLayout(body);
    listHost_->setContentsMargins(12, 8, 12, 0);
    v->addWidget(body, 1);

    // The right is read once here. Without it fab_ stays null, which is why the rest of the page
    // tests it before use. The button sits in no layout, so the resize and show events place it.
    if (state_->canEdit()) {
        fab_ = ImmoKit::fab(T("immo_contrat_new"), [this] { openForm(std::nullopt); });
        fab_->setObjectName(QStringLiteral("immoContratsNew"));
        fab_->setParent(this);
    }
    connect(state_, &ImmoContratsState::layoutChanged, this, &ImmoContratsPage::buildContent);
    buildContent();
}

ImmoContratsPage::~ImmoContratsPage() = default;

bool ImmoContratsPage::mobile() const { return ListPageViews::windowIsMobile(this); }

// Replaces the whole list area with the table or the cards. The width class used is kept in
// builtMobile_, so that later events can tell whether this build still fits the window.
void ImmoContratsPage::buildContent() {
    const bool phone = mobile();
    builtMobile_ = phone;
    toggle_->followLayout(phone);
    // The toggle shows the stored choice, whereas tableShown() also weighs the phone layout, so
    // the two can differ.
    toggle_->setTable(state_->tableStored());
    tableShown_ = state_->tableShown(phone);
    clearLayout(listHost_);
    ListStateTexts texts;
    texts.emptyIcon = QStringLiteral("description");
    texts.emptyTitle = T("immo_contrats_empty");
    texts.emptySubtitle = T("immo_contrats_empty_hint");
    // The delegates call these tests when they need the answer, so a right is not frozen at build
    // time. State and views are both children of the page and the state may be destroyed first;
    // the guarded pointer then makes the answer false.
    const auto canEdit = [st = QPointer<ImmoContratsState>(state_)] { return st && st->canEdit(); };
    const auto canResilier = [st = QPointer<ImmoContratsState>(state_)] { return st && st->canResilier(); };
    if (tableShown_) {
        QListView* rows = ModulePageUi::paintedList(QStringLiteral("immoContratsTableRows"), fab_ ? 72 : 0);
        auto* delegate = new ImmoContratsTableDelegate(canEdit, canResilier, rows);
        rows->setItemDelegate(delegate);
        rows->setModel(state_->list());
        connect(delegate, &ImmoContratsTableDelegate::tapped, this, &ImmoContratsPage::tapRow);
        connect(delegate, &ImmoContratsTableDelegate::editTapped, this, &ImmoContratsPage::editRow);
        connect(delegate, &ImmoContratsTableDelegate::resilierTapped, this, [this](int row) {
            // The row is looked up when the tap arrives, and a row that yields no lease is
            // ignored.
            if (const std::optional<ContratLocation> c = state_->contratAt(row)) askResilier(*c);
        });
        // A failed query says why (the index button for a missing index), never "no lease".
        auto* status = new ModelStatusView(state_->list(), rows, texts);
        status->setObjectName(QStringLiteral("immoContratsStatus"));
        QWidget* table = ImmoKit::adaptiveList(QStringLiteral("immoContratsTable"), ImmoContratsTableDelegate::columns(), true, status);
        listHost_->addWidget(table, 1);
        return;
    }
    auto* cards = new ImmoContratCardDelegate(canEdit, canResilier);
    connect(cards, &ImmoContratCardDelegate::editTapped, this, &ImmoContratsPage::editRow);
    connect(cards, &ImmoContratCardDelegate::resilierTapped, this, [this](int row) {
        if (const std::optional<ContratLocation> c = state_->contratAt(row)) askResilier(*c);
    });
    connect(cards, &ImmoContratCardDelegate::tapped, this, &ImmoContratsPage::tapRow);
    QListView* view = ModulePageUi::paintedList(QStringLiteral("immoContratsCardRows"), fab_ ? 72 : 0);
    view->setItemDelegate(cards);
    // A view does not own its delegate, so the cards delegate is made a child of the view and goes
    // with it at the next rebuild.
    cards->setParent(view);
    view->setModel(state_->list());
    auto* list = new ModelStatusView(state_->list(), view, texts);
    list->setObjectName(QStringLiteral("immoContratsCards"));
    listHost_->addWidget(list, 1);
}

void ImmoContratsPage::tapRow(int row) {
    if (const std::optional<ContratLocation> c = state_->contratAt(row)) openSheet(*c);
}

void ImmoContratsPage::editRow(int row) {
    if (!state_->canEdit()) return;
    if (const std::optional<ContratLocation> c = state_->contratAt(row)) openForm(*c);
}

// With no lease the form opens for a new one, as the floating button asks; with a lease it opens
// on that one. The right is checked here again because the button does not check it on a click.
void ImmoContratsPage::openForm(std::optional<ContratLocation> contrat) {
    if (!state_->canEdit()) return;
    // The lambda captures nothing and takes its data as parameters: a coroutine keeps its
    // parameters in its own frame, while captures would die with the temporary lambda at the first
    // suspension. The navigator is held by reference and must outlive the task.
    runInBackground([](Navigator& nav, ImmoContratFormScreen::Args args) -> QCoro::Task<void> {
        // The list follows its query live: nothing to reload on the answer.
        auto opening = nav.open<ImmoContratFormScreen>(std::move(args));
        co_await opening;
    }(nav_, ImmoContratFormScreen::Args{state_->shop(), std::move(contrat), std::nullopt}));
}

void ImmoContratsPage::openSheet(const ContratLocation& contrat) {
    runInBackground([](Navigator& nav, ImmoContratSheetScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<ImmoContratSheetScreen>(std::move(args));
        co_await opening;
    }(nav_, ImmoContratSheetScreen::Args{state_->shop(), contrat}));
}

// Returns the opened dialog, or null when the user may not terminate or the lease is not running:
// an expired lease, for instance, opens nothing.
FormDialog* ImmoContratsPage::askResilier(const ContratLocation& contrat) {
    if (!state_->canResilier() || contrat.statut != StatutContrat::actif) return nullptr;
    auto* dialog = new FormDialog(window(), 460, 0.9);
    dialog->setObjectName(QStringLiteral("immoResilierDialog"));
    QVBoxLayout* l = dialog->cardLayout();
    const int pad = Theme::tokens().spacing.x4;
    l->setContentsMargins(pad, pad, pad, pad);
    l->setSpacing(Theme::tokens().spacing.l);
    QWidget* card = dialog->card();
    l->addWidget(HeadingKit::label(T("immo_resilier_contrat"), HeadingKit::heading(Theme::tokens().type.title), card));
    QLabel* line = HeadingKit::label(ImmoContratsState::resiliationLine(contrat), HeadingKit::body(Theme::darkText, 14), card);
    line->setWordWrap(true);
    // The line is built from the lease's data; plain text keeps Qt from reading anything in it as
    // markup.
    line->setTextFormat(Qt::PlainText);
    l->addWidget(line);
    auto* motif = new QPlainTextEdit;
    motif->setObjectName(QStringLiteral("immoResilierMotif"));
    Theme::setLook(motif, "module");
    motif->setTabChangesFocus(true);
    // Room for two lines of text plus 28 pixels: a line spacing of 17 gives a height of 62.
    motif->setFixedHeight(2 * motif->fontMetrics().lineSpacing() + 28);
    l->addWidget(new FieldBox(T("immo_motif_optionnel"), motif, FieldBox::Look::Module, card));
    QLabel* note = HeadingKit::label(T("immo_resiliation_note"),
                                     HeadingKit::body(Theme::slate, 13), card);
    note->setWordWrap(true);
    l->addWidget(note);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(Theme::tokens().spacing.base);
    QPointer<FormDialog> self(dialog);
    QPushButton* cancel = icpButton(T("immo_annuler"), QStringLiteral("immoResilierCancel"), "sheetCancel");
    connect(cancel, &QPushButton::clicked, dialog, [self] {
        if (self) self->close();
    });
    actions->addWidget(cancel, 1);
    QPushButton* confirm = icpButton(T("immo_resilier"), QStringLiteral("immoResilierConfirm"), "danger");
    // The dialog is built on the window, not on the page, so the page may be gone by the time the
    // button is clicked.
    QPointer<ImmoContratsPage> page(this);
    // The lease is captured by value, since the caller's reference does not last until the click.
    // The reason is read before the dialog closes, because its field belongs to the dialog.
    connect(confirm, &QPushButton::clicked, dialog, [self, page, motif, contrat] {
        const QString text = motif->toPlainText();
        if (self) self->close(true);
        if (page) page->resilier(contrat, text);
    });
    actions->addWidget(confirm, 1);
    l->addLayout(actions);
    dialog->open();
    return dialog;
}

// Checks the right again, as it may have changed while the dialog was open. The state answers with
// an empty string on success and otherwise with the reason to show.
void ImmoContratsPage::resilier(const ContratLocation& contrat, const QString& motif) {
    if (!state_->canResilier()) return;
    QPointer<ImmoContratsPage> self(this);
    runInBackground([](QPointer<ImmoContratsPage> page, ToastCenter& toasts, ContratLocation c, QString m) -> QCoro::Task<void> {
        MakeForm::waitWidget(true);
        // The page is touched only before the wait; afterwards the coroutine uses just the toasts,
        // so the page may close meanwhile.
        auto ending = page->state_->resilier(std::move(c), std::move(m));
        const QString why = co_await ending;
        MakeForm::waitWidget(false);
        if (!why.isEmpty()) {
            MakeForm::errorMessage(toasts, why, T("error"));
            co_return;
        }
        MakeForm::successMessage(toasts, T("immo_contrat_resilie_ok"), T("immo_contrat"));
    }(self, sources_.toasts, contrat, motif));
}

void ImmoContratsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // builtMobile_ is empty until the first build, so an earlier resize rebuilds nothing. Going
    // from phone to desktop width rebuilds the list once; a resize that stays on one side only
    // moves the button.
    if (builtMobile_ && *builtMobile_ != mobile()) buildContent();
    if (fab_) {
        ModulePageUi::placeFab(fab_);
        ModulePageUi::raiseFloating(fab_);
    }
}

void ImmoContratsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first build ran in the constructor, before the page was shown in its window, so the
    // width class is compared again here.
    if (builtMobile_ && *builtMobile_ != mobile()) buildContent();
    if (fab_) {
        ModulePageUi::placeFab(fab_);
        ModulePageUi::raiseFloating(fab_);
    }
}

// The factory keeps its own copy of the sources and hands one to each page it creates; the objects
// they refer to must outlive the registration.
void registerImmoContratScreens(ImmoUiSources sources) {
    registerImmoContratFormScreen(sources);
    RoutePages<ImmoContratsPageArgs>::add([sources](const ImmoContratsPageArgs& args, Navigator& nav) -> QWidget* {
        return new ImmoContratsPage(sources, args.shop, nav);
    });
}
