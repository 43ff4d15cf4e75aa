/*
 * Puts the category screen together and routes its actions. CategoriePageState holds the search,
 * selection, rights and layout; its signals make the page rebuild the list or refresh the side
 * panel. Taps from the list arrive in onTapped(), which selects, edits, deletes or opens the
 * actions of a category, while the product panel leads to produitOptions(). Sheets and background
 * work hold a guarded pointer to the page and check it before use, since they can outlast it.
 * Writes made through the sheets and picture actions report back through wrote() on the state.
 */
#include "categories/ui/categorie_page.h"

#include "catalogue/ui/barcode_wedge_filter.h"
#include "categories/categorie_produits_state.h"
#include "categories/ui/categorie_actions_opener.h"
#include "categories/ui/categorie_edit_sheet.h"
#include "categories/ui/categorie_produits_panel.h"
#include "categories/ui/categorie_guide.h"
#include "categories/ui/categorie_list_view.h"
#include "categories/ui/image_url_dialog.h"
#include "categories/ui/price_update_wizard_sheet.h"
#include "categories/ui/produit_image_copy_sheet.h"
#include "categories/ui/produit_quick_actions_sheet.h"
#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "session/session_user_source.h"
#include "shell/shell_icons.h"
#include "shell/ui/desktop_bottom_bar.h"
#include "shell/ui/module_page_frame.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/pos_mobile_list_ui.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace P = CategorieListPaint;

namespace {
// Categories are the catalogue's: the products tab is the one the bar shows as current.
constexpr int kProductsTab = 5;

QWidget* sidePlaceholder() {
    auto* w = new EmptyState(ShellIcons::categories, T("select_category"), T("click_category_to_view_articles"));
    w->setObjectName(QStringLiteral("categorySidePlaceholder"));
    return w;
}
}  // namespace

