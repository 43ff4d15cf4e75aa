/*
 * Matches a method name against two cheque spellings after trimming and lowercasing it.
 */
#include "checkout/payment_helpers.h"

namespace PaymentHelpers {
bool isChequePaymentMethod(const QString& method) {
    const QString m = method.trimmed().toLower();
    return m == QStringLiteral("chèque") || m == QStringLiteral("cheque");
}
}  // namespace PaymentHelpers
