/*
 * Builds the product list page and connects its widgets to a ProduitPageState, which holds the
 * filters, the list and the rights. Edits in the search field and drop-downs go into the state;
 * its signals come back to rebuild the list view, refresh the drop-downs, switch the empty panel
 * and update the badges. A tap arrives from the list view as a row and a hit, is resolved to a
 * product and becomes a navigation, a question, a menu or a print sheet. Callbacks that may
 * outlive the page hold a QPointer to it and test it before touching a member.
 */
#include "product_list/ui/produit_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "clock/clock.h"
#include "foundation/offline_safe.h"
#include "product_list/produit_alerts_state.h"
#include "product_list/produit_labels.h"
#include "product_list/produit_stats_state.h"
#include "product_list/transfert_indicator_state.h"
#include "product_list/ui/produit_alerts_sheet.h"
#include "product_list/ui/produit_guide.h"
#include "product_list/ui/produit_list_view.h"
#include "product_list/ui/produit_stats_strip.h"
#include "printing/ui/article_print_sheets.h"
#include "session/session_user_source.h"
#include "shell/ui/desktop_bottom_bar.h"
#include "shell/ui/module_page_frame.h"
#include "spreadsheet/ui/produit_import_sheet.h"
#include "errors/error.h"
#include "ui/badge_button.h"
#include "ui/form_state.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>

namespace P = ProduitListPaint;

namespace {
// These strings serve twice: as the fields' keys in the form and as object names. syncCombos finds
// each drop-down by its key, so a key must stay the same in both places.
const QString kSearch = QStringLiteral("search");
const QString kCategorie = QStringLiteral("categorie");
const QString kFiltre = QStringLiteral("filtre");
constexpr int kProductsTab = 5;

// A drop-down with its clear button at its start.
QWidget* withClear(QWidget* field, const QString& name, std::function<void()> onClear) {
    // The layout makes the field and the button children of the row, so deleting the row deletes
    // both; rebuildCombos relies on this. The button's name derives from the field's: "categorie"
    // gives "categorieClear".
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    auto* clear = new QToolButton;
    clear->setObjectName(name + QStringLiteral("Clear"));
    clear->setProperty("look", QStringLiteral("icon"));
    clear->setIcon(Icons::icon(QStringLiteral("clear"), Theme::slate, 20));
    clear->setToolTip(T(QStringLiteral("clear")));
    clear->setCursor(Qt::PointingHandCursor);
    // The row is the connection's context, so the callback cannot run once the row is gone.
    QObject::connect(clear, &QToolButton::clicked, row, std::move(onClear));
    l->addWidget(clear, 0, Qt::AlignVCenter);
    l->addWidget(field, 1);
    return row;
}
}  // namespace

