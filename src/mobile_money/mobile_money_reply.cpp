/*
 * Turns the back end's answer to a payment creation into either an error or a reference with a
 * status.
 */
#include "mobile_money/mobile_money_reply.h"

namespace MobileMoneyReply {
namespace {
const QString kFailed = QStringLiteral("djomy_payment_failed");

// A text that is present but blank counts as absent, so the next fallback is tried.
bool usable(const std::optional<QString>& t) { return t && !t->trimmed().isEmpty(); }
}  // namespace

Outcome interpret(const MobileMoneyCreateReply& reply, const QString& clientReference) {
    Outcome out;
    if (!reply.success) {
        out.error = usable(reply.errorMessage) ? *reply.errorMessage
                    : usable(reply.message)    ? *reply.message
                                               : kFailed;
        return out;
    }
    if (usable(reply.transactionId))
        out.reference = *reply.transactionId;
    else if (usable(reply.merchantPaymentReference))
        out.reference = *reply.merchantPaymentReference;
    else
        out.reference = clientReference;
    // Reached blank only when the till's own reference is blank too. The reference is then
    // cleared, so an outcome with an error carries none.
    if (out.reference.trimmed().isEmpty()) {
        out.error = kFailed;
        out.reference.clear();
        return out;
    }
    out.status = usable(reply.status) ? *reply.status : QStringLiteral("PENDING");
    return out;
}

}  // namespace MobileMoneyReply