// The order of construction matters: the opener needs the scanner, the products state needs the
// opener's writer, and the panel needs the products state. The widgets must exist before
// rebuildView() and refreshSide() run near the end, as both use them without a check.
CategoriePage::CategoriePage(Boutique shop, bool withDrawer, Navigator& nav, CategoriePageSources sources, ToastCenter& toasts,
                             BarcodeWedgeFilter* scanner, QWidget* parent)
    : QWidget(parent), state_(new CategoriePageState(shop, std::move(sources), this)), nav_(nav), toasts_(toasts), scanner_(scanner) {
    setObjectName(QStringLiteral("CategoriePage"));
    images_ = new CategorieImageActions(state_->sources(), *this, this);
    // Without a scanner from the caller the page makes its own, because the opener takes it by
    // reference.
    if (!scanner_) scanner_ = new BarcodeWedgeFilter(state_->sources().clock, this);
    opener_ = new CategorieActionsOpener(
        CategorieActionsContext{state_->sources().session, state_->sources().db, state_->sources().guard, nav_, *scanner_, this, state_->sources().images, toasts_}, this);
    produits_ = new CategorieProduitsState(*state_, opener_->writer(), this);
    auto* content = content_ = new QWidget;
    // Lets the widget paint the Window colour of its palette, which rebuildView() sets for the
    // current layout.
    content->setAutoFillBackground(true);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 14, 16, 14);
    body->setSpacing(10);

    // Shared by the compact and the wide search field, so both write to the same search in the
    // state.
    const auto onSearch = [this](const QString& t) { state_->setSearch(t); };
    compactSearch_ = PosMobileListUi::searchPanel(T("search_category"), onSearch);
    compactSearch_->setObjectName(QStringLiteral("categorySearchPanel"));
    compactEdit_ = compactSearch_->findChild<QLineEdit*>();
    wideSearch_ = new QWidget;
    auto* ws = new QVBoxLayout(wideSearch_);
    ws->setContentsMargins(0, 0, 0, 0);
    ws->setSpacing(8);
    auto* heading = HeadingKit::label(T("categories_list"), HeadingKit::heading(22), wideSearch_);
    heading->setObjectName(QStringLiteral("categoriesHeading"));
    heading->setAlignment(Qt::AlignHCenter);
    ws->addWidget(heading);
    wideEdit_ = new QLineEdit;
    wideEdit_->setObjectName(QStringLiteral("terme"));
    ws->addWidget(ModulePageUi::fieldDecoration(wideEdit_, T("search_category"), QStringLiteral("search")));
    connect(wideEdit_, &QLineEdit::textChanged, this, onSearch);
    body->addWidget(compactSearch_);
    body->addWidget(wideSearch_);

    listRow_ = new QHBoxLayout;
    listRow_->setContentsMargins(0, 0, 0, 0);
    listRow_->setSpacing(12);
    listHost_ = new QVBoxLayout;
    listHost_->setContentsMargins(0, 0, 0, 0);
    listRow_->addLayout(listHost_, 2);
    // The pages must be added in the order of CategoriePageState::SidePanel, because refreshSide()
    // uses the enum value as the index.
    side_ = new QStackedWidget;
    side_->setObjectName(QStringLiteral("categorySidePanel"));
    side_->addWidget(new QWidget);        // nothing
    side_->addWidget(sidePlaceholder());  // no category chosen yet
    panel_ = makePanel();
    side_->addWidget(panel_);  // the chosen category's products
    listRow_->addWidget(side_, 4);
    body->addLayout(listRow_, 1);

    ModulePageSetup setup;
    setup.title = shop.nom.toUpper();
    setup.shop = shop;
    setup.withDrawer = withDrawer;
    setup.tabIndex = kProductsTab;
    frame_ = new ModulePageFrame(nav, setup, content, this);
    frame_->addBarAction(QStringLiteral("help_outline"), QStringLiteral("categoryGuide"), T("usage_guide_title"),
                         [this] { showGuide(); });
    // The icon given here is a start value; rebuildView() sets the icon that fits the view and
    // hides the button on a compact page.
    toggle_ = frame_->addBarAction(QStringLiteral("view_list"), QStringLiteral("viewToggle"), T("display"),
                                   [this] { state_->toggleView(); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(frame_);

    // The right is read once, at construction: a right gained later does not bring the button.
    if (state_->mayAdd()) {
        fab_ = ModulePageUi::fab(T("add_category"), [this] { showAddCategorieWidget(); });
        fab_->setObjectName(QStringLiteral("addCategorie"));
        // A child of the page and not of a layout, so it floats over the content. raise() keeps it
        // above the frame, and placeFab() positions it.
        fab_->setParent(this);
        fab_->raise();
    }

    connect(state_, &CategoriePageState::viewChanged, this, &CategoriePage::rebuildView);
    connect(state_, &CategoriePageState::sidePanelChanged, this, &CategoriePage::refreshSide);
    connect(state_, &CategoriePageState::toast, this, [this](bool ok, const QString& m, const QString& title) {
        ok ? MakeForm::successMessage(toasts_, m, title) : MakeForm::errorMessage(toasts_, m, title);
    });
    connect(images_, &CategorieImageActions::toast, this, [this](bool ok, const QString& m, const QString& title) {
        ok ? MakeForm::successMessage(toasts_, m, title) : MakeForm::errorMessage(toasts_, m, title);
    });
    connect(images_, &CategorieImageActions::waitRequested, this, [](bool shown) { MakeForm::waitWidget(shown); });
    // A picture written here counts as a change of the categories, just like a save from the edit
    // sheet.
    connect(images_, &CategorieImageActions::wrote, state_, &CategoriePageState::wrote);
    connect(produits_, &CategorieProduitsState::toast, this, [this](bool ok, const QString& m, const QString& title) {
        ok ? MakeForm::successMessage(toasts_, m, title) : MakeForm::errorMessage(toasts_, m, title);
    });
    connect(produits_, &CategorieProduitsState::waitRequested, this, [](bool shown) { MakeForm::waitWidget(shown); });
    rebuildView();
    refreshSide();
    state_->sources().session.followUpdates(&shop);
}

CategoriePage::~CategoriePage() = default;

// Made anew for each status widget. Without the right to add, the button stays null and the text
// stands alone.
QWidget* CategoriePage::emptyState() {
    QPushButton* add = nullptr;
    if (state_->mayAdd()) {
        add = new QPushButton(T("add_category"));
        add->setObjectName(QStringLiteral("emptyAddCategorie"));
        add->setProperty("look", QStringLiteral("primary"));
        add->setCursor(Qt::PointingHandCursor);
        connect(add, &QPushButton::clicked, this, [this] { showAddCategorieWidget(); });
    }
    QWidget* empty = ModulePageUi::emptyState(ShellIcons::categories, T("no_category_found"), add,
                                              T("start_by_adding_first_category"));
    empty->setObjectName(QStringLiteral("categoriesEmpty"));
    return empty;
}

// Replaces the list and its status widget, then brings the bar, title, background, search, side
// panel and floating button in line with the layout. It runs at construction, on viewChanged, and
// from resizeEvent() when the built layout no longer fits.
void CategoriePage::rebuildView() {
    // Remembered so that resizeEvent() can tell whether the view on screen still matches the
    // state.
    builtShowTable_ = state_->showTable();
    builtCompact_ = state_->isCompact();
    if (status_) {
        // deleteLater() waits for the event loop, so the old widget is hidden and taken out of the
        // layout first; otherwise it would stay visible beside the new one for a moment.
        status_->hide();
        listHost_->removeWidget(status_);
        status_->deleteLater();
    }
    view_ = new CategorieListView(*state_);
    connect(view_, &CategorieListView::tapped, this, &CategoriePage::onTapped);
    status_ = new ModelStatusView(state_->list(), view_, {}, emptyState());
    status_->setObjectName(QStringLiteral("categoriesStatus"));
    listHost_->addWidget(status_);
    // A compact page offers no switch between cards and table.
    toggle_->setVisible(!state_->isCompact());
    toggle_->setIcon(Icons::icon(state_->showTable() ? QStringLiteral("view_list") : QStringLiteral("view_module"), Qt::white, 26));
    frame_->setTitle(state_->isCompact() ? T("categories_list") : state_->shop().nom.toUpper());
    QPalette pal = content_->palette();
    pal.setColor(QPalette::Window, PosMobileListUi::pageBackground(state_->isCompact()));
    content_->setPalette(pal);
    relayoutSearch();
    refreshSide();
    placeFab();
}

void CategoriePage::relayoutSearch() {
    const bool compact = state_->isCompact();
    // The one search text follows the field that shows.
    QLineEdit* from = compact ? wideEdit_ : compactEdit_;
    QLineEdit* to = compact ? compactEdit_ : wideEdit_;
    // The state owns the search text. Equal text is left alone, since setText() would move the
    // cursor to the end.
    if (from && to && to->text() != state_->search()) {
        // Keeps setText() from sending textChanged, which would write the same search back into
        // the state.
        const QSignalBlocker block(to);
        to->setText(state_->search());
    }
    compactSearch_->setVisible(compact);
    wideSearch_->setVisible(!compact);
}

void CategoriePage::refreshSide() {
    // With nothing to show beside them the cards (or their empty state) take the whole width.
    const bool beside = !state_->isCompact() && !state_->showTable() &&
                        state_->sidePanel() != CategoriePageState::SidePanel::nothing;
    side_->setVisible(beside);
    // The side panel has a stretch of 4, so beside it the list gets 2 of 6 parts: of 1200 px to
    // share, 400 for the cards and 800 for the panel. A hidden panel takes no room, and the list
    // has the row to itself.
    listRow_->setStretchFactor(listHost_, beside ? 2 : 1);
    side_->setCurrentIndex(int(state_->sidePanel()));
}

void CategoriePage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Measured on the page and not on the screen, so a narrow window on a desktop can get the
    // phone layout too.
    const ScreenMetrics m{QSizeF(e->size()), devicePixelRatioF()};
    state_->layoutFor(isMobile(m));
    // If layoutFor() has already led to a rebuild through viewChanged, the remembered flags match
    // and the view is not built twice.
    if (state_->isCompact() != builtCompact_ || state_->showTable() != builtShowTable_) rebuildView();
    placeFab();
}

