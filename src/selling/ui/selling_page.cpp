/*
 * Builds the selling screen over one SellingController and lays it out again as the window
 * changes. The constructor completes the hooks first, since the controller takes them by move,
 * then puts the catalogue state, the cart line actions and the category reader on that controller
 * and starts it last. Changes in the controller or the catalogue state come back through
 * refreshBar(), while arrange() rebuilds what stands around the catalogue view and keeps the view
 * itself. Reading the whole catalogue waits for a first useful paint or a timer. create() adds the
 * module frame for the route.
 */
#include "selling/ui/selling_page.h"

#include "catalogue/categorie_keys.h"
#include "catalogue/visible_categories.h"
#include "checkout/ui/cash_register_app_bar_button.h"
#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/money.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "orders/boutique_cargo.h"
#include "restaurant/restaurant_floor.h"
#include "roles/user_action.h"
#include "selling/cart_line_actions.h"
#include "selling/catalogue_area_state.h"
#include "selling/selling_neighbours.h"
#include "selling/selling_routes.h"
#include "selling/table_assignment_state.h"
#include "selling/ui/cart_panel.h"
#include "selling/ui/catalogue_area_view.h"
#include "selling/ui/category_produits_panel.h"
#include "selling/ui/selling_sheets.h"
#include "selling/ui/selling_ui.h"
#include "selling/ui/table_assignment_sheet.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"
#include "shell/ui/module_page_frame.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/route_table.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Milliseconds from construction. If no paint with categories and rows has come by then, the whole
// catalogue is read all the same.
constexpr int kWholeCatalogueAtLatestMs = 3000;

}  // namespace

