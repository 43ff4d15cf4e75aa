#pragma once

#include <QString>

#include <optional>

// What the mobile-money back end answers to a payment creation, and what the till makes of it.
struct MobileMoneyCreateReply {
    bool success = false;
    std::optional<QString> errorMessage;
    std::optional<QString> message;
    std::optional<QString> transactionId;
    std::optional<QString> merchantPaymentReference;
    std::optional<QString> status;
};

namespace MobileMoneyReply {

struct Outcome {
    std::optional<QString> error;  // shown with the title "error"; none on success
    QString reference;             // the reference the payment is followed and stored under
    QString status;                // the reply's status, else "PENDING"
};

// A failed reply: its error message, else its message, else "djomy_payment_failed". A
// successful one: the transaction id, else the merchant reference, else the till's own; none
// of them usable is "djomy_payment_failed" too.
Outcome interpret(const MobileMoneyCreateReply& reply, const QString& clientReference);

}  // namespace MobileMoneyReply