void CategoriePage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Back on top (or opened): the counts are read again and follow the minute.
    state_->setShown(true);
    // Runs once control is back in the event loop, when the bar has its place in the layout. With
    // the page as context, the call is dropped if the page is deleted first.
    QTimer::singleShot(0, this, &CategoriePage::placeFab);
}

void CategoriePage::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    state_->setShown(false);
}

// To be called after whatever moves the bottom bar or changes the layout: a resize, a rebuild, or
// the page being shown.
void CategoriePage::placeFab() { ModulePageUi::placeFabAboveBar(fab_, frame_->bottomBar(), state_->isCompact()); }

void CategoriePage::refused() { MakeForm::errorMessage(toasts_, T("action_not_permitted"), QStringLiteral("Erreur")); }

void CategoriePage::onTapped(int row, P::Hit hit) {
    // The list may have changed since the click; a row that no longer holds a category is ignored.
    const std::optional<Categorie> c = state_->categorieAt(row);
    if (!c) return;
    switch (hit) {
    case P::Hit::none:
        // Must come before openCategorieModal(), which reads the category from the selection and
        // not from an argument.
        state_->select(*c);
        // Cards beside the side panel show the choice there; elsewhere the category's sheet opens.
        if (state_->isCompact() || state_->showTable()) openCategorieModal();
        break;
    case P::Hit::edit:
        // Checked again although the button is painted just with the right, since the rights may
        // have changed after the last paint.
        if (!state_->mayAdd()) return refused();
        showAddCategorieWidget(*c);
        break;
    case P::Hit::remove: askDelete(*c); break;
    case P::Hit::actions:
        // On a phone the cards take no long press: the category's sheet holds its products.
        if (state_->isCompact() && !state_->showTable()) return;
        addProductFromCategorie(*c);
        break;
    }
}