// The catalogue state, the line actions and the category reader are built from controller_ and
// declared after it in the class, so they are destroyed before it. Keep that order when adding a
// member that refers to the controller.
SellingPage::SellingPage(SellingArgs args, Navigator& nav, SellingContext context, SellingNeighbours neighbours,
                         ToastCenter& toasts, SellingScreenHooks hooks, BarcodeWedgeFilter* scanner, QWidget* parent)
    : QWidget(parent), nav_(nav), toasts_(toasts) {
    setObjectName(QStringLiteral("sellingPage"));
    // The controller keeps the hooks, and background work may call one late. A QPointer reads null
    // once the page is gone, where a captured this would dangle.
    QPointer<SellingPage> self(this);
    // What a test did not set, the page draws.
    if (!hooks.confirm)
        hooks.confirm = [self](QString title, QString text, QString ok, QString cancel) {
            return CheckoutUiTheme::confirmDialog(self.data(), std::move(title), std::move(text), std::move(ok), std::move(cancel));
        };
    if (!hooks.chooseAction)
        hooks.chooseAction = [self](QString title, QStringList labels) {
            return SellingSheets::chooseAction(self.data(), std::move(title), std::move(labels));
        };
    // This hook and the next two replace whatever the caller gave, because they answer from the
    // page's own state. isMobile goes through compact(), so a compact override counts here too.
    hooks.isShown = [self] { return self && self->isVisible(); };
    hooks.isMobile = [self] { return self && self->compact(); };
    hooks.closeCartSheet = [self] {
        if (self && self->cartSheet_)
            if (auto* sheet = qobject_cast<ModalOverlay*>(self->cartSheet_.data())) sheet->close();
    };
    // Must stay above the making of the controller, which moves context and neighbours away.
    if (!hooks.showPrintSheet) SellingScreenViews::addPrintSheet(hooks, context.clock, this, neighbours.printing);
    // The table and server choice: the floor plan starts loading before the skip test.
    hooks.loadTableFloorPlan = [self] {
        if (self) self->startFloorPlan();
    };
    // Copied out because args is moved into the controller below. The skip test holds this copy
    // and its own database handle, so it works without the page.
    const QString shopId = args.boutique.id;
    if (!hooks.shouldSkipHospitalityAssignment)
        hooks.shouldSkipHospitalityAssignment = [shopId, db = context.db] { return RestaurantFloor::shouldSkipAssignment(db, shopId); };
    if (!hooks.selectTable)
        hooks.selectTable = [self]() -> QCoro::Task<RestaurantAssignment> {
            // With the page gone no sheet can open, so the caller gets an answer with three empty
            // values and the last field true instead of waiting.
            if (!self) co_return RestaurantAssignment{std::nullopt, std::nullopt, std::nullopt, true};
            auto choose = self->selectTable();
            co_return co_await choose;
        };
    // The toasts are shown; a hook given (a test's recorder) hears them too.
    const auto toast = [&toasts](QString title, QString text) { MakeForm::errorMessage(toasts, text, title); };
    // The caller's hook is copied out before its slot is overwritten, so the wrapper can still
    // call it. The three notice hooks below are wrapped the same way.
    auto recorded = hooks.errorToast;
    hooks.errorToast = [recorded, toast](QString t, QString x) {
        if (recorded) recorded(t, x);
        toast(t, x);
    };
    auto recordedOk = hooks.successToast;
    hooks.successToast = [recordedOk, &toasts](QString t, QString x) {
        if (recordedOk) recordedOk(t, x);
        // The form helpers take the text before the title, the reverse of the hooks, hence x
        // before t.
        MakeForm::successMessage(toasts, x, t);
    };
    auto recordedTop = hooks.topNotice;
    hooks.topNotice = [recordedTop, &toasts](QString t, QString x, int ms, bool success) {
        if (recordedTop) recordedTop(t, x, ms, success);
        // The duration goes to the recorder only; the toast is shown with its kind, title and
        // text.
        toasts.show(success ? ToastCenter::Kind::Success : ToastCenter::Kind::Error, t, x);
    };
    auto recordedNotice = hooks.bottomNotice;
    hooks.bottomNotice = [recordedNotice, toast](QString t, QString x) {
        if (recordedNotice) recordedNotice(t, x);
        toast(t, x);
    };

    // From here on args, context, neighbours and hooks are moved from. Later code must read them
    // back through controller_, as the category reader below does.
    controller_ = std::make_unique<SellingController>(std::move(args), nav, std::move(context), std::move(neighbours),
                                                      std::move(hooks));
    const auto error = [&toasts](QString t, QString m) { MakeForm::errorMessage(toasts, m, t); };
    catalogueState_ = std::make_unique<CatalogueAreaState>(*controller_, error);
    actions_ = std::make_unique<CartLineActions>(*controller_, error);
    // The reader starts with a quick look; startWholeCatalogue() calls goLive() on it later. Each
    // callback builds a fresh list from the documents it gets.
    categories_ = std::make_unique<VisibleCategories>(controller_->context().db, controller_->context().cash.guard.get(), controller_->boutique().id, [self](const std::vector<docdb::Map>& maps) {
        if (!self) return;
        QList<Categorie> out;
        for (const docdb::Map& m : maps) {
            // The try stands inside the loop so that one bad document costs one category: of five
            // with one unreadable, four still reach the bar.
            try {
                out << Categorie::fromJson(m.value(CategorieKeys::id).toString(), m);
            } catch (const std::exception&) {
                // A category that does not read is left out of the bar.
            }
        }
        self->catalogueState_->setCategories(out);
        // Set after the list is handed over, even when that list is empty. eventFilter() ignores
        // paints until then, so a paint of the still unfilled view does not start the long read.
        self->categoriesShown_ = true;
    }, VisibleCategories::Failure{}, VisibleCategories::Start::quickLookFirst);
    categories_->onOutOfStock([self](int count) {
        if (self) self->catalogueState_->setOutOfStockCount(count);
    });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    body_ = new QHBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    root->addLayout(body_, 1);
    catalogueView_ = new CatalogueAreaView(*catalogueState_, compact(), scanner, this);
    // Both signals may come before the app bar exists: refreshBar() returns at once until
    // addBarActions() has made the badge.
    connect(catalogueState_.get(), &CatalogueAreaState::changed, this, &SellingPage::refreshBar);
    connect(controller_.get(), &SellingController::changed, this, &SellingPage::refreshBar);
    arrange();
    // The whole catalogue (the search list, every product's stock) is read once the first frame
    // is on screen, so a large shop opens as fast as a small one.
    catalogueView_->installEventFilter(this);
    // The page is the timer's context, so a page destroyed within the three seconds gets no call.
    QTimer::singleShot(kWholeCatalogueAtLatestMs, this, &SellingPage::startWholeCatalogue);
    // Comes last, so that whatever the controller does on starting finds the hooks, the signal
    // connections and the first layout in place.
    controller_->start(false);
}

