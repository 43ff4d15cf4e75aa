/*
 * Shows one customer's account: balance, totals, a searchable and filterable list of movements,
 * and the forms to deposit or withdraw. The state object holds the data. Its changed signal runs
 * update(), which refills the registered holders and sets the chips, the search text and the stack
 * pages, while clicks and typing go back to the state as calls. resizeEvent() chooses the compact
 * or the wide layout from the page's own size, and build() replaces the whole body when that
 * choice changes. Nothing is laid out before the first resize, and update() returns early until
 * then.
 */
#include "customers/ui/client_compte_page.h"

#include "customers/client_compte_page_state.h"
#include "customers/ui/compte_mouvement_form.h"
#include "customers/ui/mouvement_tile_delegate.h"
#include "documents/ui/receipt_sheets.h"
#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "shell/ui/module_page_frame.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/chip.h"
#include "ui/form_dialog.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Handed to the page frame as its tab index.
constexpr int kCustomersTab = 3;
constexpr int kLeftColumn = 360;
constexpr int kDialogWidth = 520;
constexpr double kFormHeight = 0.92;
// Functions rather than namespace constants: the colour is read at each call, so it does not
// depend on the order in which static objects of different source files are initialised.
const QColor& depositColor() { return Theme::successGreen; }
const QColor& withdrawalColor() { return Theme::errorRed; }

// A holder whose content is built again at each change of the state.
struct Refill {
    // Must carry a QVBoxLayout, because run() casts the layout without checking. The holder itself
    // stays in place for the life of the layout; only what is inside it is replaced.
    QWidget* holder;
    std::function<void(QVBoxLayout*)> fill;
    void run() const {
        auto* l = static_cast<QVBoxLayout*>(holder->layout());
        // takeAt(0) moves the remaining items up, so the loop ends when the layout is empty.
        // Stretches come out as items without a widget, hence the test below.
        while (QLayoutItem* item = l->takeAt(0)) {
            // Hidden at once: a deferred delete waits for the event loop to come back.
            if (QWidget* w = item->widget()) {
                w->hide();
                // Deferred because a refill can be set off by a button inside the holder: the
                // clear-filters button changes the state from its own clicked signal, and deleting
                // it at once would destroy the sender while it is still emitting.
                w->deleteLater();
            }
            // Deleting the layout item does not delete its widget, so both are needed.
            delete item;
        }
        fill(l);
    }
};

// Makes the empty widget a Refill works on: it already has the vertical layout that run() expects,
// without margins, so the refilled rows line up with their surroundings.
QWidget* holder(QWidget* parent = nullptr) {
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(Theme::tokens().spacing.s);
    return w;
}

// Returns a card and, through layoutOut, the layout to fill. The card's shadow is drawn inside the
// widget's own rectangle, so its margins are added to the 16 and 14 pixels of padding; content set
// closer would run into the shadow.
Card* padded(QVBoxLayout** layoutOut) {
    auto* card = CheckoutUiTheme::card();
    auto* l = new QVBoxLayout(card);
    const QMargins m = Card::shadowMargins();
    l->setContentsMargins(m.left() + 16, m.top() + 14, m.right() + 16, m.bottom() + 14);
    l->setSpacing(Theme::tokens().spacing.s);
    *layoutOut = l;
    return card;
}

// A label and its value on one line; the value in green when highlighted.
QWidget* figureRow(const QString& label, const QString& value, bool highlighted, const QString& name) {
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 4, 0, 4);
    auto* k = HeadingKit::label(label, CheckoutUiTheme::subtitle(14), row);
    auto* v = HeadingKit::label(value, CheckoutUiTheme::title(15, highlighted ? Theme::successGreen : Theme::darkText), row);
    // The value label gets a name derived from the row's, so it can be found apart from it: the
    // row "depositsTotal" holds "depositsTotalValue".
    v->setObjectName(name + QStringLiteral("Value"));
    l->addWidget(k, 1);
    l->addWidget(v, 0, Qt::AlignRight);
    return row;
}

// With scrolls false the view only loses its vertical bar; it does not grow by itself, so the
// caller must give it a height that fits its rows, as update() does for the recent list.
QListView* tileList(QAbstractItemModel* model, QWidget* parent, bool scrolls) {
    auto* view = new QListView(parent);
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, a widget gets mouse moves only while a button is held down.
    view->setMouseTracking(true);
    view->viewport()->setAutoFillBackground(false);
    Theme::setLook(view, "clear");
    // A view does not take ownership of its delegate, so the view is made its parent and the
    // delegate goes away with it.
    view->setItemDelegate(new MouvementTileDelegate(view));
    // The model is not owned by the view either. It comes from the page's state, so a rebuilt
    // layout can attach a new view to the same rows.
    view->setModel(model);
    if (!scrolls) view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return view;
}

