/*
 * Shows a company's employees with their counts, filters and list, and leads to the details, the
 * form, the deletion and the export. The widgets only call EmployesPageState, and its signals
 * rebuild the part concerned: the counts, the list area or the detail pane. The list area has
 * three shapes: a table, cards alone on a phone, or cards beside a detail pane. The built values
 * record what was last built, so a resize or a filter change rebuilds only on a difference. pane_
 * is set in the third shape alone, and decides whether a tap fills the pane or opens a sheet.
 */
#include "hr/ui/employes_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "hr/employer_form_screen.h"
#include "hr/employer_sheet_state.h"
#include "hr/employes_page_state.h"
#include "hr/ui/employer_detail_view.h"
#include "hr/ui/employes_card_delegate.h"
#include "hr/ui/employes_table_delegate.h"
#include "hr/ui/rh_missing_entreprise_banner.h"
#include "hr/ui/statut_tone.h"
#include "shell/ui/desktop_bottom_bar.h"
#include "shell/ui/module_page_frame.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/message_box_ask.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString epTr(const QString& key) { return AppTranslations::tr(key); }

// This is the order of the filter's entries, after the one for all statuses.
const QList<EmployerStatus> kEpStatuses{EmployerStatus::actif, EmployerStatus::inactif, EmployerStatus::conge, EmployerStatus::suspendu};

// One live count: its icon and title, the number below, a small spinner until it comes.
QWidget* epCountCard(const QString& icon, const QString& title, std::optional<qint64> value, const QColor& color, bool phone) {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("employesCount"));
    card->setBorderColor(Theme::alpha(color, 0.35));
    if (phone) card->setFixedWidth(160);
    auto* v = new QVBoxLayout(card);
    // The card draws its shadow inside its own rectangle, so the shadow's margins are added to the
    // padding to keep the content clear of it.
    v->setContentsMargins(Card::shadowMargins() + QMargins(12, 8, 12, 8));
    v->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(Icons::label(icon, color, 18, card));
    auto* t = new QLabel(title, card);
    t->setFont(Theme::font(12, 600));
    t->setWordWrap(true);
    Theme::setTone(t, Theme::Tone::slate);
    head->addWidget(t, 1);
    v->addLayout(head);
    // A count that has not come yet shows an ellipsis, so it cannot be taken for a real 0.
    auto* l = new QLabel(value ? QString::number(*value) : QStringLiteral("…"), card);
    l->setObjectName(QStringLiteral("countValue"));
    l->setFont(Theme::font(18, 800));
    Theme::setTone(l, Theme::toneOf(color));
    v->addWidget(l);
    return card;
}
}  // namespace