// The order of construction matters: the filter bar and the statistics need the state, the frame
// takes the finished content, and the signals are connected before the first rebuildView. Which
// buttons a phone shows is not settled here but in resizeEvent.
ProduitPage::ProduitPage(Boutique shop, bool withDrawer, Navigator& nav, ProduitPageSources sources, ToastCenter& toasts,
                         std::optional<ExcelService> excel, QWidget* parent)
    : QWidget(parent), state_(new ProduitPageState(shop, nav, sources, this)), toasts_(toasts), excel_(std::move(excel)), form_(new FormState(this)) {
    setObjectName(QStringLiteral("ProduitPage"));
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 14, 16, 14);
    body->setSpacing(10);
    auto* heading = HeadingKit::label(T(QStringLiteral("articles_list")), HeadingKit::heading(18), content);
    heading->setObjectName(QStringLiteral("articlesHeading"));
    body->addWidget(heading);

    MakeForm::TextFieldOptions so;
    so.prefixIcon = QStringLiteral("search");
    so.onChanged = [this](const QString& t) { state_->setSearch(t); };
    so.padding = QMargins(0, 0, 0, 0);
    searchField_ = MakeForm::textField(*form_, T(QStringLiteral("search_article")), kSearch, so);
    searchEdit_ = searchField_->findChild<QLineEdit*>();
    searchEdit_->setObjectName(kSearch);
    searchEdit_->setClearButtonEnabled(true);
    filters_ = new QBoxLayout(QBoxLayout::TopToBottom);
    filters_->setContentsMargins(0, 0, 0, 0);
    filters_->setSpacing(8);
    body->addLayout(filters_);
    // Read first: a store that answers at once fills the drop-downs as they are made, not twice.
    state_->loadCategories();
    rebuildCombos();
    stats_ = new ProduitStatsStrip(state_->stats(), content);
    body->addWidget(stats_);

    viewHost_ = new QVBoxLayout;
    viewHost_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(viewHost_, 1);

    ModulePageSetup setup;
    setup.title = T(QStringLiteral("products")) + QStringLiteral(": ") + shop.nom;
    setup.shop = shop;
    setup.withDrawer = withDrawer;
    setup.tabIndex = kProductsTab;
    // The content is filled before the frame takes it; the bar's buttons are added to the frame
    // afterwards.
    frame_ = new ModulePageFrame(nav, setup, content, this);
    guideButton_ = frame_->addBarAction(QStringLiteral("help_outline"), QStringLiteral("guideButton"), T(QStringLiteral("usage_guide")),
                                        [this] { showGuide(); });
    transfersButton_ = new BadgeButton(QStringLiteral("swap_horiz"), QStringLiteral("transfersButton"), T(QStringLiteral("shop_transfers")));
    connect(transfersButton_, &QToolButton::clicked, this, [this] { state_->openTransfers(); });
    frame_->addBarWidget(transfersButton_);
    alertsButton_ = new BadgeButton(QStringLiteral("warning"), QStringLiteral("alertsButton"), T(QStringLiteral("product_alerts_title")));
    connect(alertsButton_, &QToolButton::clicked, this, &ProduitPage::showAlerts);
    frame_->addBarWidget(alertsButton_);
    if (excel_)
        importButton_ = frame_->addBarAction(QStringLiteral("file_upload"), QStringLiteral("importButton"),
                                             T(QStringLiteral("import_products")), [this] { askImport(); });
    printButton_ = frame_->addBarAction(QStringLiteral("print"), QStringLiteral("printList"), T(QStringLiteral("stock_list_print")),
                                        [this] { printList(); });
    // The callback reads moreButton_ at the click, when the assignment has long been made. The
    // point (0, height) is the button's lower left corner, so the menu opens just below it.
    moreButton_ = frame_->addBarAction(QStringLiteral("more_vert"), QStringLiteral("productsMore"), QString(),
                                       [this] { moreMenu()->popup(moreButton_->mapToGlobal(QPoint(0, moreButton_->height()))); });
    moreButton_->hide();
    toggle_ = frame_->addBarAction(QStringLiteral("view_list"), QStringLiteral("viewToggle"), T(QStringLiteral("view")),
                                   [this] { state_->toggleView(); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The layout follows the width it gets: the table's minimum must not hold a phone open.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(frame_);

    // Without the right to edit there is no floating button and fab_ stays null, which
    // syncEmptyState tests. The button is in no layout: it is a direct child of the page, raised
    // over the frame, and placeFab gives it its position.
    if (state_->viewer().canEdit) {
        fab_ = ModulePageUi::fab(T(QStringLiteral("add_product")), [this] { state_->openCreate(); });
        fab_->setObjectName(QStringLiteral("addProduit"));
        fab_->setParent(this);
        fab_->raise();
    }

    // Connected only after the first loadCategories and rebuildCombos: categories that arrive
    // later come through categoriesChanged, while an immediate answer is already in the
    // drop-downs.
    connect(state_, &ProduitPageState::listReplaced, this, &ProduitPage::rebuildView);
    connect(state_, &ProduitPageState::categoriesChanged, this, &ProduitPage::rebuildCombos);
    connect(state_, &ProduitPageState::filtersChanged, this, &ProduitPage::syncCombos);
    connect(state_, &ProduitPageState::filtersChanged, this, &ProduitPage::syncEmptyState);
    connect(&state_->alerts(), &ProduitAlertsState::changed, this, [this] { alertsButton_->setCount(state_->alerts().counts().total()); });
    connect(&state_->transfers(), &TransfertIndicatorState::changed, this,
            [this] { transfersButton_->setCount(state_->transfers().count()); });
    // The connection above reports only later changes, so the count known by now is set by hand.
    transfersButton_->setCount(state_->transfers().count());
    rebuildView();
    // The session user's and the shop's documents are followed from here on, once per process.
    sources.session.followUpdates(&shop);
}

ProduitPage::~ProduitPage() = default;

// Made once, owned by the page and reused at each opening. Its entries repeat the guide, import
// and print buttons that resizeEvent hides on a phone, so an action added to one place needs its
// twin in the other. The import entry depends on excel_, as the bar's button does.
QMenu* ProduitPage::moreMenu() {
    if (moreMenu_) return moreMenu_;
    moreMenu_ = new QMenu(this);
    moreMenu_->setObjectName(QStringLiteral("productsMoreMenu"));
    moreMenu_->addAction(Icons::icon(QStringLiteral("help_outline"), Theme::slate, 20), T(QStringLiteral("usage_guide")), this,
                         [this] { showGuide(); });
    if (excel_)
        moreMenu_->addAction(Icons::icon(QStringLiteral("file_upload"), Theme::slate, 20), T(QStringLiteral("import_products")), this,
                             [this] { askImport(); });
    moreMenu_->addAction(Icons::icon(QStringLiteral("print"), Theme::slate, 20), T(QStringLiteral("stock_list_print")), this,
                         [this] { printList(); });
    return moreMenu_;
}

BottomSheet* ProduitPage::showGuide() { return ProduitGuide::show(this); }

// The question is closed before the import sheet opens. In the other order the sheet would be on
// top and closeTop would be aimed at it instead of the question. The page may be destroyed while
// the question waits, hence the QPointer.
void ProduitPage::askImport() {
    MessageBox::ConfirmOptions o;
    o.onCancelText = T(QStringLiteral("cancel"));
    o.onConfirmText = T(QStringLiteral("import"));
    o.onConfirmColor = Theme::darkText;
    QPointer<ProduitPage> self(this);
    MessageBox::confirm(
        T(QStringLiteral("import_from_excel_confirmation")),
        [self] {
            ModalOverlay::closeTop(QVariant(), self.data());
            if (self) self->openImport();
        },
        T(QStringLiteral("import_products")), o, this);
}

BottomSheet* ProduitPage::openImport() {
    // The import is offered only with a spreadsheet service, but this method is public and can be
    // called without one; it then opens nothing and returns null.
    if (!excel_) return nullptr;
    return ProduitImportSheet::open(this, *excel_, state_->shop(), toasts_);
}

// Replaces both drop-downs and their clear buttons, carrying the state's current filters over as
// initial values. At the first call the two fields are still null, and deleting null does nothing.
// relayoutFilters has to follow, since the new rows are in no layout yet.
void ProduitPage::rebuildCombos() {
    // Only the categories' arrival rebuilds them, never a tap on them: they can go at once.
    delete categoryField_;
    delete stockField_;
    QList<MakeForm::ComboItem> cats;
    for (const Categorie& c : state_->categories()) cats.append({c.id, c.nom});
    QList<MakeForm::ComboItem> stocks;
    // The option's key is both the value stored in the filter and the translation key of its text.
    for (const QString& key : state_->stockFilterOptions()) stocks.append({key, T(key)});
    // An unset filter is written as an invalid QVariant. The onChanged callbacks below translate
    // the other way: an invalid value becomes nullopt, a valid one the category's id or the
    // option's key.
    form_->setRaw(kCategorie, state_->categorie() ? QVariant(state_->categorie()->id) : QVariant());
    form_->setRaw(kFiltre, state_->stockFilter() ? QVariant(*state_->stockFilter()) : QVariant());
    MakeForm::ComboOptions co;
    co.padding = QMargins(0, 0, 0, 0);
    // The filters share their row: a shop's hundred categories are not measured at each opening.
    co.widthFromLayout = true;
    co.initialValue = form_->raw(kCategorie);
    co.onChanged = [this](const QVariant& v) { state_->setCategorie(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt); };
    // Both clear buttons share this callback: each calls the state's resetForm, not a reset of its
    // own field alone.
    const auto reset = [this] { state_->resetForm(); };
    categoryField_ = withClear(MakeForm::comboBox(*form_, T(QStringLiteral("filter_by_category")), cats, kCategorie, co), kCategorie, reset);
    co.initialValue = form_->raw(kFiltre);
    co.onChanged = [this](const QVariant& v) { state_->setStockFilter(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt); };
    stockField_ = withClear(MakeForm::comboBox(*form_, T(QStringLiteral("filter_by_stock")), stocks, kFiltre, co), kFiltre, reset);
    relayoutFilters();
}

// The drop-downs show the state's filters, however they were set (a reset, another screen).
void ProduitPage::syncCombos() {
    const QVariant cat = state_->categorie() ? QVariant(state_->categorie()->id) : QVariant();
    const QVariant stock = state_->stockFilter() ? QVariant(*state_->stockFilter()) : QVariant();
    form_->setRaw(kCategorie, cat);
    form_->setRaw(kFiltre, stock);
    // findData gives -1 for a value that is not among the entries, and setCurrentIndex(-1) leaves
    // the drop-down with nothing selected. A category missing from the list therefore shows as no
    // choice.
    if (auto* c = categoryField_->findChild<QComboBox*>(kCategorie)) c->setCurrentIndex(c->findData(cat));
    if (auto* c = stockField_->findChild<QComboBox*>(kFiltre)) c->setCurrentIndex(c->findData(stock));
}

// Empties the row and fills it again in the fixed order search, category, stock, with equal
// stretch. takeAt hands over the layout item, not the widget, so deleting the item leaves the
// fields alive to be added again. All three fields must exist by then.
void ProduitPage::relayoutFilters() {
    while (filters_->count() > 0) delete filters_->takeAt(0);
    filters_->setDirection(wideFilters_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    for (QWidget* w : {searchField_, categoryField_, stockField_}) filters_->addWidget(w, 1);
}

// Called by the ModelStatusView when it needs its empty panel. The panel is a stack: the
// invitation is put in at once, the "no result" page only when syncEmptyState first needs it. The
// pointers to the parts are QPointers, so they turn null when the view that holds the panel is
// deleted.
QWidget* ProduitPage::emptyState() {
    QPushButton* add = nullptr;
    // Without the right to edit, add stays null and the invitation is made without a button.
    if (state_->viewer().canEdit) {
        add = new QPushButton(T(QStringLiteral("add_product")));
        add->setObjectName(QStringLiteral("emptyAddProduit"));
        add->setProperty("look", QStringLiteral("primary"));
        add->setCursor(Qt::PointingHandCursor);
        connect(add, &QPushButton::clicked, this, [this] { state_->openCreate(); });
    }
    invitation_ = ModulePageUi::emptyState(QStringLiteral("inventory_2"), T(QStringLiteral("no_article_found")), add,
                                           T(QStringLiteral("start_by_adding_first_article")));
    invitation_->setObjectName(QStringLiteral("produitsEmpty"));
    noResult_ = nullptr;  // the previous view's, going with it
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("produitsEmptyPanel"));
    emptyStack_ = new QStackedLayout(panel);
    emptyStack_->addWidget(invitation_);
    syncEmptyState();
    return panel;
}

QWidget* ProduitPage::noResultPanel(const QString& subtitle) {
    auto* clear = new QPushButton(T(QStringLiteral("clear_filters")));
    clear->setObjectName(QStringLiteral("clearProduitFilters"));
    clear->setCursor(Qt::PointingHandCursor);
    // Two things narrow the list, so two are cleared: the text in the search edit and the filters
    // in the state.
    connect(clear, &QPushButton::clicked, this, [this] {
        searchEdit_->clear();
        state_->resetForm();
    });
    QWidget* panel = ModulePageUi::emptyState(QStringLiteral("search_off"), T(QStringLiteral("no_article_found")), clear, subtitle);
    panel->setObjectName(QStringLiteral("produitsNoResult"));
    // Kept on the panel so that syncEmptyState can tell whether the text still fits the current
    // search.
    panel->setProperty("subtitle", subtitle);
    return panel;
}

// Chooses the page of the empty stack and whether the floating button shows. It runs after a
// filter change, after the status view changes what it shows and after a rebuild, so it must cope
// with a stack, a status or a floating button that does not exist.
void ProduitPage::syncEmptyState() {
    // The invitation belongs to a shop without products: a list narrowed to nothing says so.
    const bool narrowed = state_->narrowed();
    if (emptyStack_ && narrowed) {
        const QString subtitle = state_->search().isEmpty()
                                     ? QString()
                                     : T(QStringLiteral("no_results_found_for")).replace(QStringLiteral("{term}"), state_->search());
        // The panel is rebuilt only when its text changes. Going from "ab" to "abc" in the search
        // makes a new one; changing the category under the same search keeps it.
        if (!noResult_ || noResult_->property("subtitle").toString() != subtitle) {
            // Deleted later, not at once: the panel's own clear button can lead here in the middle
            // of its click, for instance when the search is emptied while a category still narrows
            // the list.
            if (noResult_) noResult_->deleteLater();
            noResult_ = noResultPanel(subtitle);
            emptyStack_->addWidget(noResult_);
        }
        emptyStack_->setCurrentWidget(noResult_);
    } else if (emptyStack_) {
        emptyStack_->setCurrentWidget(invitation_);
    }
    // The floating button hides in one case only: the list is empty and no filter narrows it, when
    // the invitation is on show. An empty list that is narrowed keeps it, as the "no result" panel
    // has no add button.
    if (fab_ && status_) fab_->setVisible(narrowed || status_->shown() != ModelStatusView::Shown::empty);
}

// Runs once from the constructor and then at each listReplaced. The view and its status view are
// made anew together, so both pointers change here and code elsewhere must not keep the old ones.
void ProduitPage::rebuildView() {
    // Gone from the layout at once; deleted once back in the event loop (a tap may be on it).
    if (status_) {
        status_->hide();
        viewHost_->removeWidget(status_);
        status_->deleteLater();
    }
    view_ = new ProduitListView(*state_);
    connect(view_, &ProduitListView::tapped, this, &ProduitPage::onTapped);
    status_ = new ModelStatusView(state_->list(), view_, [this] { return emptyState(); });
    status_->setObjectName(QStringLiteral("produitsStatus"));
    // Installed before the widget enters the layout, so that its first resize already reaches
    // eventFilter.
    status_->installEventFilter(this);
    // The empty panel has its own add button, where the floating one would lie over it.
    connect(status_, &ModelStatusView::shownChanged, this, &ProduitPage::syncEmptyState);
    syncEmptyState();
    viewHost_->addWidget(status_);
    const bool table = state_->view() == ProduitPageState::View::table;
    toggle_->setVisible(!state_->isListViewMobileOnly());
    toggle_->setIcon(Icons::icon(table ? QStringLiteral("view_list") : QStringLiteral("view_module"), Qt::white, 26));
}

void ProduitPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Judged by the page's own new size, not the screen's, so resizing a window can switch between
    // the phone and the wide arrangement.
    const ScreenMetrics m{QSizeF(e->size()), devicePixelRatioF()};
    // Told to the state before anything else is arranged: placeFab at the end reads
    // isListViewMobileOnly from it.
    state_->layoutFor(isMobile(m));
    const bool wide = !isMobile(m);
    stats_->setMobile(!wide);
    // A phone's bar holds the title beside the transfers, alerts and print actions: a smaller
    // title, narrower buttons.
    frame_->setTitleLook(wide ? "appBarTitle" : "appBarTitleSmall");
    // The casts give the list a single element type; a braced list that mixes BadgeButton and
    // QToolButton pointers would not compile in this loop.
    for (QToolButton* b : {static_cast<QToolButton*>(transfersButton_), static_cast<QToolButton*>(alertsButton_), printButton_, moreButton_})
        b->setFixedWidth(wide ? 44 : 38);
    // A phone's bar has no room for the guide, the import and the print beside the title.
    for (QToolButton* b : {guideButton_, importButton_, printButton_})
        if (b) b->setVisible(wide);
    moreButton_->setVisible(!wide);
    // The filters move only when the width crosses the limit, not at each resize. wideFilters_
    // starts false, which matches the vertical layout the constructor makes, so a page that opens
    // as a phone needs no move.
    if (wide != wideFilters_) {
        wideFilters_ = wide;
        relayoutFilters();
    }
    placeFab();
}