// The receipt options of a movement, until they close; nothing without a page to show them on.
QCoro::Task<void> receiptOptions(std::optional<PrintSources> sources, ToastCenter& toasts, Boutique shop, MouvementCompteClient m,
                                 QPointer<QWidget> host) {
    // Everything but the toasts arrives by value and is kept in the coroutine's frame, so it is
    // still valid after the wait below. The toast centre is held by reference and must outlive the
    // task. The host is a QPointer, so a page already destroyed reads as null here.
    if (!sources || !host) co_return;
    QPointer<CompteClientRecuSheet> sheet = CompteClientRecuService::showOptions(*sources, toasts, shop, m, host);
    // The sheet is tracked because it may be gone, or never have been made, by the time it is
    // awaited.
    if (sheet) co_await sheet->result();
}

}  // namespace

// The refills of the layout shown, rebuilt from the state at each change.
class ClientCompteRefills : public QObject {
public:
    using QObject::QObject;
    // One entry per holder of the current layout. build() empties the list before the next layout
    // registers its own.
    std::vector<Refill> refills;
    // Each chip with the filter it stands for, so that update() can mark the one matching the
    // state.
    std::vector<std::pair<Chip*, MouvementFilter>> chips;
    QStackedWidget* listStack = nullptr;
    QStackedWidget* recentStack = nullptr;
    QWidget* seeAll = nullptr;
    Spinner* busy = nullptr;
};

ClientComptePage::ClientComptePage(CashDevice device, PrintSources sources, ToastCenter& toasts, ClientCompteArgs args, Navigator& nav,
                                   QWidget* parent)
    : QWidget(parent), nav_(nav), toasts_(toasts), sources_(std::move(sources)) {
    setObjectName(QStringLiteral("ClientComptePage"));
    QPointer<ClientComptePage> self(this);
    // A plain function that returns a task, not a coroutine itself: its captures are read only
    // during the call, and what must last is passed on to receiptOptions(). Once the page is gone
    // it passes no sources and no host, and the task ends at once.
    auto showReceipt = [self, &toasts](Boutique shop, MouvementCompteClient m) -> QCoro::Task<void> {
        if (!self) return receiptOptions(std::nullopt, toasts, std::move(shop), std::move(m), nullptr);
        return receiptOptions(self->sources_, toasts, std::move(shop), std::move(m), QPointer<QWidget>(self.data()));
    };
    // Created before the frame, since the frame's title and shop are read from it. The page is its
    // parent, so it lasts through every change of layout.
    state_ = new ClientComptePageState(std::move(device), args.boutique, args.client, args.onUpdated, showReceipt, this);
    content_ = new QWidget;
    auto* cl = new QVBoxLayout(content_);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);

    ModulePageSetup setup;
    setup.title = state_->client().nom;
    setup.shop = state_->shop();
    setup.tabIndex = kCustomersTab;
    frame_ = new ModulePageFrame(nav, setup, content_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    auto* refills = new ClientCompteRefills(this);
    // The name is how the build methods and update() find this object through findChild(). The
    // class declares no Q_OBJECT, so its type alone would not tell it from other children; no
    // other child of the page may use the name.
    refills->setObjectName(QStringLiteral("refills"));
    refills->busy = new Spinner(18, 2, Theme::brand);
    frame_->addBarWidget(refills->busy);
    refresh_ = frame_->addBarAction(QStringLiteral("refresh"), QStringLiteral("refreshAccount"), T("refresh"),
                                    [this] { state_->refresh(); });
    // The same loop makes both buttons, deposit first. The kind is captured by value because the
    // loop variable is gone when a click arrives.
    for (TypeMouvementCompteClient kind : {TypeMouvementCompteClient::depot, TypeMouvementCompteClient::retrait}) {
        auto* b = new QPushButton(AppTranslations::tr(CompteMouvementForm::titleKey(kind)));
        b->setObjectName(kind == TypeMouvementCompteClient::depot ? QStringLiteral("barDeposit") : QStringLiteral("barWithdrawal"));
        Theme::setLook(b, kind == TypeMouvementCompteClient::depot ? "primary" : "danger");
        connect(b, &QPushButton::clicked, this, [this, kind] { openForm(kind); });
        frame_->addBarWidget(b);
        // Shown by the wide layout only; visible before it, they would widen a phone's window.
        b->setVisible(false);
        // Kept so that build() can show them in the wide layout and hide them in the compact one,
        // where the floating button leads to the same forms.
        barButtons_ << b;
    }
    // The content changes size on its own account as well as with the page, which resizeEvent()
    // alone would not see; eventFilter() watches it for the floating button.
    content_->installEventFilter(this);
    connect(state_, &ClientComptePageState::changed, this, &ClientComptePage::update);
    connect(state_, &ClientComptePageState::toast, this, [this](bool success, const QString& message, const QString& title) {
        if (success) MakeForm::successMessage(toasts_, message, title);
        else MakeForm::errorMessage(toasts_, message, title);
    });
    // The lambda uses nothing of the page; passing this as context ends the connection when the
    // page is destroyed.
    connect(state_, &ClientComptePageState::waitChanged, this, [](bool shown) { MakeForm::waitWidget(shown); });
    // The state asks for the form to be closed by signal and need not know whether it is a sheet
    // or a dialog. Without an open form the signal has no effect.
    connect(state_, &ClientComptePageState::closeForm, this, [this] {
        if (form_) form_->close();
    });
}

