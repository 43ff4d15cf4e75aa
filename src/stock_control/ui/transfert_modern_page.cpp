/*
 * Shows a shop's transfers as a heading, a strip of status counts and a tab bar over one page per
 * tab, all inside the module frame. The data stays in TransfertPageState: tab clicks, count cards
 * and search text are passed to it, and its signals make the page refresh the tab, the list or the
 * counts concerned. relayout chooses between the wide and the narrow form and keeps the choice in
 * wide_, which rebuildCounts reads. Tapping a transfer opens its detail sheet, while creating one
 * is left to the callback given to the constructor.
 */
#include "stock_control/ui/transfert_modern_page.h"

#include "foundation/app_translations.h"
#include "shell/ui/module_page_frame.h"
#include "stock_control/transfert_page_state.h"
#include "stock_control/ui/transfert_card_delegate.h"
#include "stock_control/ui/transfert_detail_view.h"
#include "stock_control/ui/transfert_status_card.h"
#include "ui/clear_layout.h"
#include "ui/form_dialog.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/module_page_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString tmpText(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// These values are positions in each tab's stack, so they must follow the order in which tabPage
// adds its widgets: loading, list, empty, error.
enum TmpStack { kLoading = 0, kList = 1, kEmpty = 2, kError = 3 };
// Opened from the product list: the bar keeps its products tab.
constexpr int kTmpProductsTab = 5;
}  // namespace

// The shop is moved into the state, so from here on it is read through state_->shop(). The sources
// go to the state and are also kept by the page, which needs them again for each detail sheet.
TransfertModernPage::TransfertModernPage(StockControlSources sources, ToastCenter& toasts, Boutique shop, Navigator& nav, OpenWizard openWizard,
                                         QWidget* parent)
    : QWidget(parent),
      sources_(sources),
      toasts_(toasts),
      state_(new TransfertPageState(sources, std::move(shop), this)),
      openWizard_(std::move(openWizard)) {
    setObjectName(QStringLiteral("transfertModernPage"));
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("transfertContent"));
    auto* body = new QVBoxLayout(content_);
    body->setContentsMargins(12, 12, 12, 0);
    body->setSpacing(10);
    body->addWidget(heading());
    countsHost_ = new QVBoxLayout;
    countsHost_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(countsHost_);

    tabs_ = new QTabBar;
    tabs_->setObjectName(QStringLiteral("transfertTabs"));
    tabs_->setDrawBase(false);
    tabs_->setExpanding(true);
    Theme::setLook(tabs_, "segmented");
    for (const auto& t : TransfertPageState::tabs()) tabs_->addTab(t.wide);
    body->addWidget(tabs_);
    pages_ = new QStackedWidget;
    // The page index, the tab index and the index in views_ are the same number, which is why the
    // pages are added in tab order.
    for (int i = 0; i < TransfertPageState::kTabs; ++i) pages_->addWidget(tabPage(i));
    body->addWidget(pages_, 1);
    // Connected only after the tabs are added, because QTabBar already emits currentChanged when
    // its first tab is inserted.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { state_->selectTab(i); });
    // The page turns only here, whether the change began with a tab click or a count card. After a
    // click the tab bar already stands on i and is left alone; after a card it still has to be
    // moved.
    connect(state_, &TransfertPageState::tabChanged, this, [this](int i) {
        if (tabs_->currentIndex() != i) tabs_->setCurrentIndex(i);
        pages_->setCurrentIndex(i);
    });
    connect(state_, &TransfertPageState::listChanged, this, [this](int i) { refreshTab(i); });
    connect(state_, &TransfertPageState::countsChanged, this, [this] { rebuildCounts(); });

    ModulePageSetup setup;
    setup.title = T("transfer_page_title");
    setup.shop = state_->shop();
    setup.tabIndex = kTmpProductsTab;
    frame_ = new ModulePageFrame(nav, setup, content_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    barNew_ = frame_->addBarAction(QStringLiteral("add"), QStringLiteral("transfertBarNew"), T("transfer_new"), [this] { openCreate(); });
    frame_->addBarAction(QStringLiteral("search"), QStringLiteral("transfertSearch"), T("search"), [this] { openSearch(); });

    fab_ = ModulePageUi::fab(tmpText("new"), [this] { openCreate(); });
    fab_->setObjectName(QStringLiteral("transfertFab"));
    // The button belongs to content_ but to no layout, so it floats over the lists and has to be
    // positioned by hand. The event filter does that and uses fab_, so it is installed after the
    // button exists.
    fab_->setParent(content_);
    content_->installEventFilter(this);

    // Brings each page in line with what the state holds now, since signals emitted before the
    // connections above were made would have been missed.
    for (int i = 0; i < TransfertPageState::kTabs; ++i) refreshTab(i);
    rebuildCounts();
    relayout(true);
}

TransfertModernPage::~TransfertModernPage() = default;

