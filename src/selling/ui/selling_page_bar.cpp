// The selling screen's app bar: its actions, and the narrow form that keeps it within a phone's
// width (the cart behind its icon, the rarer actions in the overflow menu).
#include "selling/ui/selling_page.h"

#include "checkout/ui/cash_register_app_bar_button.h"
#include "documents/free_invoice_args.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "orders/boutique_cargo.h"
#include "roles/user_action.h"
#include "selling/catalogue_area_state.h"
#include "selling/selling_neighbours.h"
#include "selling/drafts_args.h"
#include "selling/selling_routes.h"
#include "shell/shell_routes.h"
#include "shell/ui/module_page_frame.h"
#include "session/session_user_source.h"
#include "ui/pos_mobile_list_ui.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

namespace {

// The outcome of opening the customer display, told at the top for a few seconds; a dismissed
// choice or a screen closed meanwhile tells nothing.
QCoro::Task<void> detachCustomerDisplay(QPointer<SellingPage> self) {
    const Boutique shop = self->controller().boutique();
    // The coroutine holds its own share, so the services outlast a page that closes while the
    // display is opening.
    const std::shared_ptr<DisplayServices> displays = self->controller().neighbours().displays;
    auto opening = displays->open(shop);
    const CustomerDisplayOpenResult result = co_await opening;
    const std::optional<QString> key = customerDisplayOpenMessage(result);
    if (!self || !self->isVisible() || !key) co_return;
    // Only the failed result is shown as an error; the other results that have a message count as
    // success.
    self->toasts().show(result == CustomerDisplayOpenResult::failed ? ToastCenter::Kind::Error : ToastCenter::Kind::Success,
                        AppTranslations::tr(QStringLiteral("customer_display_menu")), AppTranslations::tr(*key));
}

QCoro::Task<void> openFreeInvoice(QPointer<SellingPage> page, Navigator& nav) {
    // The sale guard must agree first. A refusal, or a page closed during the wait, opens no
    // invoice.
    auto guard = page->controller().neighbours().checkout.guardSale(page->controller().boutique(), false);
    const bool ok = co_await guard;
    if (!ok || !page) co_return;
    nav.pushPage(FreeInvoiceArgs{page->controller().boutique(), page->controller().args().fromBottom, std::nullopt, false});
}

}  // namespace

// Two separate causes: a compact device, or a window so narrow that the mobile arrangement is
// used. A desktop window pulled narrow therefore gets the phone's bar too.
bool SellingPage::narrowBar() const { return compact() || arrangement_ == SellingScreenLayout::Arrangement::mobile; }

void SellingPage::fitShopName() {
    if (!shopName_) return;
    // The width was fixed once, from the window as it was before its first layout: a long name
    // lost its end with no sign of it.
    shopName_->ensurePolished();
    // Measured after polishing, so that the font the style gives the label is the one counted.
    const QFontMetrics fm(shopName_->font());
    // A quarter of the window but at least 120: a window 1280 wide allows 320, one 400 wide allows
    // 120 rather than 100.
    const int cap = qMax(120, window()->width() / 4);
    const int frameWidth = shopName_->contentsMargins().left() + shopName_->contentsMargins().right() + 2 * shopName_->margin() + 4;
    const int whole = fm.horizontalAdvance(shopNameText_) + frameWidth;
    const int width = qMin(whole, cap);
    // The frame counts against the limit. With a limit of 320 and a frame of 10, a text 400 wide
    // needs 410, so it is cut to fit 310 and the label becomes 320 wide.
    shopName_->setText(whole <= cap ? shopNameText_ : fm.elidedText(shopNameText_, Qt::ElideRight, cap - frameWidth));
    shopName_->setFixedWidth(width);
}