// The category is copied into the answer's callback, so the one asked about is deleted even if the
// list or the selection changes while the question is open.
void CategoriePage::askDelete(const Categorie& c) {
    if (!state_->mayDelete()) return refused();
    QPointer<CategoriePage> self(this);
    MessageBox::confirm(
        T("confirm_delete_category"),
        [self, c] {
            // The question is closed before the deletion starts, and also when the page is gone;
            // in that case there is no window to name.
            ModalOverlay::closeTop(QVariant(), self ? self->window() : nullptr);
            if (self) self->state_->deleteCategorie(c);
        },
        QStringLiteral("Confirmation"), {}, window());
}

// With a category the sheet edits it, without one it adds. The right is checked here for both, so
// callers such as the floating button need no check of their own.
void CategoriePage::showAddCategorieWidget(std::optional<Categorie> categorie) {
    if (!state_->mayAdd()) return refused();
    QPointer<CategoriePage> self(this);
    CategorieEditSheet::open(state_->sources(), state_->shop(), std::move(categorie), toasts_, this, [self] {
        if (self) self->state_->wrote();
    });
}

// Shows the selected category in a sheet nine tenths tall. The panel is a new one, apart from the
// one beside the cards, but both work on the same produits_ and state_. Without a selection the
// sheet holds the placeholder and a general title.
void CategoriePage::openCategorieModal() {
    const std::optional<Categorie>& c = state_->selected();
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("categorySheetBody"));
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 8, 16, 16);
    l->addWidget(c ? static_cast<QWidget*>(makePanel()) : sidePlaceholder(), 1);
    const QString title = c ? c->nom : T("category");
    const QString subtitle = c ? CategoriePageState::countText(state_->produitCount(c->id)) : QString();
    BottomSheet* sheet = ModulePageUi::showSheet(body, this, ShellIcons::categories, subtitle, title, 0.9);
    sheet->setObjectName(QStringLiteral("categorieSheet"));
}

// The compact flag is passed once, when the panel is made. Both uses, the side panel and the
// sheet, get the same two connections here, so a held product and the add button act alike in
// either.
CategorieProduitsPanel* CategoriePage::makePanel() {
    auto* panel = new CategorieProduitsPanel(*produits_, *state_, state_->isCompact());
    connect(panel, &CategorieProduitsPanel::produitHeld, this, &CategoriePage::produitOptions);
    connect(panel, &CategorieProduitsPanel::addProduct, this, &CategoriePage::addProductToSelected);
    return panel;
}

// An empty result means that no product may be added now, and the user gets the refusal message
// instead of the editor.
void CategoriePage::addProductToSelected() {
    if (const std::optional<ProduitEditorArgs> args = produits_->addProductArgs()) nav_.pushPage(*args);
    else refused();
}

