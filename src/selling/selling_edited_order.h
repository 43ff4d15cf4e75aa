#pragma once

#include "orders/commande.h"

#include <optional>

// The order the selling screen edits: the one it was opened with, else the one this device
// remembered, until the cashier drops it or it is sold. The screen and its parts share one.
class SellingEditedOrder {
public:
    explicit SellingEditedOrder(std::optional<Commande> opened) : opened_(std::move(opened)) {}

    std::optional<Commande> active() const;
    const std::optional<Commande>& restored() const { return restored_; }
    bool dismissed() const { return dismissed_; }
    void restore(Commande remembered) { restored_ = std::move(remembered); }
    // Sold, emptied or cancelled: nothing is edited any more and the device forgets the edit.
    void dismiss();

private:
    std::optional<Commande> opened_;
    std::optional<Commande> restored_;
    bool dismissed_ = false;
};
