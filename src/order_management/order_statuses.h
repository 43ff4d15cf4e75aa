#pragma once

#include "cash/cash_device.h"
#include "orders/commande.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// The delivery, shipment and pressing statuses of an order, without widgets: who may change
// them, whether the customer can be texted, and the writes. A status change texts first and
// writes after; a failed text never stops it, it only leaves the text's mark unwritten.
struct SessionServices;

class OrderStatuses {
public:
    // A status text to the customer; true when the gateway accepted it.
    using Sender = std::function<QCoro::Task<bool>(Boutique shop, Commande order, QString statut)>;
    struct Senders {
        Sender expedition;
        Sender pressing;
        Sender fulfillment;  // an online order's status
        // The cargo, pressing and online-order sends, which read the shop's own document first.
        // None without the session's services: nothing is sent.
        static Senders defaults(const SessionServices* session);
    };

    // Without senders: the defaults through the device's session.
    OrderStatuses(CashDevice device, Boutique shop);
    OrderStatuses(CashDevice device, Boutique shop, Senders senders);

    // Status changes need the right to change orders.
    bool mayChange() const;

    // The status dialog's text box: offered, and ticked when it opens.
    struct SmsBox {
        bool available = false;
        bool checked = false;
    };
    SmsBox cargoSms(const Commande& order) const;
    SmsBox pressingSms(const Commande& order) const;
    // An online order's: offered and ticked with the gateway and the customer's phone.
    SmsBox fulfillmentSms(const Commande& order) const;

    struct Outcome {
        bool ok = false;
        std::optional<Commande> order;  // with the change applied, for the sheet
        QString title;                  // translated
        QString message;
        // An online delivery just put in preparation with nobody on it: pick its delivery person now.
        bool openLivreurPicker = false;
    };
    // Delivered at that minute (seconds dropped), or not delivered with no date. The write is not
    // awaited (a later refusal goes to the connectivity guard); one that cannot start is told.
    QCoro::Task<Outcome> setDelivered(Commande order, std::optional<QDateTime> at) const;
    QCoro::Task<Outcome> updateCargo(Commande order, QString statut, bool sendSms) const;
    QCoro::Task<Outcome> updatePressing(Commande order, QString statut, bool sendSms) const;
    QCoro::Task<Outcome> updateFulfillment(Commande order, QString statut, bool sendSms) const;

private:
    Outcome refused() const;
    CashDevice device_;
    Boutique shop_;
    Senders senders_;
};
