#pragma once

#include "cash/cash_device.h"
#include "session/boutique.h"

#include <QWidget>

#include <functional>

class BoutiqueLivreursSectionState;
class LoadedListStatusView;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class ShopSettingsService;
class ToastCenter;
struct BoutiqueLivreur;

// The shop's delivery people in its storefront settings: the note alone while delivery tracking
// is off, else the hint, the count with the add button, and the people's cards (a menu to edit,
// switch on or off and delete) or the empty state. Buttons show only with the storefront's right.
class BoutiqueLivreursSection : public QWidget {
    Q_OBJECT
public:
    // Opens the shop setting that turns delivery tracking on, over host; none: the note alone.
    using OpenTracking = std::function<void(QWidget* host)>;
    BoutiqueLivreursSection(CashDevice device, Boutique shop, ToastCenter& toasts, OpenTracking openTracking = {},
                            QWidget* parent = nullptr);
    ~BoutiqueLivreursSection() override;
    // The section whose note opens the shop's other settings (where tracking is turned on) and
    // which follows the shop as those settings save it.
    static BoutiqueLivreursSection* overSettings(CashDevice device, Boutique shop, ToastCenter& toasts, ShopSettingsService& settings,
                                                 QWidget* parent = nullptr);

    BoutiqueLivreursSectionState& state() const { return *state_; }
    QListView* list() const { return list_; }
    QPushButton* addButton() const { return add_; }

    void openAdd();
    void openEdit(const BoutiqueLivreur& livreur);
    void askDelete(const BoutiqueLivreur& livreur);
    QMenu* rowMenu(const BoutiqueLivreur& livreur);
    // The shop as saved elsewhere: a change of its delivery tracking builds the section again.
    void followShop(const Boutique& shop);

private:
    void build();
    void follow();

    BoutiqueLivreursSectionState* state_;
    ToastCenter& toasts_;
    OpenTracking openTracking_;
    QLabel* count_ = nullptr;
    QListView* list_ = nullptr;
    QPushButton* add_ = nullptr;
    LoadedListStatusView* status_ = nullptr;
};
