#pragma once

#include "cash/cash_device.h"
#include "session/boutique.h"

#include <QWidget>

class BoutiqueLivreursSectionState;
class LoadedListStatusView;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class ToastCenter;
struct BoutiqueLivreur;

// The shop's delivery people in its storefront settings: the note alone while delivery tracking
// is off, else the hint, the count with the add button, and the people's cards (a menu to edit,
// switch on or off and delete) or the empty state. Buttons show only with the storefront's right.
class BoutiqueLivreursSection : public QWidget {
    Q_OBJECT
public:
    BoutiqueLivreursSection(CashDevice device, Boutique shop, ToastCenter& toasts, QWidget* parent = nullptr);
    ~BoutiqueLivreursSection() override;

    BoutiqueLivreursSectionState& state() const { return *state_; }
    QListView* list() const { return list_; }
    QPushButton* addButton() const { return add_; }

    void openAdd();
    void openEdit(const BoutiqueLivreur& livreur);
    void askDelete(const BoutiqueLivreur& livreur);
    QMenu* rowMenu(const BoutiqueLivreur& livreur);

private:
    void follow();

    BoutiqueLivreursSectionState* state_;
    ToastCenter& toasts_;
    QLabel* count_ = nullptr;
    QListView* list_ = nullptr;
    QPushButton* add_ = nullptr;
    LoadedListStatusView* status_ = nullptr;
};