bool ProduitPage::eventFilter(QObject* watched, QEvent* event) {
    // Laid out before the list's first answer: the list is asked at the rows that fill it.
    if (watched == status_ && event->type() == QEvent::Resize) view_->expectSize(status_->size());
    return QWidget::eventFilter(watched, event);
}

void ProduitPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Opened or back on top: the alerts are counted, then every minute while shown.
    state_->setShown(true);
    // The bottom bar has its height once the frame is laid out.
    QTimer::singleShot(0, this, &ProduitPage::placeFab);
}

// The counterpart of showEvent: without it the state would go on believing the page is shown.
void ProduitPage::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    state_->setShown(false);
}

void ProduitPage::placeFab() { ModulePageUi::placeFabAboveBar(fab_, frame_->bottomBar(), state_->isListViewMobileOnly()); }

void ProduitPage::refused() { MakeForm::errorMessage(toasts_, T(QStringLiteral("action_not_permitted")), QStringLiteral("Erreur")); }

// A tap on the row itself and one on its view button do the same thing. Rights are checked on the
// way: openEditor answers false when it does not open, which brings the refusal message, and
// askDelete asks before it shows its question.
void ProduitPage::onTapped(int row, P::Hit hit, QPoint at) {
    // The row is only a position, so it is resolved at the tap; a row that has no product ends it
    // silently.
    const std::optional<Produit> p = state_->produitAt(row);
    if (!p) return;
    switch (hit) {
    case P::Hit::none:
    case P::Hit::view: state_->openDetail(*p); break;
    case P::Hit::edit:
        if (!state_->openEditor(*p)) refused();
        break;
    case P::Hit::remove: askDelete(*p, QStringLiteral("Confirmation")); break;
    case P::Hit::menu: openItemMenu(*p, at); break;
    case P::Hit::labels: printBarcodeLabels(*p); break;
    }
}

