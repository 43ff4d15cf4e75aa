#pragma once

#include "orders/commande.h"
#include "orders/editing_commande_session.h"

#include <optional>

// The order the selling screen edits: the one it was opened with, else the one this device
// remembered, until the cashier drops it or it is sold. The screen and its parts share one.
class SellingEditedOrder {
public:
    SellingEditedOrder(std::optional<Commande> opened, EditingCommandeSession remembered)
        : opened_(std::move(opened)), remembered_(remembered) {}

    std::optional<Commande> active() const;
    const std::optional<Commande>& restored() const { return restored_; }
    bool dismissed() const { return dismissed_; }
    void restore(Commande remembered) { restored_ = std::move(remembered); }
    // Sold, emptied or cancelled: nothing is edited any more and the device forgets the edit.
    void dismiss();
    // Where this device remembers the edit for the signed-in user.
    const EditingCommandeSession& remembered() const { return remembered_; }

private:
    std::optional<Commande> opened_;
    std::optional<Commande> restored_;
    EditingCommandeSession remembered_;
    bool dismissed_ = false;
};