ClientComptePage::~ClientComptePage() = default;

// The layout is rebuilt only on the first resize or when the size crosses between phone and
// desktop. For example, a resize from one desktop size to another finds compact equal to compact_
// and returns, so the widgets and their scroll positions are kept.
void ClientComptePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool compact = isMobile(ScreenMetrics{QSizeF(event->size()), 1.0});
    if (built_ && compact == compact_) {
        if (fab_) ModulePageUi::placeFab(fab_);
        return;
    }
    compact_ = compact;
    build();
}

bool ClientComptePage::eventFilter(QObject* watched, QEvent* event) {
    // The action button keeps to the content's corner whatever its size.
    if (watched == content_ && event->type() == QEvent::Resize && fab_) ModulePageUi::placeFab(fab_);
    return QWidget::eventFilter(watched, event);
}

void ClientComptePage::build() {
    // Read before tabBar_ is cleared below, so that the tab the user was on survives the change of
    // layout. The first build starts on the summary, tab 0.
    const int tab = built_ ? currentTab() : 0;
    built_ = true;
    auto* refills = findChild<ClientCompteRefills*>(QStringLiteral("refills"));
    // The fills hold pointers to widgets inside the old body. They must go before the new layout
    // registers its own, or update() would later run them on deleted holders.
    refills->refills.clear();
    refills->chips.clear();
    if (body_) {
        // Hidden at once and deleted later: a hidden widget takes no room in the content's layout,
        // so the old and new bodies do not share the space until the event loop deletes the old
        // one.
        body_->hide();
        body_->deleteLater();
    }
    // The floating button is a child of the content and not of the body, so deleting the body does
    // not remove it.
    if (fab_) {
        fab_->hide();
        fab_->deleteLater();
    }
    // The wide layout makes no floating button, and the null pointer keeps later resizes from
    // placing a deleted one. The tab pointers are set again by tabs().
    fab_ = nullptr;
    tabBar_ = nullptr;
    tabStack_ = nullptr;
    body_ = compact_ ? buildCompact() : buildWide();
    content_->layout()->addWidget(body_);
    for (QPushButton* b : barButtons_) b->setVisible(!compact_);
    // A new tab bar starts at 0. With tab at 1, this emits currentChanged, which moves the page
    // stack along with it.
    showTab(tab);
    // The layouts only register their holders; this first run puts the figures in, picks the stack
    // pages and marks the chips.
    update();
}

// Used by both layouts. The title and the deposit button are made once, while the figures between
// them sit in a holder that is refilled at each change.
QWidget* ClientComptePage::balanceCard() {
    auto* refills = findChild<ClientCompteRefills*>(QStringLiteral("refills"));
    QVBoxLayout* l = nullptr;
    Card* card = padded(&l);
    card->setObjectName(QStringLiteral("balanceCard"));
    card->setFill(Theme::alpha(Theme::brand, 0.06));
    card->setBorderColor(Theme::alpha(Theme::brand, 0.25));
    l->addWidget(HeadingKit::label(T("compte_client_balance"), CheckoutUiTheme::subtitle(13), card));
    QWidget* figures = holder(card);
    l->addWidget(figures);
    refills->refills.push_back({figures, [this](QVBoxLayout* fl) {
                                    auto* v = HeadingKit::label(state_->money(state_->balance()),
                                                                CheckoutUiTheme::title(26, Theme::brandDark));
                                    v->setObjectName(QStringLiteral("balanceValue"));
                                    fl->addWidget(v);
                                    // Only the phone shows the count here; the wide layout has it
                                    // as a card of its own in the summary tab.
                                    if (compact_) {
                                        auto* count = HeadingKit::label(QString::number(state_->movementCount()) + QLatin1Char(' ') +
                                                                            T("compte_client_movements").toLower(),
                                                                        CheckoutUiTheme::subtitle(13));
                                        count->setObjectName(QStringLiteral("movementCount"));
                                        fl->addWidget(count);
                                    }
                                }});
    auto* deposit = PrimaryButton::make(T("compte_client_deposit"), [this] { openForm(TypeMouvementCompteClient::depot); });
    deposit->setObjectName(QStringLiteral("cardDeposit"));
    l->addWidget(deposit);
    return card;
}