// Only watches, and passes the event on. The filter runs before the view has painted, so the start
// is queued with a zero timer and comes after this paint. Several paints may queue it more than
// once; startWholeCatalogue() lets only the first through.
bool SellingPage::eventFilter(QObject* watched, QEvent* event) {
    // After the paint that shows the category bar and the first category's products; a shop
    // with nothing to show goes on after a short while anyway.
    if (watched == catalogueView_ && event->type() == QEvent::Paint && !wholeCatalogueStarted_ && categoriesShown_) {
        const auto* panel = catalogueView_->panel();
        if (catalogueState_->categories().isEmpty() || (panel && panel->rowCount() > 0))
            QTimer::singleShot(0, this, &SellingPage::startWholeCatalogue);
    }
    return QWidget::eventFilter(watched, event);
}

// Reached from the paint and from the latest-start timer, whichever comes first. The flag is set
// before any work, so the second call finds it and returns.
void SellingPage::startWholeCatalogue() {
    if (wholeCatalogueStarted_) return;
    wholeCatalogueStarted_ = true;
    categories_->goLive();
    runInBackground(controller_->ensureSearchProduitsLoaded(), logBackgroundFailure(QStringLiteral("selling.searchProduits")));
}

// displays_ is set only by addBarActions(), so a page used without a bar has no listener to
// remove. The shared pointer keeps the services alive up to this call.
SellingPage::~SellingPage() {
    if (displays_) displays_->removeExtraScreenListener(displayListener_);
}

bool SellingPage::compact() const { return compactOverride_.value_or(isMobile()); }

// An empty value gives the choice back to the device test. The bar is refreshed here as well,
// because arrange() returns early when nothing in the layout changes.
void SellingPage::setCompactOverride(std::optional<bool> compact) {
    compactOverride_ = compact;
    arrange();
    refreshBar();
}

// arrange() does nothing while the arrangement stays the same, yet the name's limit and the cart
// panel depend on the exact window size, so both are updated on each resize.
void SellingPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
    fitShopName();
    if (cartPanel_) cartPanel_->setWindowSize(window()->size());
}

void SellingPage::orderPress(bool fromMobile, bool proformat) {
    runInBackground(controller_->onOrderPress(fromMobile, proformat), logBackgroundFailure(QStringLiteral("selling.orderPress")));
}