QWidget* TransfertModernPage::heading() {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("transfertHeading"));
    card->setFill(Theme::brand);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(Card::shadowMargins() + QMargins(16, 12, 16, 12));
    row->setSpacing(12);
    row->addWidget(Icons::label(QStringLiteral("swap_horiz"), Theme::onBrand, 30, card));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(T("transfer_management"), card);
    title->setFont(Theme::font(18, 800));
    Theme::setTone(title, Theme::Tone::onBrand);
    texts->addWidget(title);
    auto* shop = new QLabel(T("shop") + QStringLiteral(": ") + state_->shop().nom, card);
    shop->setObjectName(QStringLiteral("transfertHeadingShop"));
    shop->setFont(Theme::font(13, 500));
    Theme::setTone(shop, Theme::Tone::onBrand);
    texts->addWidget(shop);
    row->addLayout(texts, 1);
    return card;
}

QWidget* TransfertModernPage::tabPage(int tab) {
    TabView& v = views_[size_t(tab)];
    v.stack = new QStackedWidget;
    v.stack->setObjectName(QStringLiteral("transfertTab%1").arg(tab));
    auto* loading = new QWidget;
    auto* ll = new QVBoxLayout(loading);
    ll->addStretch(1);
    ll->addWidget(new Spinner(28, 3, Theme::brand), 0, Qt::AlignHCenter);
    ll->addStretch(1);
    v.stack->addWidget(loading);

    v.list = ModulePageUi::paintedList(QStringLiteral("transfertList%1").arg(tab), 80);
    const TransfertListModel* model = state_->list(tab);
    // The lookup answers null for a row outside the model, such as -1 or rowCount itself, instead
    // of reading past the end.
    v.delegate = new TransfertCardDelegate(
        [model](int row) -> const TransfertBoutique* { return row >= 0 && row < model->rowCount() ? &model->at(row) : nullptr; },
        state_->shop().id, v.list);
    v.list->setItemDelegate(v.delegate);
    v.list->setModel(state_->list(tab));
    ListPageViews::onRowTap(v.list, [this, tab](int row, const QPoint&) { openDetail(tab, row); });
    v.stack->addWidget(v.list);

    const TransfertPageState::Tab& t = TransfertPageState::tabs()[size_t(tab)];
    // Stays null unless the tab offers creation and the shop may create; the empty page is then
    // built without a button.
    QPushButton* action = nullptr;
    if (t.offersNew && state_->canCreate()) {
        action = new QPushButton(Icons::icon(QStringLiteral("add"), Theme::onBrand, 20), tmpText("new_transfer"));
        action->setObjectName(QStringLiteral("transfertEmptyNew"));
        Theme::setLook(action, "primary");
        connect(action, &QPushButton::clicked, this, [this] { openCreate(); });
    }
    v.empty = ModulePageUi::emptyState(t.icon, t.empty, action, T("transfer_start_first"));
    v.empty->setObjectName(QStringLiteral("transfertEmpty%1").arg(tab));
    v.stack->addWidget(v.empty);

    v.error = new QLabel;
    v.error->setObjectName(QStringLiteral("transfertError%1").arg(tab));
    v.error->setWordWrap(true);
    v.error->setAlignment(Qt::AlignCenter);
    Theme::setTone(v.error, Theme::Tone::error);
    v.stack->addWidget(v.error);
    return v.stack;
}

// The order of the tests matters. Without an enterprise the tab shows as empty and the live list
// isn't consulted. An error comes before the loading test, so a first load that fails shows its
// message rather than an endless spinner, and an error also covers a list that had loaded earlier.
void TransfertModernPage::refreshTab(int tab) {
    TabView& v = views_[size_t(tab)];
    const TransfertLiveList* live = state_->liveList(tab);
    if (!state_->hasEnterprise()) {
        v.stack->setCurrentIndex(kEmpty);
    } else if (live->error()) {
        v.error->setText(T("error") + QStringLiteral(": ") + *live->error());
        v.stack->setCurrentIndex(kError);
    } else if (!live->loaded()) {
        v.stack->setCurrentIndex(kLoading);
    } else {
        v.stack->setCurrentIndex(state_->list(tab)->rowCount() == 0 ? kEmpty : kList);
    }
}