QWidget* ClientComptePage::movementsTab() {
    auto* refills = findChild<ClientCompteRefills*>(QStringLiteral("refills"));
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("movementsTab"));
    auto* l = new QVBoxLayout(tab);
    const int pad = Theme::tokens().spacing.m;
    l->setContentsMargins(pad, pad, pad, 0);
    l->setSpacing(Theme::tokens().spacing.s);

    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("movementSearch"));
    // Set before textChanged is connected, so that restoring the text after a rebuild does not
    // send it back to the state as a new search.
    search_->setText(state_->search());
    search_->setClearButtonEnabled(false);
    auto* searchRow = new QWidget;
    auto* sl = new QHBoxLayout(searchRow);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(HeadingKit::fieldDecoration(search_, QStringLiteral("search"), QString(), T("compte_client_search_hint")), 1);
    auto* clear = new QToolButton;
    clear->setObjectName(QStringLiteral("clearSearch"));
    clear->setIcon(Icons::icon(QStringLiteral("clear"), Theme::slate, 20));
    clear->setToolTip(T("compte_client_clear_filters"));
    clear->setAutoRaise(true);
    clear->setVisible(!state_->search().isEmpty());
    sl->addWidget(clear);
    l->addWidget(searchRow);
    // A local copy for the lambda below: search_ points to a new field after a rebuild, whereas
    // this button must clear the field beside it.
    QLineEdit* edit = search_;
    connect(search_, &QLineEdit::textChanged, this, [this, clear](const QString& text) {
        clear->setVisible(!text.isEmpty());
        // The counterpart of the test in update(): each side writes to the other only on a
        // difference, so typing "ab" sets the state once and the change that comes back does not
        // start a loop.
        if (text != state_->search()) state_->setSearch(text);
    });
    // Clearing the field is enough: textChanged then hides this button and passes the empty search
    // to the state.
    connect(clear, &QToolButton::clicked, this, [edit] { edit->clear(); });

    QList<QWidget*> chips;
    const std::pair<const char*, MouvementFilter> kinds[] = {{"compte_client_filter_all", MouvementFilter::all},
                                                             {"compte_client_deposit", MouvementFilter::depot},
                                                             {"compte_client_withdrawal", MouvementFilter::retrait}};
    for (const auto& [key, filter] : kinds) {
        // The filter is copied into f because a structured binding cannot be captured directly by
        // a lambda before C++20.
        Chip* chip = ModulePageUi::filterChip(T(key), [this, f = filter] { state_->setFilter(f); }, state_->filter() == filter);
        chip->setObjectName(QStringLiteral("chip_") + QString::fromLatin1(key));
        if (filter == MouvementFilter::depot) Theme::setTextColor(chip, depositColor());
        if (filter == MouvementFilter::retrait) Theme::setTextColor(chip, withdrawalColor());
        refills->chips.push_back({chip, filter});
        chips << chip;
    }
    l->addWidget(ModulePageUi::filterChipsRow(chips));

    // The pages are addressed by number in update(), so the order of the addWidget calls counts: 0
    // is the spinner, 1 the list, 2 the empty message.
    auto* stack = new QStackedWidget;
    stack->setObjectName(QStringLiteral("movementsStack"));
    auto* spinner = new Spinner(28, 3, Theme::brand);
    auto* loading = new QWidget;
    auto* ll = new QVBoxLayout(loading);
    ll->addWidget(spinner, 0, Qt::AlignHCenter | Qt::AlignTop);
    stack->addWidget(loading);
    list_ = tileList(state_->shown(), stack, true);
    list_->setObjectName(QStringLiteral("movementsList"));
    // clicked is emitted even though the view allows no selection, so a tap opens the receipt
    // without leaving a row highlighted.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { runInBackground(receiptOf(index)); });
    stack->addWidget(list_);
    QWidget* empty = holder(stack);
    empty->setObjectName(QStringLiteral("movementsEmpty"));
    stack->addWidget(empty);
    refills->listStack = stack;
    refills->refills.push_back({empty, [this](QVBoxLayout* el) {
                                    // Stays null when no search or filter is active, so the empty
                                    // message then comes without a button.
                                    QPushButton* clearAll = nullptr;
                                    if (state_->filtering()) {
                                        clearAll = new QPushButton(T("compte_client_clear_filters"));
                                        clearAll->setObjectName(QStringLiteral("clearFilters"));
                                        Theme::setLook(clearAll, "secondary");
                                        connect(clearAll, &QPushButton::clicked, this, [this] {
                                            // The field is emptied first, which already sends the
                                            // empty search to the state; clearFilters() then
                                            // resets the rest. This button may be refilled away
                                            // during either step, which is why Refill defers
                                            // deletion.
                                            if (search_) search_->clear();
                                            state_->clearFilters();
                                        });
                                    }
                                    el->addWidget(ModulePageUi::emptyState(
                                        state_->filtering() ? QStringLiteral("search_off") : QStringLiteral("receipt_long"),
                                        AppTranslations::tr(state_->emptyKey()), clearAll));
                                    el->addStretch(1);
                                }});
    l->addWidget(stack, 1);
    return tab;
}

