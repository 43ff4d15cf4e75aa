#pragma once

#include "checkout/cash_register_flow.h"
#include "checkout/checkout_args.h"
#include "docdb/value.h"
#include "orders/commande.h"
#include "orders/customer.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QDate>
#include <QString>

#include <optional>

// What the selling screen hands to its neighbours and gets back from them.

// Where the cash of a paid older order goes: the checkout's own choice.
using SellingPriorCashTarget = CashRegisterFlow::PriorOrderCashTarget;

// Who a restaurant order is for; userClose: the choice was closed without choosing.
struct RestaurantAssignment {
    std::optional<docdb::Map> table;  // {"id", "nom", "section"}
    std::optional<Utilisateur> serveur;
    std::optional<Customer> client;
    bool userClose = false;
};

// What the quick payment modal is asked for.
struct PaymentModalRequest {
    QString boutiqueId;
    QString currency;
    qint64 amount = 0;
    bool exactAmount = true;  // the cashier cannot change the amount
    QString title;
    QString subtitle;
    quint32 color = 0xFF0B8E36;
};
// Called by the modal with the paid amount, the method and the trimmed cheque number.
using PaymentAction = std::function<QCoro::Task<void>(qint64 amount, QString methode, std::optional<QString> cheque)>;

enum class ProduitViewMode { grid, table, list };

namespace ProduitViewModes {
QString text(ProduitViewMode mode);
ProduitViewMode fromText(const QString& text);  // "grid", "list", anything else table
}  // namespace ProduitViewModes