// Replaces the whole strip on each call, as both the figures and the card sizes may have changed.
// Both branches must leave counts_ pointing at the new widget, because the next call drops it.
void TransfertModernPage::rebuildCounts() {
    dropWidget(counts_);
    const TransfertPageState::Counts c = state_->counts();
    // The placeholder must be as tall as the cards, shadow included, or the tabs below would jump
    // when the counts arrive. With shadow margins of 4 and 6, for example, it would be 130 high in
    // the wide form and 110 in the narrow one.
    const int cardHeight = (wide_ ? 120 : 100) + Card::shadowMargins().top() + Card::shadowMargins().bottom();
    if (!c.loaded) {
        // Their place is kept until the first answer.
        counts_ = new QWidget;
        counts_->setFixedHeight(cardHeight);
        countsHost_->addWidget(counts_);
        return;
    }
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("transfertCounts"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The tab given to a card must match the order of TransfertPageState::tabs(), as a tap selects
    // that index. Wide cards share the width equally; narrow ones are fixed at 140, so three of
    // them with two gaps of 8 take 436.
    const auto add = [&](const char* key, int count, const QString& icon, const QColor& color, int tab, const char* name) {
        auto* card = new TransfertStatusCard(tmpText(key), count, icon, color, wide_, [this, tab] { state_->selectTab(tab); }, strip);
        card->setObjectName(QString::fromLatin1(name));
        if (!wide_) card->setFixedWidth(140);
        row->addWidget(card, wide_ ? 1 : 0);
    };
    add("pending", c.pending, QStringLiteral("schedule"), Theme::orange, 1, "transfertCountPending");
    add("confirmed", c.confirmed, QStringLiteral("check_circle"), Theme::successGreen, 2, "transfertCountConfirmed");
    add("rejected", c.rejected, QStringLiteral("cancel"), Theme::errorRed, 3, "transfertCountRejected");
    if (!wide_) row->addStretch(1);
    counts_ = ModulePageUi::figureStrip(strip, !wide_, QStringLiteral("transfertCountsStrip"));
    countsHost_->addWidget(counts_);
}

// Applies the wide or narrow form, measured on the window once it is visible and on the page
// itself before that. A width equal to kWideFrom already counts as wide. Unless forced, a call
// that finds the same form returns early, so a resize that doesn't cross the limit rebuilds
// nothing.
void TransfertModernPage::relayout(bool force) {
    const QWidget* w = window();
    const int width = w && w->isVisible() ? w->width() : this->width();
    const bool nowWide = width >= kWideFrom;
    if (!force && laidOut_ && nowWide == wide_) return;
    laidOut_ = true;
    wide_ = nowWide;
    frame_->setTitle(wide_ ? T("transfer_page_title") : T("transfer_page_title_short"));
    frame_->setTitleLook(wide_ ? "appBarTitleMedium" : "appBarTitleSmall");
    // Creation is offered in one place at a time: the bar action when narrow, the floating button
    // when wide, and neither when the shop can't create.
    barNew_->setVisible(!wide_ && state_->canCreate());
    fab_->setVisible(wide_ && state_->canCreate());
    if (wide_) ModulePageUi::raiseFloating(fab_);
    for (int i = 0; i < TransfertPageState::kTabs; ++i) {
        const auto& t = TransfertPageState::tabs()[size_t(i)];
        tabs_->setTabText(i, wide_ ? t.wide : t.narrow);
    }
    // Comes after wide_ is set, since the size of the cards depends on it.
    rebuildCounts();
}

void TransfertModernPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout(false);
}

bool TransfertModernPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        // The form is settled first because it may show or hide the button, which is then placed
        // only if visible. The event itself is passed on, so content_ still handles it.
        relayout(false);
        if (fab_->isVisible()) ModulePageUi::placeFab(fab_);
    }
    return QWidget::eventFilter(watched, event);
}

// Shared by the bar action, the floating button and the empty page's button. Does nothing if no
// callback was given or the shop can't create.
void TransfertModernPage::openCreate() {
    if (openWizard_ && state_->canCreate()) openWizard_(state_->shop(), window());
}

void TransfertModernPage::openDetail(int tab, int row) {
    const TransfertListModel* model = state_->list(tab);
    // The row comes from a tap and is checked against the model as it stands now. The transfer is
    // then passed by value, so the open sheet keeps its own copy when the list changes.
    if (row < 0 || row >= model->rowCount()) return;
    TransfertDetailView::open(sources_, toasts_, model->at(row), state_->shop(), window());
}

// Each edit goes straight to the state, so the lists can follow while the dialog is still open.
// Closing it sends nothing: a search for "Nord" stays in force if the dialog is opened and closed
// without typing.
void TransfertModernPage::openSearch() {
    auto* dialog = new FormDialog(window(), 420, 0.6);
    dialog->setObjectName(QStringLiteral("transfertSearchDialog"));
    QVBoxLayout* l = dialog->cardLayout();
    auto* title = new QLabel(tmpText("search"));
    title->setFont(Theme::font(17, 800));
    l->addWidget(title);
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("transfertSearchField"));
    field->setPlaceholderText(QStringLiteral("Nom de boutique..."));
    Theme::setLook(field, "search");
    field->setMinimumHeight(40);
    // Opens empty, while the page keeps the last text it was given.
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { state_->setSearch(text); });
    l->addWidget(field);
    auto* close = new QPushButton(tmpText("close"));
    close->setObjectName(QStringLiteral("transfertSearchClose"));
    Theme::setLook(close, "primary");
    connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->close(); });
    l->addWidget(close, 0, Qt::AlignRight);
    dialog->open();
    field->setFocus();
}