// Puts the given summary and a new movements tab under one tab bar; the summary becomes a child of
// the stack. The order of the two addTab calls must match that of the two addWidget calls, since
// the bar's index is used directly as the stack's. showTab(1) relies on the movements being
// second.
QWidget* ClientComptePage::tabs(QWidget* summary) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    tabBar_ = new QTabBar;
    tabBar_->setObjectName(QStringLiteral("accountTabs"));
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(compact_);
    Theme::setLook(tabBar_, "underline");
    tabBar_->addTab(T("summary"));
    tabBar_->addTab(T("compte_client_movements"));
    l->addWidget(tabBar_);
    tabStack_ = new QStackedWidget;
    // A tab's widest row (the chips, the search) must not widen a phone's page.
    tabStack_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    tabStack_->addWidget(summary);
    tabStack_->addWidget(movementsTab());
    connect(tabBar_, &QTabBar::currentChanged, tabStack_, &QStackedWidget::setCurrentIndex);
    l->addWidget(tabStack_, 1);
    return w;
}

// The balance card stays above the tabs, so it remains visible while either tab is scrolled.
QWidget* ClientComptePage::buildCompact() {
    auto* refills = findChild<ClientCompteRefills*>(QStringLiteral("refills"));
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("compactLayout"));
    auto* l = new QVBoxLayout(w);
    const int pad = Theme::tokens().spacing.m;
    l->setContentsMargins(pad, pad, pad, 0);
    l->setSpacing(Theme::tokens().spacing.s);
    l->addWidget(balanceCard());

    auto* summary = new QScrollArea;
    summary->setObjectName(QStringLiteral("summaryTab"));
    summary->setFrameShape(QFrame::NoFrame);
    summary->setWidgetResizable(true);
    Theme::setLook(summary, "clear");
    QWidget* rows = holder();
    summary->setWidget(rows);
    refills->refills.push_back({rows, [this](QVBoxLayout* rl) {
                                    const Customer& c = state_->client();
                                    // The phone and the address are optional and may also be
                                    // present but empty; both cases leave the row out.
                                    if (c.telephone && !c.telephone->isEmpty())
                                        rl->addWidget(figureRow(T("phone"), *c.telephone, false, QStringLiteral("phoneRow")));
                                    if (c.adresse && !c.adresse->isEmpty())
                                        rl->addWidget(figureRow(T("address"), *c.adresse, false, QStringLiteral("addressRow")));
                                    addTotals(rl);
                                    rl->addStretch(1);
                                }});
    l->addWidget(tabs(summary), 1);

    fab_ = ModulePageUi::fab(T("action"), [this] { openActions(); }, QStringLiteral("tune"));
    fab_->setObjectName(QStringLiteral("actionsButton"));
    fab_->setParent(content_);
    // setParent() hides a widget, and no layout manages this button that would show it again, so
    // it must be shown explicitly.
    fab_->show();
    fab_->raise();
    ModulePageUi::placeFab(fab_);
    return w;
}

