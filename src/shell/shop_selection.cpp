#include "shell/shop_selection.h"

#include "foundation/record_fields.h"
#include "session/boutique_keys.h"
#include "shell/cash_session_seam.h"
#include "shell/shell_session.h"

#include <exception>

namespace ShopSelection {

namespace {
// A staff account works only in the shop of his record.
std::optional<Boutique> sessionShop(const Utilisateur& user) {
    try {
        docdb::Map copy = user.boutique;
        const QString id = records::textForm(copy.value(BoutiqueKeys::id)).value_or(QString());
        if (!id.isEmpty()) return Boutique::fromJson(id, copy);
    } catch (const std::exception&) {
    }
    const auto shops = ShellSession::localShops();
    if (!shops.empty()) return shops.front();
    return std::nullopt;
}

void handOver(const Boutique& shop, bool fromSheet, CashSessionSeam* cash, const Handler& onSelected) {
    if (!shop.caisse && cash && !cash->haveOpenCashRegister(shop.id)) cash->openDailyCashRegister(shop, 0);
    onSelected(Pick{shop, fromSheet});
}
}  // namespace

std::optional<Boutique> settleWithoutAsking(bool forceSelect) {
    const auto user = ShellSession::user();
    if (user && user->isShopBound()) return sessionShop(*user);
    if (!forceSelect)
        if (auto favourite = ShellSession::favourite()) return favourite;
    const auto shops = ShellSession::localShops();
    if (shops.size() == 1) return shops.front();
    return std::nullopt;
}

void showBoutiqueSelectWidget(ShopSheetPresenter& sheet, CashSessionSeam* cash, Handler onSelected, bool forceSelect,
                              std::function<void()> onCancel, std::function<void()> onDismissed) {
    const auto user = ShellSession::user();
    if (auto shop = settleWithoutAsking(forceSelect)) {
        handOver(*shop, false, cash, onSelected);
        return;
    }
    // A staff account whose shop cannot be read is never offered the others.
    if (user && user->isShopBound()) {
        if (onCancel) onCancel();
        return;
    }
    sheet.showShopSheet(
        ShellSession::localShops(), [cash, onSelected](const Boutique& shop) { handOver(shop, true, cash, onSelected); },
        [onCancel] {
            if (onCancel) onCancel();
        },
        [onDismissed] {
            if (onDismissed) onDismissed();
        });
}

}  // namespace ShopSelection