// The product is copied into the callback because p refers to the caller's object, in onTapped a
// local that is gone when that method returns. The question is opened over the window, and so it
// is the window's top overlay that is closed.
void ProduitPage::askDelete(const Produit& p, const QString& title) {
    if (!state_->mayDelete()) return refused();
    QPointer<ProduitPage> self(this);
    MessageBox::confirm(
        T(QStringLiteral("delete_article_confirmation")),
        [self, p] {
            ModalOverlay::closeTop(QVariant(), self ? self->window() : nullptr);
            if (self) self->state_->deleteProduit(p);
        },
        title, {}, window());
}

// Built afresh at each opening, since its entries depend on the rights. popup returns at once, so
// each entry holds its own copy of the product.
void ProduitPage::openItemMenu(const Produit& p, QPoint at) {
    if (menu_) menu_->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("produitMenu"));
    // The menu deletes itself when closed, and menu_, a QPointer, then turns null. That is why the
    // test above is enough and nothing else resets menu_.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(Icons::icon(QStringLiteral("visibility"), Theme::slate, 20), T(QStringLiteral("view_details")), this,
                    [this, p] { state_->openDetail(p); })
        ->setData(QStringLiteral("view"));
    // The entries follow the rights when the menu opens; a choice asks them again.
    if (state_->mayEdit())
        menu->addAction(Icons::icon(QStringLiteral("edit"), Theme::brand, 20), T(QStringLiteral("edit")), this,
                        [this, p] { state_->openEditor(p); })
            ->setData(QStringLiteral("edit"));
    if (state_->mayDelete())
        menu->addAction(Icons::icon(QStringLiteral("delete"), Theme::errorRed, 20), T(QStringLiteral("delete")), this,
                        [this, p] {
                            if (state_->mayDelete()) askDelete(p, T(QStringLiteral("confirmation")));
                        })
            ->setData(QStringLiteral("delete"));
    menu->addAction(Icons::icon(QStringLiteral("qr_code"), Theme::slate, 20), T(QStringLiteral("barcode")), this,
                    [this, p] { printBarcodeLabels(p); })
        ->setData(QStringLiteral("barcode"));
    menu_ = menu;
    menu->popup(at);
}