QWidget* ClientComptePage::wideSummaryTab() {
    auto* refills = findChild<ClientCompteRefills*>(QStringLiteral("refills"));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("summaryTab"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    Theme::setLook(scroll, "clear");
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    const int pad = Theme::tokens().spacing.m;
    l->setContentsMargins(pad, pad, pad, pad);
    l->setSpacing(Theme::tokens().spacing.s);
    l->addWidget(HeadingKit::label(T("summary"), CheckoutUiTheme::title(18), w));
    l->addWidget(HeadingKit::label(T("compte_client_recap_subtitle"), CheckoutUiTheme::subtitle(), w));
    QWidget* cards = new QWidget(w);
    cards->setLayout(new QVBoxLayout);
    cards->layout()->setContentsMargins(0, 0, 0, 0);
    l->addWidget(cards);
    refills->refills.push_back({cards, [this](QVBoxLayout* cl) {
                                    auto* row = new QWidget;
                                    row->setObjectName(QStringLiteral("summaryCards"));
                                    auto* rl = new QHBoxLayout(row);
                                    rl->setContentsMargins(0, 0, 0, 0);
                                    const qint64 balance = state_->balance();
                                    rl->addWidget(HeadingKit::statCard(depositColor(), QStringLiteral("arrow_downward"),
                                                                       T("compte_client_deposits_total"),
                                                                       state_->money(state_->depositsTotal())));
                                    rl->addWidget(HeadingKit::statCard(withdrawalColor(), QStringLiteral("arrow_upward"),
                                                                       T("compte_client_withdrawals_total"),
                                                                       state_->money(state_->withdrawalsTotal())));
                                    // The balance is a whole number, so "below 1" is the exact
                                    // opposite of the "above 0" test in addTotals(): 0 and
                                    // negative balances are grey, 1 and more green.
                                    rl->addWidget(HeadingKit::statCard(balance < 1 ? Theme::grey : Theme::successGreen,
                                                                       QStringLiteral("account_balance_wallet"),
                                                                       T("compte_client_balance"), state_->money(balance)));
                                    rl->addWidget(HeadingKit::statCard(Theme::info, QStringLiteral("receipt_long"),
                                                                       T("compte_client_movements"),
                                                                       QString::number(state_->movementCount())));
                                    cl->addWidget(row);
                                }});
    l->addSpacing(Theme::tokens().spacing.s);
    l->addWidget(HeadingKit::label(T("compte_client_recent_movements"), CheckoutUiTheme::title(16), w));

    auto* stack = new QStackedWidget(w);
    stack->setObjectName(QStringLiteral("recentStack"));
    auto* loading = new QWidget;
    auto* ll = new QVBoxLayout(loading);
    ll->addWidget(new Spinner(28, 3, Theme::brand), 0, Qt::AlignHCenter | Qt::AlignTop);
    stack->addWidget(loading);
    // Made without scrolling, since it already sits in a scroll area; update() fixes its height so
    // that the whole tab scrolls as one.
    recentList_ = tileList(state_->recent(), stack, false);
    recentList_->setObjectName(QStringLiteral("recentList"));
    connect(recentList_, &QListView::clicked, this, [this](const QModelIndex& index) { runInBackground(receiptOf(index)); });
    stack->addWidget(recentList_);
    auto* none = HeadingKit::label(T("compte_client_no_movements"), CheckoutUiTheme::subtitle(14));
    none->setAlignment(Qt::AlignCenter);
    none->setMinimumHeight(80);
    none->setObjectName(QStringLiteral("recentEmpty"));
    stack->addWidget(none);
    refills->recentStack = stack;
    l->addWidget(stack);
    auto* seeAll = new QPushButton(T("compte_client_see_all_movements"));
    seeAll->setObjectName(QStringLiteral("seeAllMovements"));
    Theme::setLook(seeAll, "secondary");
    // Goes through the tab bar, so the marked tab and the page shown change together.
    connect(seeAll, &QPushButton::clicked, this, [this] { showTab(1); });
    refills->seeAll = seeAll;
    l->addWidget(seeAll, 0, Qt::AlignLeft);
    l->addStretch(1);
    scroll->setWidget(w);
    return scroll;
}

// A fixed left column with profile, balance, totals and actions, and a panel with the tabs that
// takes the remaining width. The column scrolls by itself, so a low window does not cut off the
// action buttons.
QWidget* ClientComptePage::buildWide() {
    auto* refills = findChild<ClientCompteRefills*>(QStringLiteral("refills"));
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("wideLayout"));
    auto* l = new QHBoxLayout(w);
    const int pad = Theme::tokens().spacing.l;
    l->setContentsMargins(pad, pad, pad, pad);
    l->setSpacing(pad);

    auto* left = new QScrollArea;
    left->setObjectName(QStringLiteral("leftColumn"));
    left->setFixedWidth(kLeftColumn);
    left->setFrameShape(QFrame::NoFrame);
    left->setWidgetResizable(true);
    left->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(left, "clear");
    auto* column = new QWidget;
    auto* cl = new QVBoxLayout(column);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(Theme::tokens().spacing.s);

    QVBoxLayout* hl = nullptr;
    Card* header = padded(&hl);
    header->setObjectName(QStringLiteral("profileCard"));
    auto* name = HeadingKit::label(state_->client().nom, CheckoutUiTheme::title(18), header);
    name->setWordWrap(true);
    hl->addWidget(name);
    hl->addWidget(HeadingKit::label(T("compte_client_profile"), CheckoutUiTheme::subtitle(12), header));
    const Customer& c = state_->client();
    if (c.telephone && !c.telephone->isEmpty()) hl->addWidget(figureRow(T("phone"), *c.telephone, false, QStringLiteral("phoneRow")));
    if (c.adresse && !c.adresse->isEmpty()) hl->addWidget(figureRow(T("address"), *c.adresse, false, QStringLiteral("addressRow")));
    cl->addWidget(header);
    cl->addWidget(balanceCard());

    QVBoxLayout* sl = nullptr;
    Card* summary = padded(&sl);
    summary->setObjectName(QStringLiteral("summaryBox"));
    sl->addWidget(HeadingKit::label(T("summary"), CheckoutUiTheme::title(15), summary));
    QWidget* figures = holder(summary);
    sl->addWidget(figures);
    refills->refills.push_back({figures, [this](QVBoxLayout* fl) { addTotals(fl); }});
    cl->addWidget(summary);

    QVBoxLayout* al = nullptr;
    Card* actions = padded(&al);
    actions->setObjectName(QStringLiteral("actionBox"));
    al->addWidget(HeadingKit::label(T("action"), CheckoutUiTheme::title(15), actions));
    auto* deposit = PrimaryButton::make(T("compte_client_deposit"), [this] { openForm(TypeMouvementCompteClient::depot); });
    deposit->setObjectName(QStringLiteral("actionDeposit"));
    al->addWidget(deposit);
    auto* withdrawal = new QPushButton(T("compte_client_withdrawal"));
    withdrawal->setObjectName(QStringLiteral("actionWithdrawal"));
    Theme::setLook(withdrawal, "danger");
    connect(withdrawal, &QPushButton::clicked, this, [this] { openForm(TypeMouvementCompteClient::retrait); });
    al->addWidget(withdrawal);
    cl->addWidget(actions);
    cl->addStretch(1);
    left->setWidget(column);
    l->addWidget(left);

    QVBoxLayout* rl = nullptr;
    Card* right = padded(&rl);
    right->setObjectName(QStringLiteral("rightPanel"));
    // Replaces the inner padding set by padded() with the shadow's margins alone: the tabs run to
    // the card's edge and bring their own padding.
    rl->setContentsMargins(Card::shadowMargins());
    rl->addWidget(tabs(wideSummaryTab()), 1);
    l->addWidget(right, 1);
    return w;
}

