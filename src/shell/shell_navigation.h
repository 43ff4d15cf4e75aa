#pragma once

#include "shell/drawer_menu.h"
#include "shell/shop_selection.h"

#include <QObject>

#include <functional>

class Navigator;
class SellingEntry;
struct SessionServices;

// Runs what the drawer's entries and the bottom bar's tabs ask: settles the shop, closes what
// must close, and opens the screen by route name.
class ShellNavigation : public QObject {
    Q_OBJECT
public:
    // closeDrawer: closes the drawer the entry was tapped in (the topmost route when no sheet
    // was shown). Without a selling entry the selling screen is not opened.
    // session: the one the screens work in; none: nobody is signed in.
    ShellNavigation(Navigator& nav, const SessionServices* session, ShopSheetPresenter& sheet, SellingEntry* selling, std::function<void()> closeDrawer,
                    QObject* parent = nullptr);

    // A tap, or a long press (the shop choice forced once, the favourite kept).
    void activate(const DrawerEntry& entry, bool longPress = false);
    // A bottom-bar tab (0..5). onCancel runs when the tab is refused or the shop sheet quit.
    void openTab(int index, std::function<void()> onCancel);
    // The drawer's shop picker: asks among the local shops, makes the one picked the device's
    // shop in use (its favourite) and shows its dashboard.
    void chooseShopInUse();
    // Ends the session, then shows the sign-in page.
    void logout();

private:
    Navigator& nav_;
    const SessionServices* session_;
    ShopSheetPresenter& sheet_;
    SellingEntry* selling_;
    std::function<void()> closeDrawer_;
};
