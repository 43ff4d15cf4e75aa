#pragma once

#include "cash/cash_device.h"
#include "session/boutique.h"

#include <QWidget>

class BoutiqueLivreursSection;
class ModulePageFrame;
class Navigator;
class ShopSettingsService;
class ToastCenter;

// The delivery-people section on a page of its own, opened for a shop by the route
// "boutique_livreurs" until the storefront settings page hosts it.
class BoutiqueLivreursPage : public QWidget {
    Q_OBJECT
public:
    // settings: where delivery tracking is turned on; none, the section only says it is off.
    BoutiqueLivreursPage(CashDevice device, Boutique shop, ToastCenter& toasts, Navigator& nav, ShopSettingsService* settings = nullptr,
                         QWidget* parent = nullptr);

    BoutiqueLivreursSection* section() const { return section_; }

private:
    BoutiqueLivreursSection* section_;
    ModulePageFrame* frame_ = nullptr;
};