void ClientComptePage::addTotals(QVBoxLayout* l) const {
    l->addWidget(figureRow(T("compte_client_deposits_total"), state_->money(state_->depositsTotal()), false,
                           QStringLiteral("depositsTotal")));
    l->addWidget(figureRow(T("compte_client_withdrawals_total"), state_->money(state_->withdrawalsTotal()), false,
                           QStringLiteral("withdrawalsTotal")));
    // The balance in green while the account holds money.
    l->addWidget(figureRow(T("compte_client_balance"), state_->money(state_->balance()), state_->balance() > 0,
                           QStringLiteral("balanceRow")));
}

// Brings the layout shown into line with the state and is safe to repeat, as it sets everything
// from scratch. It hides QWidget::update(), so calling it on this class refills the page and is
// not a mere repaint request.
void ClientComptePage::update() {
    auto* refills = findChild<ClientCompteRefills*>(QStringLiteral("refills"));
    // A change can arrive before the first resize, when there is nothing to fill. It is not lost:
    // build() ends by calling this method.
    if (!refills || !built_) return;
    for (const Refill& r : refills->refills) r.run();
    for (auto& [chip, filter] : refills->chips) chip->setSelected(state_->filter() == filter);
    // Written only on a difference, because setText() moves the cursor to the end and would
    // disturb someone typing in the middle of the text.
    if (search_ && search_->text() != state_->search()) search_->setText(state_->search());
    if (refills->listStack) {
        // Loading wins over the count, so an account still being read shows the spinner and not
        // the empty message. Afterwards 3 matching rows give page 1 and none gives page 2.
        const int page = state_->loadingMovements() ? 0 : state_->shownCount() > 0 ? 1 : 2;
        refills->listStack->setCurrentIndex(page);
    }
    if (refills->recentStack) {
        const int page = state_->loadingMovements() ? 0 : state_->movementCount() > 0 ? 1 : 2;
        refills->recentStack->setCurrentIndex(page);
        // The recent list holds at most kRecentCount rows, so no more than that are measured, and
        // fewer when the account has fewer.
        const int rows = qMin(state_->movementCount(), ClientComptePageState::kRecentCount);
        int height = 0;
        for (int i = 0; i < rows; ++i) height += recentList_->sizeHintForRow(i);
        // The list cannot scroll, so it gets the sum of its rows: three rows of 60 pixels give 180
        // + 2 = 182.
        recentList_->setFixedHeight(height + 2);
    }
    if (refills->seeAll) refills->seeAll->setVisible(state_->hasMoreThanRecent());
    // One flag drives both: while the balance is being refreshed the button is disabled, so no
    // second refresh can be started from it, and the spinner shows.
    refresh_->setEnabled(!state_->refreshingBalance());
    refills->busy->setVisible(state_->refreshingBalance());
}