void ProduitPage::showAlerts() { ProduitAlertsSheet::show(window(), *state_); }

// The barcode is computed when the sheet opens; the labels are printed when the sheet calls back
// with its request, by which time the page may be gone.
void ProduitPage::printBarcodeLabels(const Produit& p) {
    QPointer<ProduitPage> self(this);
    ArticlePrintSheets::showBarcodeLabelPrintSheet(
        window(), ProduitLabels::currentBarcode(p),
        [self, p](const BarcodeLabelRequest& request) {
            if (!self) return;
            // The failure handler takes the toast center by reference and not the page, because
            // the printing can fail after the page has closed. The toast center must therefore
            // outlive the task.
            runInBackground(self->state_->printLabels(p, request), [&toasts = self->toasts_](std::exception_ptr e) {
                // Rethrown only to sort it by type. The first matching catch wins, so an error
                // with a translation key comes before the general one, whose raw text is shown.
                try {
                    std::rethrow_exception(e);
                } catch (const dorvik::Error& error) {
                    MakeForm::errorMessage(toasts, AppTranslations::tr(error.translationKey()), AppTranslations::tr(QStringLiteral("error")));
                } catch (const std::exception& error) {
                    MakeForm::errorMessage(toasts, QString::fromUtf8(error.what()), AppTranslations::tr(QStringLiteral("error")));
                }
            });
        },
        p.nom);
}