// Called on each resize, so it rebuilds only when the arrangement or the compact state differs
// from the last build. Both are compared because an override can change the second at an unchanged
// width.
void SellingPage::arrange() {
    using namespace SellingScreenLayout;
    const Arrangement next = arrangementFor(width() > 0 ? width() : window()->width());
    const bool isCompact = compact();
    if (arranged_ && next == arrangement_ && isCompact == arrangedCompact_) return;
    arranged_ = true;
    arrangement_ = next;
    arrangedCompact_ = isCompact;
    // A narrow window shows the phone's catalogue too: the table's columns need a wide one.
    catalogueView_->setMobile(isCompact || next == Arrangement::mobile);

    // Take the old arrangement apart; the catalogue stays.
    while (QLayoutItem* item = body_->takeAt(0)) {
        // Deleting a layout item does not delete its widget, which is how the catalogue view
        // survives. The cart panel sits in a nested layout, so that one is emptied before it goes.
        if (item->layout()) {
            while (QLayoutItem* inner = item->layout()->takeAt(0)) delete inner;
        }
        delete item;
    }
    // Hidden at once but deleted by the event loop, so a rebuild reached from one of the panel's
    // own handlers does not destroy it under them. The QPointer then clears itself.
    if (cartPanel_) {
        cartPanel_->hide();
        cartPanel_->deleteLater();
    }
    if (mobileBar_) {
        mobileBar_->hide();
        mobileBar_->deleteLater();
        // A plain pointer, unlike cartPanel_, so it has to be cleared by hand.
        mobileBar_ = nullptr;
    }
    // The buttons are children of the bar and die with it; refreshMobileButtons() must not find
    // them in the list any more.
    mobileButtons_.clear();
    delete body_;
    // Vertical puts the order buttons above the catalogue, horizontal puts the cart beside it. The
    // casts give both branches the one type the conditional needs.
    body_ = next == Arrangement::mobile ? static_cast<QBoxLayout*>(new QVBoxLayout) : static_cast<QBoxLayout*>(new QHBoxLayout);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    static_cast<QVBoxLayout*>(layout())->addLayout(body_, 1);

    if (next == Arrangement::mobile) {
        mobileBar_ = new QWidget(this);
        auto* l = new QVBoxLayout(mobileBar_);
        l->setContentsMargins(10, 10, 10, 0);
        l->setSpacing(8);
        const OrderButtons set = SellingScreenLayout::mobileButtons(controller_->context().session.user(), controller_->boutique());
        const auto make = [&](const OrderButton& b, bool primary) {
            auto* button = new QPushButton;
            button->setObjectName(primary ? QStringLiteral("mobilePrimary") : QStringLiteral("mobileSecondary"));
            // The button carries its key and flag because refreshMobileButtons() sets the text
            // later, when the OrderButton it came from is gone.
            button->setProperty("key", b.key);
            button->setProperty("upper", b.upper);
            button->setProperty("proformat", b.proformat);
            button->setFixedHeight(45);
            button->setCursor(Qt::PointingHandCursor);
            Theme::setLook(button, primary ? "solid bigText heavy" : "dark bigText heavy");
            if (primary) Theme::setTone(button, Theme::Tone::brand);
            // Copied for the click handler: b refers into a local set that ends with arrange().
            const bool proformat = b.proformat;
            connect(button, &QPushButton::clicked, this, [this, proformat] { orderPress(false, proformat); });
            l->addWidget(button);
            mobileButtons_ << button;
        };
        if (set.primary) make(*set.primary, true);
        if (set.secondary) make(*set.secondary, false);
        refreshMobileButtons();
        body_->addWidget(mobileBar_);
        body_->addWidget(catalogueView_, 1);
    } else {
        const Shares shares = sharesFor(next);
        // The shares are stretch factors. With 6 and 3, a page 900 wide gives the catalogue about
        // 600 and the cart about 300.
        body_->addWidget(catalogueView_, shares.catalogue);
        CartPanel::Options o;
        o.wide = !isCompact;
        o.window = window()->size();
        cartPanel_ = new CartPanel(*controller_, *actions_, o, [this](bool m, bool p) { orderPress(m, p); }, this);
        connect(cartPanel_, &CartPanel::commentRequested, this, [this](const Panier& line) {
            runInBackground(comment(line), logBackgroundFailure(QStringLiteral("selling.comment")));
        });
        auto* holder = new QVBoxLayout;
        holder->setContentsMargins(0, 10, 10, 10);
        holder->addWidget(cartPanel_);
        body_->addLayout(holder, shares.cart);
    }
    // narrowBar() reads the arrangement and the compact state, and both may just have changed.
    refreshBar();
}

void SellingPage::startFloorPlan() {
    const SellingContext& ctx = controller_->context();
    // Each start makes a new state. The load below holds it only weakly, so a plan that arrives
    // after the choice is over is dropped.
    assignment_ = std::make_shared<TableAssignmentState>(controller_->boutique(), ctx.db, ctx.cash.guard.get(), ctx.session, ctx.country);
    std::weak_ptr<TableAssignmentState> weak = assignment_;
    // The lambda captures nothing and takes its data as parameters: a coroutine copies its value
    // parameters into its frame, while captures would die with the lambda object.
    auto load = [](std::weak_ptr<TableAssignmentState> weak, docdb::Database db, WriteGuardService& guard, platform::Clock& clock,
                   QString shop) -> QCoro::Task<void> {
        auto read = RestaurantFloor::loadFloorPlan(std::move(db), guard, clock, shop);
        RestaurantFloor::FloorPlan plan = co_await read;
        if (auto state = weak.lock()) state->setFloorPlan(std::move(plan));
    };
    runInBackground(load(weak, ctx.db, ctx.cash.guard.get(), ctx.clock, controller_->boutique().id), [weak](std::exception_ptr) {
        if (auto state = weak.lock()) state->setFloorPlanFailed();
    });
}