EmployesPage::EmployesPage(HrUiSources sources, Boutique shop, Navigator& nav, QWidget* parent)
    : QWidget(parent), sources_(sources), nav_(nav) {
    setObjectName(QStringLiteral("EmployesPage"));
    // Made first, as everything below reads it. The shop is moved into it, so from here on it must
    // be read through state_->shop().
    state_ = new EmployesPageState(EmployesPageSources{sources.hr, sources.store, sources.listen, statutTone, Theme::brand}, std::move(shop), this);
    content_ = new QWidget;
    auto* body = new QVBoxLayout(content_);
    body->setContentsMargins(12, 8, 12, 0);
    body->setSpacing(8);
    if (!state_->shop().entreprise.value(QStringLiteral("id")).isString()) body->addWidget(new RhMissingEntrepriseBanner(content_));

    statusBox_ = new QComboBox;
    statusBox_->setObjectName(QStringLiteral("employesStatusFilter"));
    Theme::setLook(statusBox_, "module");
    statusBox_->addItem(epTr(QStringLiteral("all_statuses")));
    for (EmployerStatus s : kEpStatuses) statusBox_->addItem(epTr(EmployerStatuses::labelKey(s)), EmployerStatuses::name(s));
    // The first entry carries no data and stands for no filter. The others carry the status name:
    // index 3 is conge, after actif and inactif.
    connect(statusBox_, &QComboBox::activated, this, [this](int i) {
        state_->setStatusFilter(i <= 0 ? std::nullopt : EmployerStatuses::fromName(statusBox_->itemData(i).toString()));
    });
    auto* filter = new QWidget;
    auto* fl = new QVBoxLayout(filter);
    fl->setContentsMargins(0, 0, 0, 0);
    auto* filterLabel = new QLabel(epTr(QStringLiteral("filter_by_status")), filter);
    Theme::setLook(filterLabel, "fieldLabel");
    fl->addWidget(filterLabel);
    fl->addWidget(statusBox_);
    // The panel makes the search field and hands it back through the last argument, so search_ is
    // usable only from here on.
    body->addWidget(ModulePageUi::filterPanel(filter, [this](const QString& t) { state_->setSearchText(t); },
                                              epTr(QStringLiteral("search_employee")), &search_));
    search_->setObjectName(QStringLiteral("employesSearch"));
    // Both hosts stay empty until buildStats() and buildContent() fill them, and are emptied and
    // filled again at each rebuild.
    statsHost_ = new QVBoxLayout;
    statsHost_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(statsHost_);
    listHost_ = new QVBoxLayout;
    listHost_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(listHost_, 1);

    ModulePageSetup setup;
    setup.title = epTr(QStringLiteral("employees"));
    setup.shop = state_->shop();
    frame_ = new ModulePageFrame(nav, setup, content_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    // Without the right to edit, neither the export nor the add button is made. That is why the
    // resize and show handlers test fab_ first.
    if (state_->canEdit()) {
        frame_->addBarAction(QStringLiteral("picture_as_pdf"), QStringLiteral("employesExport"), epTr(QStringLiteral("export_list")),
                             [this] { exportList(); });
        fab_ = ModulePageUi::fab(epTr(QStringLiteral("add_employee_btn")), [this] { openForm(); }, QStringLiteral("person_add"));
        fab_->setParent(this);
        fab_->setObjectName(QStringLiteral("employesAdd"));
    }
    // Has to exist before the first buildContent(), which sets its icon and its visibility.
    toggle_ = frame_->addBarAction(QStringLiteral("view_list"), QStringLiteral("employesLayout"), QString(), [this] { state_->toggleLayout(); });

    connect(state_, &EmployesPageState::countsChanged, this, &EmployesPage::buildStats);
    connect(state_, &EmployesPageState::layoutChanged, this, &EmployesPage::buildContent);
    connect(state_, &EmployesPageState::selectionChanged, this, &EmployesPage::showDetail);
    connect(state_, &EmployesPageState::filtersChanged, this, [this] {
        if (!state_->filtersSet()) {
            // Not blocked: the field's own clear icon follows its text signal (the state
            // ignores an unchanged search).
            search_->clear();
            // setCurrentIndex does not emit activated, so putting the box back does not call the
            // state again.
            statusBox_->setCurrentIndex(0);
        }
        // The empty view offers either clearing the filters or adding an employee, so it is
        // rebuilt when filtering starts or ends. Typing "a" rebuilds once; going on to "ab"
        // rebuilds nothing, and the model alone updates the rows.
        if (state_->filtersSet() != builtFiltered_) buildContent();
    });
    // The signals report later changes only, so the first build is done by hand.
    buildStats();
    buildContent();
}

EmployesPage::~EmployesPage() = default;

bool EmployesPage::mobile() const { return ListPageViews::windowIsMobile(this); }

// Replaces the whole strip, since both the values and the card widths may have changed.
void EmployesPage::buildStats() {
    clearLayout(statsHost_);
    const bool phone = mobile();
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    static const QStringList icons{QStringLiteral("people"), QStringLiteral("check_circle"), QStringLiteral("cancel"),
                                   QStringLiteral("event")};
    static const QList<QColor> colors{QColor(0x3B, 0x82, 0xF6), QColor(0x10, 0xB9, 0x81), QColor(0xEF, 0x44, 0x44),
                                      QColor(0xF5, 0x9E, 0x0B)};
    // Icons and colours are matched to the counts by position, and there are four of each: a fifth
    // count would need its own entry in both lists. On a phone the cards keep their fixed width,
    // elsewhere they share the row equally.
    for (size_t i = 0; i < state_->counts().size(); ++i) {
        const EmployesPageState::Count& c = state_->counts()[i];
        h->addWidget(epCountCard(icons[int(i)], epTr(c.titleKey), c.value, colors[int(i)], phone), phone ? 0 : 1);
    }
    statsHost_->addWidget(ModulePageUi::figureStrip(row, phone, QStringLiteral("employesCounts")));
}

// Active filters come first, even for a user who may add employees, because they may be the reason
// nothing shows. Without filters and without the right to edit, the view has no button.
QWidget* EmployesPage::emptyState() {
    QWidget* action = nullptr;
    if (state_->filtersSet()) {
        auto* clear = new QPushButton(epTr(QStringLiteral("clear_filters")));
        clear->setObjectName(QStringLiteral("employesClearFilters"));
        clear->setFlat(true);
        Theme::setLook(clear, "textButton");
        connect(clear, &QPushButton::clicked, this, [this] { state_->clearFilters(); });
        action = clear;
    } else if (state_->canEdit()) {
        auto* add = new QPushButton(Icons::icon(QStringLiteral("add"), Theme::onBrand, 20), epTr(QStringLiteral("add_employee_title")));
        add->setObjectName(QStringLiteral("employesEmptyAdd"));
        Theme::setLook(add, "primary");
        connect(add, &QPushButton::clicked, this, [this] { openForm(); });
        action = add;
    }
    return ModulePageUi::emptyState(QStringLiteral("person"), epTr(QStringLiteral("no_employee_found")), action);
}

void EmployesPage::buildContent() {
    const bool phone = mobile();
    const bool table = state_->showTable(phone);
    // Recorded before building: resizeEvent() and the filter handler compare against these to
    // decide whether a rebuild is due.
    builtMobile_ = phone;
    builtTable_ = table;
    builtFiltered_ = state_->filtersSet();
    clearLayout(listHost_);
    // The old pane went with the cleared layout. Null keeps showDetail() away from it until a new
    // one is made.
    pane_ = nullptr;
    toggle_->setVisible(!phone);
    // The icon shows the layout a press leads to, not the current one.
    toggle_->setIcon(Icons::icon(table ? QStringLiteral("view_module") : QStringLiteral("view_list"), Theme::onBrand, 22));
    ListStateTexts texts;
    texts.emptyIcon = QStringLiteral("person");
    texts.emptyTitle = epTr(QStringLiteral("no_employee_found"));
    if (table) {
        const bool actions = state_->canEdit();
        QList<QWidget*> header;
        const QStringList keys = EmployesTableDelegate::headerKeys(actions);
        const QList<int> flexes = EmployesTableDelegate::flexes(actions);
        const QList<Qt::Alignment> aligns{Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignHCenter};
        // Keys, flexes and alignments are read by the same index, so the three lists must keep the
        // same column order. A new column needs an entry in each.
        for (int i = 0; i < keys.size(); ++i) header << PosTableUi::headerCell(epTr(keys[i]), flexes[i], aligns[i]);
        QListView* rows = ListPageViews::plainList(QStringLiteral("employesTable"));
        // The view does not take ownership of its delegate, so the delegate is made its child to
        // be destroyed with it.
        auto* delegate = new EmployesTableDelegate(*state_, &sources_.images, rows);
        rows->setItemDelegate(delegate);
        rows->setModel(state_->list());
        // Without tracking, a widget gets move events only while a button is held, and the
        // delegate could not follow a hovering pointer.
        rows->setMouseTracking(true);
        connect(delegate, &EmployesTableDelegate::tapped, this, &EmployesPage::tapRow);
        // The row is looked up at the time of the tap, and one without an employee is ignored.
        // Anything that is not edit leads to the deletion, so a further button in the delegate
        // needs its own branch here.
        connect(delegate, &EmployesTableDelegate::buttonTapped, this, [this](int row, EmployesTableDelegate::Button b) {
            const std::optional<Employer> e = state_->employerAt(row);
            if (!e) return;
            if (b == EmployesTableDelegate::Button::edit) openForm(*e);
            else confirmDelete(*e);
        });
        QScrollArea* card = ListPageViews::tableCard(QStringLiteral("employesTableCard"), EmployesTableDelegate::minimumWidth,
                                                     PosTableUi::headerBar(header), rows);
        auto* status = new ModelStatusView(state_->list(), card, [this] { return emptyState(); }, texts);
        status->setObjectName(QStringLiteral("employesListStatus"));
        listArea_ = status;
        listHost_->addWidget(status, 1);
        // The table has no pane beside it: pane_ stays null and a tap opens the sheet.
        return;
    }
    // The empty view is built here once, with the button that fits the filters at this moment.
    // That is why the page rebuilds when filtering starts or ends.
    QWidget* cards = ModulePageUi::modelList(state_->list(), texts, [this](int row) { tapRow(row); }, emptyState(),
                                             new EmployesCardDelegate(&sources_.images));
    cards->setObjectName(QStringLiteral("employesCards"));
    listArea_ = cards;
    if (phone) {
        listHost_->addWidget(cards, 1);
        return;
    }
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    // Two parts for the cards against four for the pane: of 1200 px left after the spacing, about
    // 400 and 800.
    h->addWidget(cards, 2);
    auto* pane = new Card(row);
    pane->setObjectName(QStringLiteral("employesDetailPane"));
    auto* pl = new QVBoxLayout(pane);
    pl->setContentsMargins(Card::shadowMargins());
    h->addWidget(pane, 4);
    pane_ = pane;
    listHost_->addWidget(row, 1);
    // A rebuild does not change the selection, so no signal would fill the new pane.
    showDetail();
}

// Does nothing in the shapes without a pane, although selectionChanged still arrives there.
void EmployesPage::showDetail() {
    if (!pane_) return;
    clearLayout(pane_->layout());
    const std::optional<Employer>& e = state_->selected();
    if (!e) {
        QWidget* empty = ModulePageUi::emptyState(QStringLiteral("person"), epTr(QStringLiteral("select_employee_to_view_payslips")));
        pane_->layout()->addWidget(empty);
        return;
    }
    pane_->layout()->addWidget(detailView(*e, true));
}

// Builds a view with a sheet state of its own for one employee. An action the user has no right to
// stays empty, and the view then leaves its button out. The actions keep a copy of the employee,
// so they still work after the list has changed. The view is made without a parent: the caller has
// to place it.
EmployerDetailView* EmployesPage::detailView(const Employer& employee, bool profileHeader) {
    EmployerDetailView::Actions actions;
    if (state_->canEdit()) actions.edit = [this, employee] { openForm(employee); };
    if (state_->canDelete()) actions.remove = [this, employee] { confirmDelete(employee); };
    auto sheet = std::make_shared<EmployerSheetState>(EmployerSheetSources{sources_.hr, sources_.http, statutTone}, nav_,
                                                      state_->shop(), employee);
    return new EmployerDetailView(std::move(sheet), state_->statusColor(employee.status), &sources_.images, sources_.toasts,
                                  actions, profileHeader);
}

void EmployesPage::tapRow(int row) {
    const std::optional<Employer> e = state_->employerAt(row);
    if (!e) return;
    // Selecting comes first in every shape. With a pane, the selection signal fills it and nothing
    // more is needed. Without one, the choice is still remembered, and shows up if the window
    // later grows into the pane layout.
    state_->select(*e);
    if (pane_) return;
    // The sheet's header names the employee: the content goes without its own.
    EmployerDetailView* detail = detailView(*e, false);
    ModulePageUi::showSheet(detail, this, QStringLiteral("person"), detail->state().posteOrDash(), e->nom);
}

// No employee means a new one. The right is checked here as well, so every way in goes through the
// same test.
void EmployesPage::openForm(std::optional<Employer> employee) {
    if (!state_->canEdit()) return;
    // Navigator and arguments are parameters, so they are kept in the coroutine's frame. The page
    // is not used after the wait and needs no guard.
    runInBackground([](Navigator& nav, EmployerFormScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<EmployerFormScreen>(std::move(args));
        co_await opening;
    }(nav_, EmployerFormScreen::Args{state_->shop(), std::move(employee)}));
}

void EmployesPage::confirmDelete(const Employer& employee) {
    if (!state_->canDelete()) return;
    QPointer<EmployesPage> self(this);
    // The employee is taken by value: the caller's reference may be gone by the time the question
    // is answered.
    runInBackground([](QPointer<EmployesPage> page, Employer e) -> QCoro::Task<void> {
        auto asking = MessageBox::ask(epTr(QStringLiteral("delete_employee_confirm")), epTr(QStringLiteral("confirmation")), page);
        const bool yes = co_await asking;
        // The page may have been closed while the question was open, and the state goes with it.
        if (yes && page) page->state_->remove(e);
    }(self, employee));
}

void EmployesPage::exportList() {
    QPointer<EmployesPage> self(this);
    runInBackground([](QPointer<EmployesPage> page) -> QCoro::Task<void> {
        // Fetched before the wait, because the page may no longer exist when the export ends.
        ToastCenter& toasts = page->sources_.toasts;
        auto exporting = page->state_->exportList();
        const QString why = co_await exporting;
        // An empty text means there is nothing to report. Otherwise it is the reason to show.
        if (!why.isEmpty()) MakeForm::errorMessage(toasts, why, epTr(QStringLiteral("error")));
    }(self));
}

void EmployesPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The add button floats over the page outside any layout, so it is placed and raised again at
    // each resize.
    if (fab_) {
        ModulePageUi::placeFabAboveBar(fab_, frame_->bottomBar(), mobile());
        ModulePageUi::raiseFloating(fab_);
    }
    // Only crossing the phone limit or a change between table and cards rebuilds. Other resizes
    // are left to the layouts, which keeps the scroll position. The counts are rebuilt too, as
    // their card widths depend on the phone shape.
    if (mobile() != builtMobile_ || state_->showTable(mobile()) != builtTable_) {
        buildStats();
        buildContent();
    }
}

// Places the add button again on showing, as the bar and the window size it is measured against
// may have changed since the last resize.
void EmployesPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (fab_) {
        ModulePageUi::placeFabAboveBar(fab_, frame_->bottomBar(), mobile());
        ModulePageUi::raiseFloating(fab_);
    }
}
