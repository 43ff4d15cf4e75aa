#pragma once

#include "cash/cash_device.h"
#include "order_management/storefront_livraison_admin.h"
#include "orders/boutique_livreur.h"
#include "orders/commande.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

// The order screen's side of an online delivery's people, without widgets: who may hand it on,
// the people to choose from, and each outcome as the user is told it, with the order read again.
class StorefrontLivraisonActions {
public:
    StorefrontLivraisonActions(CashDevice device, Boutique shop, StorefrontLivraisonAdmin::Links links,
                               StorefrontLivraisonAdmin::Texter texter);

    // Handing a delivery on needs the right to change orders.
    bool mayChange() const;
    // An online delivery not yet delivered: the delivery-person chip and sheet stand.
    static bool managesLivreur(const Commande& order);

    // The shop's active delivery people by name; none when they cannot be read.
    QCoro::Task<std::optional<std::vector<BoutiqueLivreur>>> livreurs() const;

    struct Outcome {
        bool ok = false;
        // The order as stored after the change; none when it could not be read again.
        std::optional<Commande> order;
        QString title;  // translated
        QString message;
    };
    QCoro::Task<Outcome> assign(Commande order, BoutiqueLivreur livreur) const;
    QCoro::Task<Outcome> dispatchToAll(Commande order) const;

private:
    Outcome refused() const;
    CashDevice device_;
    Boutique shop_;
    StorefrontLivraisonAdmin::Links links_;
    StorefrontLivraisonAdmin::Texter texter_;
};