// Uses the state the controller's hook has preloaded, or starts one now. The local share keeps it
// alive while the sheet is open, and the reset afterwards makes the next choice load a new plan.
QCoro::Task<RestaurantAssignment> SellingPage::selectTable() {
    if (!assignment_) startFloorPlan();
    std::shared_ptr<TableAssignmentState> state = assignment_;
    auto sheet = TableAssignmentSheet::show(this, state, compact(), toasts_);
    RestaurantAssignment result = co_await sheet;
    assignment_.reset();
    co_return result;
}

// The line is taken by value because the signal's reference ends long before the answer comes.
QCoro::Task<void> SellingPage::comment(Panier line) {
    QPointer<SellingPage> self(this);
    auto ask = SellingSheets::askComment(this);
    const std::optional<QString> note = co_await ask;
    // No note means nothing is saved. An empty text is still a note and goes on to setComment().
    if (!self || !note) co_return;
    auto save = controller_->setComment(line, *note);
    co_await save;
}

QCoro::Task<void> SellingPage::showCart() {
    auto* sheet = new BottomSheet(this, 1 / 1.2, BottomSheet::Height::Exact);
    sheet->setObjectName(QStringLiteral("cartSheet"));
    CartPanel::Options o;
    o.wide = false;
    o.fromMobile = true;
    o.window = window()->size();
    auto* panel = new CartPanel(*controller_, *actions_, o, [this](bool m, bool p) { orderPress(m, p); });
    connect(panel, &CartPanel::commentRequested, this, [this](const Panier& line) {
        runInBackground(comment(line), logBackgroundFailure(QStringLiteral("selling.comment")));
    });
    sheet->panelLayout()->addWidget(panel, 1);
    // Stored before opening, so the closeCartSheet hook can find the sheet for as long as it
    // lives.
    cartSheet_ = sheet;
    sheet->open();
    auto wait = sheet->result();
    co_await wait;
}

// Only the pay button shows an amount: its label, a colon and the cart total in the shop's
// currency. refreshBar() calls this on controller changes, which keeps the total current.
void SellingPage::refreshMobileButtons() {
    for (QPushButton* b : std::as_const(mobileButtons_)) {
        const QString key = b->property("key").toString();
        if (key == QLatin1String("pay")) {
            b->setText(T(key) + QStringLiteral(": ") +
                       Money::moneyFormat(docdb::Value(controller_->total()), controller_->boutique().devise));
        } else {
            b->setText(b->property("upper").toBool() ? T(key).toUpper() : T(key));
        }
    }
}

QWidget* SellingPage::create(const docdb::Map& args, Navigator& nav, const SellingContext& context,
                             const SellingNeighbours& neighbours, ToastCenter& toasts, BarcodeWedgeFilter* scanner) {
    auto* page = new SellingPage(SellingArgs::fromMap(args, context.cash.clock), nav, context, neighbours, toasts, {}, scanner);
    ModulePageSetup setup;
    setup.title = AppTranslations::tr(QStringLiteral("cash_register"));
    setup.shop = page->controller().boutique();
    setup.withDrawer = args.value(ModuleArgs::fromBottom).toBool();
    setup.tabIndex = 1;
    auto* frame = new ModulePageFrame(nav, setup, page);
    frame->setProperty("route", ModuleRoutes::boutiqueSale);
    page->addBarActions(frame);
    // A page opened from the bottom tabs goes back to the dashboard by replacing all routes. The
    // handler holds nav by reference, so the navigator must outlive the frame.
    if (args.value(ModuleArgs::fromBottom).toBool())
        frame->setBackOverride([&nav] {
            nav.replaceAll(ShellRoutes::dashboard);
            return true;
        });
    return frame;
}

void registerSellingPage(BarcodeWedgeFilter* scanner, SellingContext context, SellingNeighbours neighbours,
                         ToastCenter& toasts) {
    // The factory keeps copies of the context and the neighbours for later openings, but only a
    // reference to toasts, which must live as long as the route is registered.
    RouteTable::add(SellingRoutes::boutiqueSale, [scanner, context, neighbours, &toasts](const docdb::Map& args, Navigator& nav) {
        return SellingPage::create(args, nav, context, neighbours, toasts, scanner);
    });
}
