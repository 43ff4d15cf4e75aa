#pragma once

#include "cash/cash_device.h"
#include "session/boutique.h"

#include <QWidget>

class BoutiqueLivreursSection;
class ModulePageFrame;
class Navigator;
class ToastCenter;

// The delivery-people section on a page of its own, opened for a shop by the route
// "boutique_livreurs" until the storefront settings page hosts it.
class BoutiqueLivreursPage : public QWidget {
    Q_OBJECT
public:
    BoutiqueLivreursPage(CashDevice device, Boutique shop, ToastCenter& toasts, Navigator& nav, QWidget* parent = nullptr);

    BoutiqueLivreursSection* section() const { return section_; }

private:
    BoutiqueLivreursSection* section_;
    ModulePageFrame* frame_ = nullptr;
};