void ClientComptePage::showTab(int index) {
    // Only the bar is set; its currentChanged signal moves the stack. Setting the index it already
    // has emits nothing, and the stack is then already on that page.
    if (tabBar_) tabBar_->setCurrentIndex(index);
}

int ClientComptePage::currentTab() const { return tabBar_ ? tabBar_->currentIndex() : 0; }

ModalOverlay* ClientComptePage::openForm(TypeMouvementCompteClient kind) {
    // Every way to a form, from the bar, the cards or the actions sheet, passes through here, so
    // this one test covers them all. Callers must expect null when the state refuses.
    if (!state_->mayOpenForm()) return nullptr;
    ModalOverlay* overlay = nullptr;
    QVBoxLayout* layout = nullptr;
    // The same form goes into a bottom sheet on a phone and into a dialog on a desktop; only the
    // container and the layout that receives it differ.
    if (compact_) {
        auto* sheet = new BottomSheet(this, kFormHeight, BottomSheet::Height::FitContent);
        sheet->panelLayout()->addWidget(HeadingKit::sheetHandle());
        layout = sheet->panelLayout();
        overlay = sheet;
    } else {
        auto* dialog = new FormDialog(this, kDialogWidth, kFormHeight);
        layout = dialog->cardLayout();
        overlay = dialog;
    }
    overlay->setObjectName(QStringLiteral("mouvementFormOverlay"));
    // The form's close callback can come after the overlay has been destroyed; the tracked pointer
    // then reads as null and nothing is done.
    QPointer<ModalOverlay> self(overlay);
    auto* form = new CompteMouvementForm(
        *state_, kind, [self] { if (self) self->close(); },
        [this, kind](const QString& typed, const QString& note) { runInBackground(confirm(kind, typed, note)); }, compact_);
    layout->addWidget(form);
    // Remembered so that the state's closeForm signal can close whichever container was chosen.
    form_ = overlay;
    overlay->open();
    return overlay;
}

// The texts are taken by value: the form's callback passes references that need not last, while a
// coroutine may be suspended past the end of that call.
QCoro::Task<void> ClientComptePage::confirm(TypeMouvementCompteClient kind, QString typed, QString note) {
    co_await state_->submit(kind, std::move(typed), std::move(note));
}

QCoro::Task<void> ClientComptePage::receiptOf(QModelIndex index) {
    // Turned into a movement before the first wait, since a model index is valid only until the
    // model changes. An empty id means there is no movement to show, and the tap is ignored.
    const MouvementCompteClient m = state_->mouvementOf(index);
    if (!m.id.isEmpty()) co_await state_->openReceipt(m);
}

// The phone's counterpart of the wide layout's action box: two tappable cards, each of which
// closes this sheet and opens its form.
ModalOverlay* ClientComptePage::openActions() {
    auto* sheet = new BottomSheet(this, 0.5, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("actionsSheet"));
    QVBoxLayout* l = sheet->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    QPointer<BottomSheet> self(sheet);
    for (TypeMouvementCompteClient kind : {TypeMouvementCompteClient::depot, TypeMouvementCompteClient::retrait}) {
        const bool depot = kind == TypeMouvementCompteClient::depot;
        QVBoxLayout* el = nullptr;
        Card* entry = padded(&el);
        entry->setObjectName(depot ? QStringLiteral("entryDeposit") : QStringLiteral("entryWithdrawal"));
        entry->setTappable(true);
        el->addWidget(HeadingKit::label(T(depot ? "compte_client_deposit" : "compte_client_withdrawal"),
                                        CheckoutUiTheme::title(15, depot ? depositColor() : withdrawalColor()), entry));
        el->addWidget(HeadingKit::label(T(depot ? "compte_client_deposit_hint" : "compte_client_withdrawal_hint"),
                                        CheckoutUiTheme::subtitle(13), entry));
        connect(entry, &Card::tapped, this, [this, self, kind] {
            // The sheet is closed first, so the form does not open on top of it. It closes even if
            // openForm() then refuses.
            if (self) self->close();
            openForm(kind);
        });
        // The wrapper adds 12 pixels at each side, so that only the cards are inset and the
        // sheet's handle keeps the full width.
        auto* wrap = new QWidget;
        auto* wl = new QVBoxLayout(wrap);
        wl->setContentsMargins(12, 0, 12, 0);
        wl->addWidget(entry);
        l->addWidget(wrap);
    }
    l->addSpacing(12);
    sheet->open();
    return sheet;
}