void SellingPage::refreshBar() {
    // The badge stands for the whole bar, as addBarActions() makes it along with the widgets used
    // untested below. Those tested for null exist only for some shops.
    if (!badge_) return;
    // Without a cart panel beside the catalogue the cart is behind the bar's icon.
    const bool narrow = narrowBar();
    const auto badge = SellingScreenLayout::cartBadge(int(controller_->panier().size()));
    cartAction_->setVisible(narrow);
    badge_->setVisible(narrow && badge.has_value());
    if (badge) badge_->setText(*badge);
    viewSwitch_->setVisible(!narrow);
    // The tip names the view a press leads to, not the current one: in table mode it offers the
    // grid.
    viewSwitch_->setToolTip(T(catalogueState_->savedMode() == ProduitViewMode::table ? QStringLiteral("grid_view")
                                                                                     : QStringLiteral("table_view")));
    if (shopName_) shopName_->setVisible(!narrow);
    fitShopName();
    if (pill_) pill_->setCompact(narrow);
    if (displayAction_) displayAction_->setVisible(displays_ && displays_->extraScreen());
    const bool drafts = controller_->draftsAllowed();
    const bool wholesale = controller_->peutActiverVenteEnGros();
    if (freeInvoice_) freeInvoice_->setVisible(!narrow);
    drafts_->setVisible(!narrow && drafts);
    wholesale_->setVisible(!narrow && wholesale);
    {
        // The checkbox's toggled signal calls setVenteEnGros(). Without the block, copying the
        // controller's state into the box would count as a press by the user.
        const QSignalBlocker block(wholesale_);
        wholesale_->setChecked(controller_->venteEnGros());
    }
    const QList<QAction*> entries = overflow_->menu() ? overflow_->menu()->actions() : QList<QAction*>{};
    bool anyEntry = false;
    for (QAction* a : entries) {
        const QString role = a->property("role").toString();
        if (role == QLatin1String("drafts")) a->setVisible(drafts);
        if (role == QLatin1String("wholesale")) {
            a->setVisible(wholesale);
            const QSignalBlocker block(a);
            a->setChecked(controller_->venteEnGros());
        }
        // Read after the entry's own visibility is set. The free invoice entry has no rule here
        // and stays visible, so it alone is enough to keep the menu button.
        anyEntry = anyEntry || a->isVisible();
    }
    // Appears only in the narrow bar and only with something to offer: a shop without free
    // invoices, drafts and wholesale gets no empty menu.
    overflow_->setVisible(narrow && anyEntry);
    refreshMobileButtons();
}

