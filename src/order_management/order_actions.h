#pragma once

#include "cash/cash_device.h"
#include "orders/commande.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Who may edit or trash an order, asked the same way from a table row, a card, the detail
// sheet and the edit itself: hiding an icon is never the only check. An edit needs the right
// to change orders, a move to the trash the right to cancel them, and both the shop's delay
// (Commande::canDeleteOrEdit: a pro-forma always, a sale within "delais", an older sale only
// for who may cancel orders).
class OrderActions {
public:
    enum class Path { tableRow, card, detailSheet, editCommande };
    enum class Action { edit, moveToTrash };

    explicit OrderActions(CashDevice device);

    bool allows(Action action, const Commande& order) const;

    // What an allowed edit opens: a free-form order its editor at once; any other order the
    // selling screen after the confirmation (title and text keys), with the refund mode that
    // only the table row asks.
    struct Edit {
        bool freeInvoice = false;
        bool remboursement = false;
        QString titleKey;
        QString textKey;
    };
    // None when the user may not edit the order. hospitality: the screen's shop.
    std::optional<Edit> edit(const Commande& order, Path path, bool hospitality) const;

    struct Outcome {
        bool ok = false;
        QString message;  // translated: the success, or why it was refused or failed
    };
    // The rights and the delay first, then the trash's one batch; its refusals keep their own
    // message ("order_already_in_trash", "stock_batch_failed", "must_open_cash_register").
    QCoro::Task<Outcome> moveToTrash(Commande order) const;

private:
    CashDevice device_;
};
