#pragma once

#include "orders/boutique_livreur.h"
#include "orders/commande.h"
#include "ui/bottom_sheet.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// The delivery-person sheet of an online delivery: the person it is with, or the offer to all and
// one entry per active person (the empty state when there is none), and "close". An entry closes
// the sheet with its choice.
class StorefrontLivreurPickerSheet : public BottomSheet {
    Q_OBJECT
public:
    struct Choice {
        bool toAll = false;
        BoutiqueLivreur livreur;  // when not toAll
    };
    StorefrontLivreurPickerSheet(const Commande& order, std::vector<BoutiqueLivreur> livreurs, QWidget* host = nullptr);
    // The choice; none when closed without one.
    static QCoro::Task<std::optional<Choice>> show(Commande order, std::vector<BoutiqueLivreur> livreurs, QWidget* host = nullptr);

private:
    QWidget* entry(const BoutiqueLivreur& l, int index);
    std::vector<BoutiqueLivreur> livreurs_;
};