// Call once, after the frame exists. Widgets whose visibility can change are made here whatever
// the state, and the closing refreshBar() decides which of them show.
void SellingPage::addBarActions(ModulePageFrame* frame) {
    const Boutique& shop = controller_->boutique();
    QPointer<SellingPage> self(this);
    cartAction_ = frame->addBarAction(QStringLiteral("shopping_cart"), QStringLiteral("cartAction"), T(QStringLiteral("order")),
                                      [self] {
                                          if (self) runInBackground(self->showCart(), logBackgroundFailure(QStringLiteral("selling.cart")));
                                      });
    // A child of the cart button, so it moves and hides with it; the position further down is
    // relative to that button.
    badge_ = new QLabel(cartAction_);
    badge_->setObjectName(QStringLiteral("cartBadge"));
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setMinimumSize(18, 18);
    Theme::setLook(badge_, "alertCount");
    badge_->move(18, 0);
    if (shop.caisse) {
        pill_ = new CashRegisterAppBarButton(controller_->context().cash, controller_->neighbours().checkout.showCashSheet, shop, compact());
        frame->addBarWidget(pill_);
    }
    const auto user = controller_->context().session.user();
    // Needs a shop type that allows it, no cargo shop, and a signed-in user with the right to
    // sell. This is decided once, when the bar is built.
    const bool freeInvoice = BoutiqueCargo::allowsFreeInvoiceBoutique(shop) && !BoutiqueCargo::isCargoBoutique(shop) && user &&
                             user->can(UserAction::vendreDesProduits, controller_->context().session.roles());
    // Shared by the bar's button and the menu entry, so the wide and the narrow bar do the same
    // thing.
    const auto toFreeInvoice = [self] {
        if (self) runInBackground(openFreeInvoice(self, self->nav_), logBackgroundFailure(QStringLiteral("selling.freeInvoice")));
    };
    if (freeInvoice)
        freeInvoice_ = frame->addBarAction(QStringLiteral("receipt_long"), QStringLiteral("freeInvoice"),
                                           T(QStringLiteral("free_invoice_caisse_tooltip")), toFreeInvoice);
    if (controller_->isHospitality() || controller_->isPressing() || shop.isHospitality()) {
        // Pressing decides the icon and the tip, while the press itself asks the controller again
        // whether to open the restaurant orders.
        const bool pressing = controller_->isPressing();
        frame->addBarAction(pressing ? QStringLiteral("local_laundry_service") : QStringLiteral("restaurant"), QStringLiteral("ordersInProgress"),
                            T(pressing ? QStringLiteral("pressing_deposits_in_progress") : QStringLiteral("orders_in_progress")), [self] {
                                if (!self) return;
                                self->nav_.push(ModuleRoutes::commandes,
                                                {{ModuleArgs::boutique, self->controller_->boutique().toJson()},
                                                 {ModuleArgs::proFormat, true},
                                                 {ModuleArgs::openRestaurantOrders, self->controller_->isHospitality()}});
                            });
    }
    const auto toDrafts = [self] {
        if (self) self->nav_.pushPage(DraftsArgs{self->controller_->boutique()});
    };
    drafts_ = frame->addBarAction(QStringLiteral("description"), QStringLiteral("draftsAction"), T(QStringLiteral("drafts")), toDrafts);
    drafts_->setVisible(false);
    wholesale_ = new QCheckBox(T(QStringLiteral("wholesale_price")));
    wholesale_->setObjectName(QStringLiteral("wholesaleSwitch"));
    Theme::setLook(wholesale_, "onBar");
    wholesale_->setVisible(false);
    connect(wholesale_, &QCheckBox::toggled, this, [this](bool on) { controller_->setVenteEnGros(on); });
    frame->addBarWidget(wholesale_);

    // The same actions for a narrow bar.
    QList<PosMobileListUi::MenuEntry> entries;
    // Runs parallel to entries: each entry pushed needs its role pushed in the same order, as the
    // two are matched by index below.
    QStringList roles;
    if (freeInvoice) {
        entries.push_back({QStringLiteral("receipt_long"), T(QStringLiteral("free_invoice_caisse_tooltip")), toFreeInvoice});
        roles << QStringLiteral("freeInvoice");
    }
    entries.push_back({QStringLiteral("description"), T(QStringLiteral("drafts")), toDrafts});
    roles << QStringLiteral("drafts");
    // Flips the controller's own state rather than reading the entry's tick; refreshBar() sets the
    // tick from the controller.
    entries.push_back({QStringLiteral("local_offer"), T(QStringLiteral("wholesale_price")), [self] {
                           if (self) self->controller_->setVenteEnGros(!self->controller_->venteEnGros());
                       }});
    roles << QStringLiteral("wholesale");
    overflow_ = qobject_cast<QToolButton*>(PosMobileListUi::appBarOverflowMenu(entries));
    overflow_->setObjectName(QStringLiteral("sellingOverflow"));
    const QList<QAction*> actions = overflow_->menu()->actions();
    // With a free invoice the roles sit at 0, 1 and 2; without one, drafts is 0 and wholesale is
    // 1. The double bound keeps the loop inside both lists should their lengths differ.
    for (int i = 0; i < actions.size() && i < roles.size(); ++i) {
        actions[i]->setProperty("role", roles[i]);
        actions[i]->setCheckable(roles[i] == QLatin1String("wholesale"));
    }
    overflow_->setVisible(false);
    frame->addBarWidget(overflow_);

    auto* display = frame->addBarAction(QStringLiteral("desktop_windows"), QStringLiteral("customerDisplay"),
                                        T(QStringLiteral("customer_display_detach")), [self] {
                                            if (self) runInBackground(detachCustomerDisplay(self));
                                        });
    displayAction_ = display;
    // Kept in the page so that the destructor removes the listener from the same object it was
    // added to.
    displays_ = controller_->neighbours().displays;
    if (displays_)
        displayListener_ = displays_->onExtraScreenChanged([self] {
            if (self) self->refreshBar();
        });
    viewSwitch_ = frame->addBarAction(QStringLiteral("view_module"), QStringLiteral("viewSwitch"), T(QStringLiteral("grid_view")), [self] {
        if (self) self->catalogueState_->toggleViewType();
    });
    // The full name is kept apart from the label, since fitShopName() may show it cut and needs
    // the whole text when the window grows again. The tooltip keeps the whole name too.
    shopNameText_ = shop.nom.toUpper();
    shopName_ = new QLabel(shopNameText_);
    shopName_->setObjectName(QStringLiteral("shopName"));
    shopName_->setToolTip(shopNameText_);
    Theme::setLook(shopName_, "barName");
    frame->addBarWidget(shopName_);
    // Gives the new widgets their first real visibility and texts; calls made before the bar
    // existed had no effect.
    refreshBar();
}
