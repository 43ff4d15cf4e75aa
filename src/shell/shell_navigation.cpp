/*
 * Turns a tap on a drawer entry or a bottom-bar tab into a change of the navigator's stack.
 * Destinations that need a shop go through ShopSelection first, and the rest of the work runs in a
 * callback that receives the pick. Each such callback tests a QPointer before touching a member,
 * as this object may be gone by then. Drawer entries push over the current screen, apart from the
 * dashboard and sign-out, while tabs replace the stack.
 */
#include "shell/shell_navigation.h"

#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "session/auth_routes.h"
#include "session/local_session.h"
#include "session/session_services.h"
#include "shell/bottom_bar_tabs.h"
#include "shell/selling_entry.h"
#include "shell/shell_routes.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace {
// The navigator is used after the wait only while alive holds, since the owner may be destroyed in
// between. With no session there is nothing to end, and the sign-in page opens at once.
QCoro::Task<void> signOutThenLogin(QPointer<ShellNavigation> alive, Navigator* nav, const SessionServices* session) {
    if (session) co_await LocalSession::disconnectSession(*session);
    if (alive) nav->replaceAll(AuthRoutes::login);
}
}  // namespace

ShellNavigation::ShellNavigation(Navigator& nav, const SessionServices* session, ShopSheetPresenter& sheet, SellingEntry* selling,
                                 std::function<void()> closeDrawer, QObject* parent)
    : QObject(parent), nav_(nav), session_(session), sheet_(sheet), selling_(selling), closeDrawer_(std::move(closeDrawer)) {}

void ShellNavigation::activate(const DrawerEntry& entry, bool longPress) {
    if (!entry.permitted || entry.open == DrawerOpen::divider) return;
    // A long press counts only on entries that declare it; the others ignore it rather than act as
    // on a tap.
    if (longPress && !entry.longPress) return;
    switch (entry.open) {
    case DrawerOpen::replaceWithDashboard:
        if (closeDrawer_) closeDrawer_();
        nav_.replaceAll(ModuleRoutes::dashboard);
        return;
    case DrawerOpen::push: {
        if (closeDrawer_) closeDrawer_();
        nav_.push(entry.route, entry.extraArgs);
        return;
    }
    case DrawerOpen::logout:
        if (closeDrawer_) closeDrawer_();
        logout();
        return;
    case DrawerOpen::cashRegister:
    case DrawerOpen::pushForShop: {
        QPointer<ShellNavigation> alive(this);
        // A copy, because the caller's entry may be gone by the time a shop is picked.
        const DrawerEntry e = entry;
        ShopSelection::showBoutiqueSelectWidget(
            session_, sheet_, selling_,
            [this, alive, e](const ShopSelection::Pick& pick) {
                if (!alive) return;
                // Closing the topmost route: the sheet when one was shown (the drawer stays
                // open under the new screen), else the drawer.
                if (pick.fromSheet) sheet_.closeShopSheet();
                else if (closeDrawer_) closeDrawer_();
                if (e.open == DrawerOpen::cashRegister) {
                    if (selling_)
                        runInBackground(selling_->navigateToHome(nav_, pick.shop), logBackgroundFailure(QStringLiteral("selling entry")));
                    return;
                }
                // with_drawer is false for a page pushed over the current one; a tab's page, which
                // replaces the stack, gets true.
                docdb::Map args = ModuleArgs::forShop(pick.shop, false);
                for (const auto& [k, v] : e.extraArgs) args.insert(k, v);
                nav_.push(e.route, args);
            },
            longPress);
        return;
    }
    case DrawerOpen::divider: return;
    }
}

void ShellNavigation::openTab(int index, std::function<void()> onCancel) {
    if (index == 0) {
        nav_.replaceAll(ModuleRoutes::dashboard);
        return;
    }
    // A refused tab, or the selling tab with no selling entry, calls onCancel before any shop is
    // asked for, so the caller can put its highlight back.
    if (!BottomBarTabs::canAccessIndex(session_, index) || (index == 1 && !selling_)) {
        if (onCancel) onCancel();
        return;
    }
    QPointer<ShellNavigation> alive(this);
    ShopSelection::showBoutiqueSelectWidget(
        session_, sheet_, selling_,
        [this, alive, index](const ShopSelection::Pick& pick) {
            if (!alive) return;
            if (pick.fromSheet) sheet_.closeShopSheet();
            if (index == 1) {
                SellingEntry::Options o;
                o.fromBottom = true;
                o.replaceAll = true;
                if (selling_)
                    runInBackground(selling_->navigateToHome(nav_, pick.shop, o), logBackgroundFailure(QStringLiteral("selling entry")));
                return;
            }
            docdb::Map args = ModuleArgs::forShop(pick.shop, true);
            if (index == 2) {
                args.insert(ModuleArgs::proFormat, false);
                nav_.replaceAll(ModuleRoutes::commandes, args);
            } else if (index == 3) {
                nav_.replaceAll(ModuleRoutes::clients, args);
            } else if (index == 4) {
                nav_.replaceAll(ModuleRoutes::depenses, args);
            } else {
                // Index 5, the one left once 0 to 4 are handled.
                nav_.replaceAll(ModuleRoutes::produits, args);
            }
        },
        // The bar's highlight goes back on "quit" and on a tap outside alike.
        false, {}, std::move(onCancel));
}

void ShellNavigation::chooseShopInUse() {
    if (!session_) return;
    QPointer<ShellNavigation> alive(this);
    ShopSelection::showBoutiqueSelectWidget(
        session_, sheet_, selling_,
        [this, alive](const ShopSelection::Pick& pick) {
            if (!alive) return;
            // Stored before the dashboard opens, so that the new shop is already the one in use.
            // The null test at the top is what allows this dereference.
            LocalSession::setFavorisStore(session_->store, pick.shop, true);
            if (pick.fromSheet) sheet_.closeShopSheet();
            if (closeDrawer_) closeDrawer_();
            nav_.replaceAll(ModuleRoutes::dashboard);
        },
        true);
}

// The task is not awaited: this may return while the session is still being ended, and the sign-in
// page follows.
void ShellNavigation::logout() { signOutThenLogin(QPointer<ShellNavigation>(this), &nav_, session_); }