void ProduitPage::printList() {
    QPointer<ProduitPage> self(this);
    // The page pointer and the toast center are parameters of the coroutine, not captures.
    // Parameters live in the coroutine's frame, whereas captures live in the lambda object, a
    // temporary that is gone after this statement while the coroutine may still be suspended.
    runInBackground(
        [](QPointer<ProduitPage> self, ToastCenter& toasts) -> QCoro::Task<void> {
            MakeForm::waitWidget(true);
            std::optional<ProduitStockReport::Built> built;
            QString failure;
            try {
                // Held in a named local so that the task stays alive in the coroutine's frame
                // while it is awaited.
                auto building = self->state_->stockReport();
                built = co_await building;
            } catch (const dorvik::Error& e) {
                failure = AppTranslations::tr(e.translationKey());
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
            // Comes before the test of self: the wait must be taken down even when the page was
            // closed during the building.
            MakeForm::waitWidget(false);
            if (!self) co_return;
            // built is empty only when one of the catches above ran, so failure has been set by
            // then.
            if (!built) {
                MakeForm::errorMessage(toasts, failure, T(QStringLiteral("error")));
                co_return;
            }
            using Outcome = ProduitStockReport::Built::Outcome;
            if (built->outcome == Outcome::empty) {
                MakeForm::errorMessage(toasts, T(QStringLiteral("no_products_found")), T(QStringLiteral("stock")));
                co_return;
            }
            if (built->outcome == Outcome::tooLarge) {
                // The count replaces the placeholder in the translated text as plain digits: 12000
                // is shown as "12000", without a separator.
                MakeForm::errorMessage(toasts, T(QStringLiteral("stock_report_too_large")).replace(QStringLiteral("{count}"), QString::number(built->count)),
                                       T(QStringLiteral("stock")));
                co_return;
            }
            // The wait's scrim goes first; the sheet opens once it has.
            co_await platform::sleepFor(100, self->state_->clock());
            // Tested again because the page may have been closed or left during the pause; the
            // preview must not open over another page.
            if (!self || !self->isVisible()) co_return;
            ArticlePrintSheets::showArticleStockPdfPreview(self->window(), built->fileName, built->bytes, built->subtitle, built->summary,
                                                           built->title);
        }(self, toasts_),
        logBackgroundFailure(QStringLiteral("stock list")));
}
