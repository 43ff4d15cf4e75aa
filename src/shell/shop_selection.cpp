/*
 * Tries settleWithoutAsking first and opens the sheet only when that gives nothing and the user is
 * not bound to a shop. Both routes end in handOver, so the cash session is handled the same way,
 * and Pick::fromSheet tells the handler which route was taken.
 */
#include "shell/shop_selection.h"

#include "foundation/record_fields.h"
#include "session/boutique_keys.h"
#include "shell/cash_session_seam.h"
#include "shell/shell_session.h"

#include <exception>

namespace ShopSelection {

namespace {
// A staff account works only in the shop of his record.
std::optional<Boutique> sessionShop(const SessionServices* session, const Utilisateur& user) {
    // A missing or empty id, or a record that throws while it is read, falls through to the first
    // local shop.
    try {
        docdb::Map copy = user.boutique;
        const QString id = records::textForm(copy.value(BoutiqueKeys::id)).value_or(QString());
        if (!id.isEmpty()) return Boutique::fromJson(id, copy);
    } catch (const std::exception&) {
    }
    const auto shops = ShellSession::localShops(session);
    if (!shops.empty()) return shops.front();
    return std::nullopt;
}

void handOver(const Boutique& shop, bool fromSheet, CashSessionSeam* cash, const Handler& onSelected) {
    if (!shop.caisse && cash && !cash->haveOpenCashRegister(shop.id)) cash->openDailyCashRegister(shop, 0);
    onSelected(Pick{shop, fromSheet});
}
}  // namespace

std::optional<Boutique> settleWithoutAsking(const SessionServices* session, bool forceSelect) {
    const auto user = ShellSession::user(session);
    // Returns even when no shop was found, so a staff account never reaches the favourite or the
    // count below.
    if (user && user->isShopBound()) return sessionShop(session, *user);
    if (!forceSelect)
        if (auto favourite = ShellSession::favourite(session)) return favourite;
    const auto shops = ShellSession::localShops(session);
    // Applies under forceSelect too: one local shop settles the choice, two leave it to the sheet.
    if (shops.size() == 1) return shops.front();
    return std::nullopt;
}

void showBoutiqueSelectWidget(const SessionServices* session, ShopSheetPresenter& sheet, CashSessionSeam* cash, Handler onSelected, bool forceSelect,
                              std::function<void()> onCancel, std::function<void()> onDismissed) {
    const auto user = ShellSession::user(session);
    if (auto shop = settleWithoutAsking(session, forceSelect)) {
        handOver(*shop, false, cash, onSelected);
        return;
    }
    // A staff account whose shop cannot be read is never offered the others.
    if (user && user->isShopBound()) {
        if (onCancel) onCancel();
        return;
    }
    // The pick comes later, while cash is held as a plain pointer: it must outlive the open sheet.
    sheet.showShopSheet(
        ShellSession::localShops(session), [cash, onSelected](const Boutique& shop) { handOver(shop, true, cash, onSelected); },
        [onCancel] {
            if (onCancel) onCancel();
        },
        [onDismissed] {
            if (onDismissed) onDismissed();
        });
}

}  // namespace ShopSelection
