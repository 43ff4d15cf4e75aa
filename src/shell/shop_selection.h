#pragma once

#include "session/boutique.h"

#include <functional>
#include <optional>
#include <vector>

// The sheet that asks which shop to work on; the view kit draws it.
class ShopSheetPresenter {
public:
    virtual ~ShopSheetPresenter() = default;
    // Shows the sheet ("points_of_sale", "select_point_of_sale", one action per shop, "quit").
    // onQuit runs when "quit" closed it, a tap outside runs nothing; onDismissed runs after either
    // (so that a caller's highlight still goes back). A pick does not close it.
    virtual void showShopSheet(const std::vector<Boutique>& shops, std::function<void(const Boutique&)> onPick,
                               std::function<void()> onQuit, std::function<void()> onDismissed) = 0;
    virtual void closeShopSheet() = 0;
    virtual bool shopSheetOpen() const = 0;
};

class CashSessionSeam;
struct SessionServices;

// Which shop a screen works on, asked the same way everywhere.
namespace ShopSelection {

struct Pick {
    Boutique shop;
    bool fromSheet = false;  // the sheet is still open: the handler closes it
};
using Handler = std::function<void(const Pick&)>;

// The shop chosen without asking: the session shop of a staff account; unless forced, the
// favourite; the only local shop. None: the sheet must ask among localShops().
std::optional<Boutique> settleWithoutAsking(const SessionServices* session, bool forceSelect);

// Settles the shop, asking through the sheet when needed, then hands it over, having first
// opened today's cash session at 0 (through cash, when given) for a shop that does not manage
// its cash and has none open. onCancel runs for "quit" (and for a staff account refused the
// sheet), never for a tap outside; onDismissed after any close of the sheet without a pick.
void showBoutiqueSelectWidget(const SessionServices* session, ShopSheetPresenter& sheet, CashSessionSeam* cash, Handler onSelected,
                              bool forceSelect = false, std::function<void()> onCancel = {},
                              std::function<void()> onDismissed = {});

}  // namespace ShopSelection