// Opens the actions of a category with two callbacks: the first reads its products and starts the
// price wizard, the second picks and uploads its picture. The opener knows neither, so the page
// stays in charge of both.
void CategoriePage::addProductFromCategorie(const Categorie& c) {
    QPointer<CategoriePage> self(this);
    opener_->open(
        c, state_->shop(),
        [self, c] {
            if (!self) return;
            // The page and category are parameters, not captures: a coroutine copies its
            // parameters into its own frame, while captures would die with the temporary lambda at
            // the first suspension.
            runInBackground([](QPointer<CategoriePage> page, Categorie cat) -> QCoro::Task<void> {
                if (!page) co_return;
                const auto products = co_await page->produits_->productsForPrices(cat);
                // The page may have been closed during the read, so the pointer is checked again
                // after co_await. No products value means no wizard.
                if (page && products) page->setProductPrice(*products);
            }(self, c), logBackgroundFailure(QStringLiteral("category prices")));
        },
        [self, c] {
            if (self)
                runInBackground([](QPointer<CategoriePage> page, Categorie cat) -> QCoro::Task<void> {
                    if (page) co_await page->images_->selectAndUploadCategoryImage(cat);
                }(self, c), logBackgroundFailure(QStringLiteral("category picture")));
        });
}

// The products are moved into the wizard, which works on the list as it was read. Prices written
// there reach the state through wrote().
void CategoriePage::setProductPrice(std::vector<Produit> products) {
    QPointer<CategoriePage> self(this);
    PriceUpdateWizardSheet::open(std::move(products), state_->shop(), opener_->writer(), state_->sources().clock,
                                 state_->sources().images, toasts_, this, [self] {
        if (self) self->state_->wrote();
    });
}

void CategoriePage::produitOptions(int row) {
    const std::optional<Produit> p = produits_->produitAt(row);
    if (!p) return;
    QPointer<CategoriePage> self(this);
    // A copy, because the sheet stays open while the product list may be read again and the row
    // may come to mean another product.
    const Produit produit = *p;
    ProduitQuickActionsSheet::Handlers h;
    // The editor gets the shop as it is in the state when the entry is tapped, but the product as
    // it was when the sheet opened.
    h.edit = [self, produit] {
        if (!self) return;
        ProduitEditorArgs args;
        args.boutique = self->state_->shop();
        args.produit = produit;
        self->nav_.pushPage(std::move(args));
    };
    h.removeBackground = [self, produit] {
        if (self)
            runInBackground([](QPointer<CategoriePage> page, Produit pr) -> QCoro::Task<void> {
                if (page) co_await page->produits_->removeBackground(std::move(pr));
            }(self, produit), logBackgroundFailure(QStringLiteral("background removal")));
    };
    // Goes on to a second sheet, where the products that are to receive this picture are chosen.
    h.applyImage = [self, produit] {
        if (self) self->selectProduitByCategorie(produit);
    };
    h.selectImage = [self, produit] {
        if (self)
            runInBackground([](QPointer<CategoriePage> page, Produit pr) -> QCoro::Task<void> {
                if (page) co_await page->images_->selectAndUploadProductImage(std::move(pr));
            }(self, produit), logBackgroundFailure(QStringLiteral("product picture")));
    };
    ProduitQuickActionsSheet::open(produit, state_->shop(), std::move(h), state_->sources().clock, this);
}

// Copies the picture of one product to others in three steps: read the possible targets, let the
// user choose in a sheet, then copy in the background. The page is checked before each step, as it
// may close while the read runs or the sheet is open.
void CategoriePage::selectProduitByCategorie(const Produit& p) {
    QPointer<CategoriePage> self(this);
    runInBackground([](QPointer<CategoriePage> page, Produit source) -> QCoro::Task<void> {
        if (!page) co_return;
        // Nothing shows until the category's products are read.
        std::vector<Produit> candidates = co_await page->produits_->copyTargets(source);
        if (!page) co_return;
        ProduitImageCopySheet::open(std::move(candidates), [page, source](std::vector<Produit> targets) {
            if (page)
                runInBackground(page->produits_->copyImage(source, std::move(targets)),
                                logBackgroundFailure(QStringLiteral("picture copy")));
        }, page);
    }(self, p), logBackgroundFailure(QStringLiteral("picture copy targets")));
}

void CategoriePage::showGuide() { CategorieGuide::show(this); }

// The task is handed on without being awaited here: the caller awaits it and gets a string or no
// value.
QCoro::Task<std::optional<QString>> CategoriePage::askImageUrl() { return ImageUrlDialog::ask(this); }
